/*
 * Holds the DDE conversation with the GPS driver and turns its messages into changes of the live
 * objects. Attach sets the DDE instance and must come before Connect, which opens the conversation
 * and asks for advise data. Incoming text goes to OnDriverText, which answers a list request,
 * shows a search position, or moves the default object or a unit and then tells the host. Going
 * out, SendToGpsDriver and SendList build "$...$" texts and pass them to Execute. live_[0] is the
 * default object, so units start at index 1.
 */
#include "shell/gpslink.h"

#include <cstdio>

#include "mapdoc/ddecommands.h"
#include "mapdoc/markericons.h"
#include "mapengine/textfields.h"
#include "platform/base/process.h"
#include "platform/base/time32.h"

namespace gpslink {

std::string ListBeginText(int count) { return "$B$," + std::to_string(count); }

std::string ListMemberText(const CMarker& object)
{
    return "$M$," + std::to_string(object.m_id) + "," + object.m_name + "," + object.m_phone;
}

// An unknown operation gives an empty text, which SendToGpsDriver does not send.
std::string OperationText(int operation, const CMarker& object)
{
    const std::string id = std::to_string(object.m_id);
    switch (operation) {
    case kDelete:
        return "$X$," + id;
    case kAdd:
        return "$A$," + id + "," + object.m_name + "," + object.m_phone;
    case kChange:
        return "$C$," + id + "," + object.m_name + "," + object.m_phone;
    case kExtInfo:
        return "$P$," + id;
    default:
        return {};
    }
}

}  // namespace gpslink

using namespace gpslink;

CGpsLink::~CGpsLink() { Disconnect(); }

void CGpsLink::Attach(uint32_t ddeInstance)
{
    if (ddeInstance == inst_)
        return;
    // The conversation belongs to the old instance, so it is closed while inst_ still names that
    // one.
    Disconnect();
    inst_ = ddeInstance;
}

int CGpsLink::Connect()
{
    if (!inst_)
        return -1;
    const HSZ service = DdeCreateStringHandle(inst_, kService);
    const HSZ topic = DdeCreateStringHandle(inst_, kTopic);
    const HCONV conv = service && topic ? DdeConnect(inst_, service, topic) : 0;
    DdeFreeStringHandle(inst_, service);
    DdeFreeStringHandle(inst_, topic);
    // A failed attempt returns before conv_ is touched, so an existing conversation stays in use.
    if (!conv)
        return -1;
    // The replaced conversation would keep a second advise loop running.
    if (conv_ && conv_ != conv)
        DdeDisconnect(conv_);
    conv_ = conv;
    const HSZ item = DdeCreateStringHandle(inst_, kItem);
    uint32_t id = 0;
    // Asynchronous, so Connect does not wait for the driver and returns 0 even if the advise
    // request is refused later. XTYPF_ACKREQ makes the driver wait for an acknowledgement before
    // it sends the next item.
    DdeClientTransaction(nullptr, 0, conv_, item, DDE_CF_TEXT, XTYP_ADVSTART | XTYPF_ACKREQ, TIMEOUT_ASYNC, &id);
    DdeFreeStringHandle(inst_, item);
    return 0;
}

void CGpsLink::OnDisconnect(HCONV conv)
{
    // The late end of a conversation that Connect has already replaced must not clear the current
    // one.
    if (conv && conv == conv_)
        conv_ = 0;
}

void CGpsLink::Disconnect()
{
    if (!conv_)
        return;
    const HSZ item = DdeCreateStringHandle(inst_, kItem);
    uint32_t status = 0;
    DdeClientTransaction(nullptr, 0, conv_, item, DDE_CF_TEXT, XTYP_ADVSTOP, kExecuteTimeoutMs, &status);
    DdeFreeStringHandle(inst_, item);
    DdeDisconnect(conv_);
    conv_ = 0;
}

