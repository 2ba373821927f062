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
    if (inst_)
        return true;
    uint32_t inst = 0;
    uint32_t flags = APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
    auto callback = [this](uint32_t type, uint32_t fmt, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
                           uintptr_t) { return Callback(type, fmt, hsz1, hsz2, data); };
    if (DdeInitialize(&inst, callback, flags) != DMLERR_NO_ERROR)
        return false;
    inst_ = inst;
    alive_ = std::make_shared<bool>(true);
    service_ = DdeCreateStringHandle(inst_, kService);
    topic_ = DdeCreateStringHandle(inst_, kTopic);
    if (!service_ || !topic_ || !DdeNameService(inst_, service_, 0, DNS_REGISTER)) {
        Stop();
        return false;
    }
    return true;
}

void CPositionServer::Stop()
{
    if (!inst_)
        return;
    if (alive_)
        *alive_ = false;
    DdeNameService(inst_, service_, 0, DNS_UNREGISTER);
    DdeFreeStringHandle(inst_, service_);
    DdeFreeStringHandle(inst_, topic_);
    DdeUninitialize(inst_);
    inst_ = 0;
    service_ = topic_ = 0;
}

int CPositionServer::CheckAdviseItem(uint32_t fmt, const std::string& item)
{
    return fmt == DDE_CF_TEXT && item == kItem ? 0 : -1;
}

void CPositionServer::Publish(const std::string& text)
{
    itemText_ = MbcsCut(text, kDdeTextBytes);
    if (!inst_)
        return;
    HSZ item = DdeCreateStringHandle(inst_, kItem);
    DdePostAdvise(inst_, topic_, item);
    DdeFreeStringHandle(inst_, item);
}

void CPositionServer::Post(DdeCode code, std::string text)
{
    std::weak_ptr<bool> alive = alive_;
    PostCall([this, alive, code, text = std::move(text)] {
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
        return DdeQueryString(inst_, hsz2) == kService && DdeQueryString(inst_, hsz1) == kTopic;
    case XTYP_ADVSTART:
        if (CheckAdviseItem(fmt, DdeQueryString(inst_, hsz2)) != 0)
            return 0;
        Post(kDdeAdviseStart, {});
        return 1;
    case XTYP_ADVREQ:
    case XTYP_REQUEST:
        if (CheckAdviseItem(fmt, DdeQueryString(inst_, hsz2)) != 0)
            return 0;
        return DdeCreateDataHandle(inst_, itemText_.c_str(), static_cast<uint32_t>(itemText_.size() + 1), 0, hsz2,
                                   DDE_CF_TEXT);
    case XTYP_EXECUTE: {
        if (DdeQueryString(inst_, hsz1) != kTopic)
            return DDE_FNOTPROCESSED;
        std::string text = MbcsCut(DdeDataText(data), kDdeTextBytes);
        Post(ExecuteCode(text), text);
        return DDE_FACK;
    }
    default:
        return 0;
    }
}
