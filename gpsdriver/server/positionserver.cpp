/*
 * Serves one text item over DDE and turns client transactions into posted commands. Publish stores
 * the text and posts an advise, and the advise requests that follow read the stored text through
 * Callback, as plain requests do. Executes and advise starts go through Post, so the command
 * handler runs later and not inside the DDE callback. The flag alive_ ties those posted calls to
 * one run of the server.
 */
#include "gpsdriver/server/positionserver.h"

#include <memory>

#include "platform/base/postcall.h"
#include "platform/text/mbcs.h"

namespace {

constexpr char kService[] = "GPS";
constexpr char kTopic[] = "Position";
constexpr char kItem[] = "gpinfo";

}  // namespace

CPositionServer::CPositionServer(CommandHandler onCommand) : onCommand_(std::move(onCommand)) {}

CPositionServer::~CPositionServer()
{
    Stop();
}

bool CPositionServer::Start()
{
    if (Running())
        return true;
    const uint32_t flags = APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
    auto callback = [this](uint32_t type, uint32_t fmt, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
                           uintptr_t) { return Callback(type, fmt, hsz1, hsz2, data); };
    // A new flag for each start: a call still queued from before a Stop watches the old flag and
    // can't come alive again.
    alive_ = std::make_shared<bool>(true);
    if (!dde_.Start(callback, flags, kService, kTopic)) {
        *alive_ = false;
        return false;
    }
    return true;
}

void CPositionServer::Stop()
{
    if (!Running())
        return;
    if (alive_)
        *alive_ = false;
    dde_.Stop();
}

int CPositionServer::CheckAdviseItem(uint32_t fmt, const std::string& item)
{
    return fmt == DDE_CF_TEXT && item == kItem ? 0 : -1;
}

void CPositionServer::Publish(const std::string& text)
{
    // Stored even when the server isn't running, so requests after a later start get the last
    // text.
    itemText_ = MbcsCut(text, kDdeTextBytes);
    const uint32_t inst = dde_.Instance();
    if (!inst)
        return;
    HSZ item = DdeCreateStringHandle(inst, kItem);
    DdePostAdvise(inst, dde_.Topic(), item);
    DdeFreeStringHandle(inst, item);
}

void CPositionServer::Post(DdeCode code, std::string text)
{
    std::weak_ptr<bool> alive = alive_;
    PostCall([this, alive, code, text = std::move(text)] {
        // The flag is tested before onCommand_ is read, because the server may be gone when the
        // call runs.
        auto live = alive.lock();
        if (live && *live && onCommand_)
            onCommand_(code, text);
    });
}

HDDEDATA CPositionServer::Callback(uint32_t type, uint32_t fmt, HSZ hsz1, HSZ hsz2, HDDEDATA data)
{
    switch (type) {
    case XTYP_CONNECT:
        // Exact bytes: "gps" or "position" are refused.
        return DdeQueryString(dde_.Instance(), hsz2) == kService && DdeQueryString(dde_.Instance(), hsz1) == kTopic;
    case XTYP_ADVSTART:
        if (CheckAdviseItem(fmt, DdeQueryString(dde_.Instance(), hsz2)) != 0)
            return 0;
        Post(kDdeAdviseStart, {});
        return 1;
    case XTYP_ADVREQ:
    case XTYP_REQUEST:
        if (CheckAdviseItem(fmt, DdeQueryString(dde_.Instance(), hsz2)) != 0)
            return 0;
        // The size counts the terminating null, which CF_TEXT data carries.
        return DdeCreateDataHandle(dde_.Instance(), itemText_.c_str(), static_cast<uint32_t>(itemText_.size() + 1), 0, hsz2,
                                   DDE_CF_TEXT);
    case XTYP_EXECUTE: {
        if (DdeQueryString(dde_.Instance(), hsz1) != kTopic)
            return DDE_FNOTPROCESSED;
        std::string text = MbcsCut(DdeDataText(data), kDdeTextBytes);
        Post(ExecuteCode(text), text);
        return DDE_FACK;
    }
    default:
        return 0;
    }
}