bool CGpsLink::Execute(std::string_view text)
{
    if (!conv_)
        return false;
    const std::string data = CopyDdeText(text);
    uint32_t status = 0;
    // The size includes the closing NUL, which is part of CF_TEXT data.
    return DdeClientTransaction(data.c_str(), static_cast<uint32_t>(data.size() + 1), conv_, 0, DDE_CF_TEXT,
                                XTYP_EXECUTE, kExecuteTimeoutMs, &status) != 0;
}

bool CGpsLink::StartDriver() { return StartProgram("Quorel.exe") || StartProgram("Sabrel.exe"); }

CMarker* CGpsLink::FindById(int32_t id) const
{
    for (const auto& object : live_)
        if (object->m_id == id)
            return object.get();
    return nullptr;
}

bool CGpsLink::IdTaken(int32_t id) const { return FindById(id) != nullptr; }

// Looks the phone up in an index of positions in live_. A hit is checked against the object
// itself, and if it no longer fits, the index is rebuilt once and the lookup repeated.
CMarker* CGpsLink::FindUnit(const std::string& phone)
{
    for (int pass = 0; pass < 2; ++pass) {
        if (!indexValid_ || indexedSize_ != live_.size()) {
            // Runs from the last element down to 1, so among equal phones the lowest position is
            // written last and wins, and the default object is never found as a unit.
            byPhone_.clear();
            for (size_t i = live_.size(); i-- > 1;)
                byPhone_[live_[i]->m_phone] = i;
            indexedSize_ = live_.size();
            indexValid_ = true;
        }
        const auto it = byPhone_.find(phone);
        if (it == byPhone_.end())
            return nullptr;
        if (it->second < live_.size() && live_[it->second]->m_phone == phone)
            return live_[it->second].get();
        indexValid_ = false;
    }
    return nullptr;
}

void CGpsLink::SendToGpsDriver(int operation, int32_t id)
{
    // The object must still be in live_, so a delete has to be sent before the object is removed.
    const CMarker* object = FindById(id);
    if (!object)
        return;
    const std::string text = OperationText(operation, *object);
    if (!text.empty())
        Execute(text);
}

void CGpsLink::SendList()
{
    // The default object is not counted: with three elements the driver gets "$B$,2", two "$M$"
    // lines and "$E$".
    Execute(ListBeginText(static_cast<int>(live_.size()) - 1));
    // An execute runs no other DDE work meanwhile, so the list cannot change under the loop.
    for (size_t i = 1; i < live_.size(); ++i)
        Execute(ListMemberText(*live_[i]));
    Execute("$E$");
    ++listReplies_;
}

void CGpsLink::ShowPosition(int32_t x, int32_t y, std::string_view label)
{
    if (!host_.HasActiveView())
        return;
    const std::string text(label);
    theSearchMarker.SetPosition(&text, MarkerIcon(kIconSearchMarker), x, y);
    host_.SearchMarkerChanged();
    host_.CenterOn(x, y);
}

