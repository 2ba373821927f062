/*
 * Carries out the commands another program sends over DDE and answers its requests. A command
 * reaches OnDdeCommand as a code and a text of fields; it runs at once, or waits in m_deferred
 * while a modal window stands in its way, and RunDeferred works the queue off later. The command
 * methods read their fields left to right through one moving position, work on the global lists
 * and tables, and leave windows and views to m_host. In the other direction NotifyAccessAction and
 * SendAccessCommand fill m_published, from which Request answers.
 */
#include "mapdoc/ddecommands.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "mapdoc/drawobj.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/tables/group.h"
#include "mapengine/textfields.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

namespace {

constexpr int kZoomLevelCommand = 32780;
constexpr int kNewGroupLevel = 4;
constexpr int kModeGroupLevel = 1;

int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// degrees.minutes.tenths up to a comma, in 1/100 arc-second; saturating.
int32_t NextCoord(const std::string& text, int& pos)
{
    const int64_t degrees = CAtoi(NextField(text.c_str(), pos, '.'));
    const int64_t minutes = CAtoi(NextField(text.c_str(), pos, '.'));
    const int64_t tenths = CAtoi(NextField(text.c_str(), pos, ','));
    const int64_t inMinutes = std::clamp<int64_t>(degrees * 60 + minutes, INT32_MIN, INT32_MAX);
    // 35.40.123 gives 2140 minutes, then 1284123 tenths of a second, and so 12841230. The 64-bit
    // sums let oversized fields reach Clamp32 instead of wrapping.
    return Clamp32((inMinutes * 600 + tenths) * 10);
}

// Latitude first, then longitude.
CPoint NextPoint(const std::string& text, int& pos)
{
    const int32_t y = NextCoord(text, pos);
    const int32_t x = NextCoord(text, pos);
    return CPoint{x, y};
}

std::string Next(const std::string& text, int& pos)
{
    return NextField(text.c_str(), pos, ',');
}

// The entry of the group of that name, added with level and flags when missing.
int GroupEntry(const std::string& name, int level, uint8_t flags)
{
    return theGroupTable.AddGroup(name, level, flags);
}

CDrawObj* FirstMatch(CPoint point, const std::string& title)
{
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        auto* object = static_cast<CDrawObj*>(theCustomInfoList.GetNext(pos));
        if (DdeAnchorMatches(object->m_centre, point) && object->m_name == title)
            return object;
    }
    return nullptr;
}

std::vector<CDrawObj*> ObjectsOfGroup(int group)
{
    // A separate copy of the pointers, so callers can take objects out of theCustomInfoList while
    // going through the result.
    std::vector<CDrawObj*> objects;
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        auto* object = static_cast<CDrawObj*>(theCustomInfoList.GetNext(pos));
        if (object->m_group == group)
            objects.push_back(object);
    }
    return objects;
}

// A request item as the bus carries it (CP932).
std::string Cp932Item(std::string_view utf8)
{
    return Utf8ToCp932(utf8);
}

bool IsAll(const std::string& text)
{
    int pos = 0;
    return MbcsEqualNoCase(Next(text, pos), "all");
}

}  // namespace

std::string CopyDdeText(std::string_view data)
{
    const size_t nul = data.find('\0');
    if (nul != std::string_view::npos)
        data = data.substr(0, nul);
    return MbcsCut(data, kDdeTextMax);
}

int DdePokeCode(std::string_view item)
{
    static constexpr struct {
        const char* item;
        int code;
    } kItems[] = {
        {"move", kDdeMove},     {"scale", kDdeScale}, {"runmacro", kDdeRunMacro}, {"add", kDdeAdd},
        {"delete", kDdeDelete}, {"edit", kDdeEdit},   {"mode", kDdeMode},         {"select", kDdeSelect},
        {"exit", kDdeExit},     {"markup", kDdeMarkup},
    };
    for (const auto& entry : kItems)
        if (MbcsEqualNoCase(item, entry.item))
            return entry.code;
    return kDdeOtherItem;
}

std::string FormatDdeCoord(int32_t value)
{
    // The last digit is dropped: 12841237 gives 35.40.123, which NextCoord reads back as 12841230.
    // DdeAnchorMatches allows for that loss.
    return CFormat("%d.%02d.%03d", value / 360000, (value % 360000) / 6000, (value % 6000) / 10);
}