void CGpsLink::OnDriverText(std::string_view data)
{
    // Nothing to update before the lists exist (element 0 is the default object).
    if (live_.empty())
        return;
    const std::string copy = CopyDdeText(data);
    if (copy == kGiveMeList) {
        SendList();
        return;
    }
    const char* text = copy.c_str();
    int pos = 0;
    const int32_t x = NextFieldInt(text, pos, ':');
    const int32_t y = NextFieldInt(text, pos, ':');
    // Looks at the third field without consuming it, so the label starts two characters on. In
    // "100:200:2:Home" pos is 8 and the label starts at 10; the min keeps substr in range when the
    // text ends at the '2'.
    if (text[pos] == '2') {
        const size_t from = std::min(copy.size(), static_cast<size_t>(pos) + 2);
        ShowPosition(x, y, std::string_view(copy).substr(from));
        return;
    }
    const int state = NextFieldInt(text, pos, ':');
    const std::string first = NextField(text, pos, '/');
    std::string unitId;
    // Text starting with "GPSDATA" has no unit part and moves the default object. Otherwise the
    // fields run name/phone/status/year/month/day/hour/minute/second/id, and an empty phone also
    // falls back to the default object.
    if (first.compare(0, 7, "GPSDATA") != 0)
        unitId = NextField(text, pos, '/');

    int status = 0;
    int hour = 0;
    int minute = 0;
    int32_t objectId = 0;
    Time32 fixTime;
    if (!unitId.empty()) {
        status = NextFieldInt(text, pos, '/');
        const int year = NextFieldInt(text, pos, '/');
        const int month = NextFieldInt(text, pos, '/');
        const int day = NextFieldInt(text, pos, '/');
        hour = NextFieldInt(text, pos, '/');
        minute = NextFieldInt(text, pos, '/');
        const int second = NextFieldInt(text, pos, '/');
        fixTime = MakeTime32(year, month, day, hour, minute, second);
        objectId = NextFieldInt(text, pos, '/');
        // A status outside the flag word's three bits would mix with its other flags.
        if (status < 0 || status > 7)
            status = 0;
    } else {
        fixTime = Time32Now();
    }
    const Time32 now = Time32Now();
    const bool view = host_.HasActiveView();
    if (view)
        host_.CheckEntryWarning(x, y);
    const uint16_t fixFlag = state != 0 ? kMarkerFixValid : 0;

    CMarker* object = nullptr;
    std::unique_ptr<CMarker> appended;
    if (unitId.empty()) {
        object = live_[0].get();
        // Called before the move so that the old place is repainted; the call after the move
        // covers the new one.
        if (view)
            host_.InvalidateObject(*object);
        object->m_fixTime = fixTime;
        object->m_tag = 0;
        object->m_flags = fixFlag;
        object->SetPosition(nullptr, MarkerIcon(state == 1 ? kIconDefaultFix : kIconDefaultNoFix), x, y);
        object->AddCurrentAsDot();
    } else {
        object = FindUnit(unitId);
        if (object) {
            if (view)
                host_.InvalidateObject(*object);
        } else {
            // Kept outside live_ until it is filled in, so the id checks below compare it with the
            // other objects only.
            appended = std::make_unique<CMarker>();
            object = appended.get();
            object->m_name = first;
            object->m_phone = unitId;
            // A taken id would send later changes and deletes to another unit.
            if (objectId != 0 && !IdTaken(objectId))
                object->m_id = objectId;
            // Draws ids from fresh CMarker objects until one is free, which relies on each new
            // CMarker getting a different id.
            while (IdTaken(object->m_id))
                object->m_id = CMarker().m_id;
        }
        object->m_fixTime = fixTime;
        object->m_tag = 0;
        object->m_flags = static_cast<uint16_t>(fixFlag | status);
        object->m_recvTime = now;
        char clock[32];
        // 9 and 5 give "(09:05)". Even two ints of full length fit into the 32 bytes.
        std::snprintf(clock, sizeof clock, "(%02d:%02d)", hour, minute);
        const std::string label = object->m_name + clock;
        // The status picks one of eight consecutive icons, which is why it was limited to 0..7
        // above.
        object->SetPosition(&label, MarkerIcon(kIconUnitLarge + status), x, y);
        object->m_label = label;
        object->AddCurrentAsDot();
    }
    if (view) {
        host_.InvalidateObject(*object);
        if (host_.AutoFollow())
            host_.CenterOn(x, y);
    }
    // Noted now, because the move below leaves appended empty.
    const bool wasAppended = appended != nullptr;
    if (appended) {
        live_.push_back(std::move(appended));
        // An index that was current before the push is extended in place; otherwise the sizes
        // differ and FindUnit rebuilds it.
        if (indexValid_ && indexedSize_ + 1 == live_.size()) {
            byPhone_.emplace(unitId, live_.size() - 1);
            indexedSize_ = live_.size();
        }
    }
    // The object pointer is still good: moving the unique_ptr into live_ does not move the marker
    // itself.
    host_.MovingObjectChanged(object, wasAppended);
}