bool DdeAnchorMatches(CPoint anchor, CPoint point)
{
    // Only the anchor is cut to tens, because a point read from text is already a multiple of ten:
    // anchor 12841237 matches point 12841230. A coordinate that NextCoord saturated is not a
    // multiple of ten and matches no anchor.
    return anchor.x / 10 * 10 == point.x && anchor.y / 10 * 10 == point.y;
}

void CDdeCommandHost::RemoveObject(CDrawObj* object)
{
    theCustomInfoList.RemoveObject(object);
}

void CDdeCommands::OnDdeCommand(int code, std::string_view text)
{
    std::string copied = CopyDdeText(text);
    // Once something waits, later commands join the queue even if they could run, so the order of
    // arrival is kept.
    if (!m_deferred.empty() || MustWait(code, copied)) {
        m_deferred.push_back({code, std::move(copied)});
        return;
    }
    Run(code, copied);
}

void CDdeCommands::RunDeferred()
{
    while (!m_deferred.empty() && !MustWait(m_deferred.front().code, m_deferred.front().text)) {
        const Deferred next = std::move(m_deferred.front());
        // Taken off before Run, so that a nested call can't meet the same command again.
        m_deferred.pop_front();
        Run(next.code, next.text);
    }
}

bool CDdeCommands::MustWait(int code, const std::string& text) const
{
    // Waiting arises only under a modal window: for exit, and for a delete or edit whose target is
    // open in a sheet.
    if (!m_host.IsModalActive())
        return false;
    if (code == kDdeExit)
        return true;
    int pos = 0;
    if (code == kDdeDelete && IsAll(text)) {
        Next(text, pos);
        // FindName only looks, whereas the GroupEntry that Delete uses adds a missing group; this
        // test must change nothing.
        const int entry = theGroupTable.FindName(Next(text, pos));
        if (entry < 0)
            return false;
        for (CDrawObj* object : ObjectsOfGroup(entry - 1))
            if (m_host.IsEditedBySheet(object))
                return true;
        return false;
    }
    if (code == kDdeDelete || code == kDdeEdit) {
        const CPoint point = NextPoint(text, pos);
        const CDrawObj* object = FirstMatch(point, Next(text, pos));
        return object && m_host.IsEditedBySheet(object);
    }
    return false;
}

void CDdeCommands::Run(int code, const std::string& text)
{
    int pos = 0;
    switch (code) {
    case kDdeSearchResult:
        SearchResult(text);
        break;
    case kDdeMove:
    case kDdeMarkup: {
        const CPoint point = NextPoint(text, pos);
        if (m_host.HasActiveView()) {
            if (code == kDdeMove)
                ShowMarker(theSearchMarker, kIconSearchMarker, {}, point);
            else
                ShowMarker(theMarkupMarker, kIconMarkupMarker, {}, point);
        }
        m_host.ShowNormal();
        break;
    }
    case kDdeScale: {
        const int level = NextFieldInt(text.c_str(), pos, ',');
        // Levels 0 to 7 map to the commands 32780 to 32787; others are dropped.
        if (level >= 0 && level <= 7)
            m_host.SendCommand(kZoomLevelCommand + level);
        break;
    }
    case kDdeRunMacro:
        // Only kept here; SendAccessCommand runs it with the next point it is given. A second
        // runmacro replaces the first.
        m_pendingCommand = Next(text, pos);
        break;
    case kDdeAdd:
        Add(text);
        break;
    case kDdeDelete:
        Delete(text);
        break;
    case kDdeEdit:
        Edit(text);
        break;
    case kDdeMode:
        Mode(text);
        break;
    case kDdeSelect:
        Select(text);
        break;
    case kDdeExit:
        m_host.PostClose();
        break;
    default:
        break;
    }
}

void CDdeCommands::SearchResult(const std::string& text)
{
    int pos = 0;
    const int x = NextFieldInt(text.c_str(), pos, ':');
    const int y = NextFieldInt(text.c_str(), pos, ':');
    std::string label;
    // The label follows the first blank after the coordinates and one further character: in
    // 500:700: #Cafe the loop steps over the blank and the #, leaving Cafe.
    const size_t blank = text.find(' ', static_cast<size_t>(pos));
    if (blank != std::string::npos) {
        size_t start = blank;
        for (int i = 0; i < 2 && start < text.size(); ++i)
            start += CharLengthAt(text, start);
        // A step by character length can pass the end of a text cut inside a two-byte character,
        // and substr throws beyond the size.
        label = text.substr(std::min(start, text.size()));
    }
    if (!m_host.HasActiveView())
        return;
    ShowMarker(theSearchMarker, kIconSearchMarker, label, CPoint{x, y});
}

void CDdeCommands::ShowMarker(CMarker& marker, int iconResource, const std::string& label, CPoint point)
{
    // Comes before SetPosition, while the marker still holds its old place.
    m_host.InvalidateMarker(marker);
    marker.SetPosition(&label, MarkerIcon(iconResource), point.x, point.y);
    m_host.CenterOn(point);
}

void CDdeCommands::Add(const std::string& text)
{
    int pos = 0;
    const CPoint point = NextPoint(text, pos);
    const std::string title = Next(text, pos);
    const std::string group = Next(text, pos);
    const std::string body = Next(text, pos);
    const std::string relatedFile = Next(text, pos);
    const std::string imagePath = Next(text, pos);
    const std::string note = Next(text, pos);
    const int entry = GroupEntry(group, kNewGroupLevel, CGroup::kAll);

    CIconObj* added = nullptr;
    // Compares the exact anchor, unlike Delete and Edit: an object at 12841237 doesn't stop an
    // icon from being added at 12841230.
    if (!m_places.Contains(point, title)) {
        auto* icon = new CIconObj(CRect{point.x, point.y, point.x, point.y});
        icon->m_iconIndex = 1;
        icon->ResolveIcon();
        icon->m_textColor = 0;
        icon->m_fontSize = 120;
        icon->m_titleSide = kTitleRight;
        icon->m_showIcon = 1;
        icon->m_showTitle = 1;
        icon->m_group = entry - 1;
        icon->m_name = title;
        icon->m_text = body;
        icon->m_note = note;
        icon->m_relatedFile = relatedFile;
        icon->m_imagePath = imagePath;
        theCustomInfoList.AddTail(icon);
        added = icon;
    }
    // Has to come before m_places.Added, which accepts the object only if the list grew by one and
    // theCustomInfoModified was set once since the index last looked. The other way round, the
    // index would go stale and the next addition would cost a rebuild.
    AfterChange(added);
    if (added)
        m_places.Added(*added);
}

void CDdeCommands::RemoveAndFree(CDrawObj* object)
{
    m_host.RemoveObject(object);
    theCustomInfoList.RemoveObject(object);
    // Repeated because Select appends without looking for duplicates, so one object can stand in
    // the result several times; a pointer left behind would dangle after Remove.
    while (theSearchResultList.RemoveObject(object)) {
    }
    object->Remove();
}

void CDdeCommands::Delete(const std::string& text)
{
    int pos = 0;
    if (IsAll(text)) {
        Next(text, pos);
        const int entry = GroupEntry(Next(text, pos), kNewGroupLevel, CGroup::kAll);
        for (CDrawObj* object : ObjectsOfGroup(entry - 1))
            RemoveAndFree(object);
    } else {
        const CPoint point = NextPoint(text, pos);
        if (CDrawObj* object = FirstMatch(point, Next(text, pos)))
            RemoveAndFree(object);
    }
    AfterChange();
}

void CDdeCommands::Edit(const std::string& text)
{
    int pos = 0;
    const CPoint point = NextPoint(text, pos);
    const std::string title = Next(text, pos);
    // The field has to be read to bring pos to the new coordinates; the object keeps its own
    // group.
    GroupEntry(Next(text, pos), kNewGroupLevel, CGroup::kAll);
    const CPoint moved = NextPoint(text, pos);
    const std::string newTitle = Next(text, pos);
    if (CDrawObj* object = FirstMatch(point, title)) {
        object->m_name = newTitle;
        // The box is shifted by the distance from the anchor to the new point: an anchor at
        // 12841237 sent to 12841300 moves both edges by 63. Taken in 64 bits because the
        // difference of two int32_t values can overflow.
        const int64_t dx = int64_t{moved.x} - object->m_centre.x;
        const int64_t dy = int64_t{moved.y} - object->m_centre.y;
        CRect position = object->m_position;
        position.left = Clamp32(position.left + dx);
        position.right = Clamp32(position.right + dx);
        position.top = Clamp32(position.top + dy);
        position.bottom = Clamp32(position.bottom + dy);
        object->MoveTo(position, nullptr);
        // A zero point counts as none pending, so NotifyAccessAction can publish a new second
        // point.
        m_published.second = CPoint{};
    }
    AfterChange();
}

void CDdeCommands::Mode(const std::string& text)
{
    int pos = 0;
    const std::string group = Next(text, pos);
    uint8_t flags = 0xE0;
    // One field per flag in this order, nonzero switching it on: 1,0,0,0,1 sets kAdd and kVisible
    // on top of 0xE0.
    for (const uint8_t bit : {CGroup::kAdd, CGroup::kDelete, CGroup::kMove, CGroup::kEdit, CGroup::kVisible})
        if (NextFieldInt(text.c_str(), pos, ',') != 0)
            flags |= bit;
    theGroupTable.AddGroup(group, kModeGroupLevel, flags);
    // AddGroup gives its flags to a missing group; this sets them on one that already existed.
    theGroupTable.SetFlagsByName(group, flags);
    m_host.RefreshGroupCombo();
    m_host.UpdateAllDocumentViews();
}

void CDdeCommands::Select(const std::string& text)
{
    int pos = 0;
    const std::string word = Next(text, pos);
    if (MbcsEqualNoCase(word, "clear")) {
        theSearchResultList.RemoveAll();
        return;
    }
    if (MbcsEqualNoCase(word, "end"))
        m_host.ShowSearchResults();
    // Back to the start, since the field just read as a word is the latitude here.
    pos = 0;
    const CPoint point = NextPoint(text, pos);
    const std::string title = Next(text, pos);
    for (POSITION p = theCustomInfoList.GetHeadPosition(); p;) {
        auto* object = static_cast<CDrawObj*>(theCustomInfoList.GetNext(p));
        if (DdeAnchorMatches(object->m_centre, point) && object->m_name == title)
            theSearchResultList.AddTail(object);
    }
}

void CDdeCommands::AfterChange(CDrawObj* added)
{
    m_host.RefreshGroupCombo();
    if (added)
        m_host.CustomInfoAdded(added);
    else
        m_host.RefreshCustomInfoList();
    m_host.UpdateAllDocumentViews();
    theCustomInfoModified = true;
}

bool CDdeCommands::Request(std::string_view item, std::string* answer)
{
    if (MbcsEqualNoCase(item, Cp932Item("経度")))
        *answer = FormatDdeCoord(m_published.position.x);
    else if (MbcsEqualNoCase(item, Cp932Item("緯度")))
        *answer = FormatDdeCoord(m_published.position.y);
    else if (MbcsEqualNoCase(item, Cp932Item("経度２"))) {
        *answer = FormatDdeCoord(m_published.second.x);
        // Each half is given out once. When both are back at zero the pair no longer counts as
        // pending and NotifyAccessAction accepts another.
        m_published.second.x = 0;
    } else if (MbcsEqualNoCase(item, Cp932Item("緯度２"))) {
        *answer = FormatDdeCoord(m_published.second.y);
        m_published.second.y = 0;
    } else if (MbcsEqualNoCase(item, Cp932Item("テキスト")))
        *answer = m_published.text;
    else if (MbcsEqualNoCase(item, "action"))
        *answer = m_published.action;
    else
        return false;
    return true;
}

bool CDdeCommands::NotifyAccessAction(std::string_view action, const CPoint* point, const std::string* text,
                                      const CPoint* second)
{
    const bool pendingSecond = m_published.second != CPoint{};
    if (action != "MOVE") {
        if (point)
            m_published.position = *point;
        m_published.text = text ? *text : std::string();
        // A second point not yet fetched is kept, and the new one dropped.
        if (second && !pendingSecond)
            m_published.second = *second;
    } else if (!pendingSecond) {
        // MOVE publishes no values of its own and is passed on only while a second point waits to
        // be fetched.
        return false;
    }
    // KEEP publishes the values but runs nothing and leaves the former action in place.
    if (action == "KEEP")
        return true;
    m_published.action = std::string(action);
    return m_host.ExecuteAccess("PlennaAction");
}

bool CDdeCommands::SendAccessCommand(CPoint point)
{
    if (m_pendingCommand.empty())
        return false;
    m_published.position = point;
    m_published.text.clear();
    // On failure the command stays pending for another try, though the point and the cleared text
    // are already published.
    if (!m_host.ExecuteAccess(m_pendingCommand))
        return false;
    m_pendingCommand.clear();
    return true;
}
