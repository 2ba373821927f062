#include "shell/maindde.h"

#include "mapdoc/ddecommands.h"

namespace {

constexpr char kService[] = "PlennaPro";
constexpr char kTopic[] = "Control";
constexpr uint32_t kAdviseStopTimeoutMs = 3000;

}  // namespace

CMainDde::~CMainDde()
{
    Stop();
}

bool CMainDde::Start()
{
    auto callback = [this](uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
                           uintptr_t) { return Callback(type, fmt, conv, hsz1, hsz2, data); };
    return dde_.Start(callback, APPCLASS_STANDARD | CBF_SKIP_UNREGISTRATIONS, kService, kTopic);
}

void CMainDde::Stop()
{
    const uint32_t inst = dde_.Instance();
    if (!inst)
        return;
    if (search_) {
        const HSZ item = DdeCreateStringHandle(inst, "formd");
        DdeClientTransaction(nullptr, 0, search_, item, DDE_CF_TEXT, XTYP_ADVSTOP, kAdviseStopTimeoutMs, nullptr);
        DdeFreeStringHandle(inst, item);
    }
    for (HCONV* conv : {&search_, &database_}) {
        if (*conv)
            DdeDisconnect(*conv);
        *conv = 0;
    }
    dde_.Stop();
}

HCONV CMainDde::Connect(std::string_view service, std::string_view topic)
{
    const HSZ s = DdeCreateStringHandle(Inst(), service);
    const HSZ t = DdeCreateStringHandle(Inst(), topic);
    const HCONV conv = s && t ? DdeConnect(Inst(), s, t) : 0;
    DdeFreeStringHandle(Inst(), s);
    DdeFreeStringHandle(Inst(), t);
    return conv;
}

bool CMainDde::ConnectSearchProgram()
{
    if (!Inst())
        return false;
    const HCONV conv = Connect("NARDEX", "Position");
    // The new conversation replaces the stored one, which is closed.
    if (search_ && search_ != conv)
        DdeDisconnect(search_);
    search_ = conv;
    if (!search_)
        return false;
    const HSZ item = DdeCreateStringHandle(Inst(), "formd");
    uint32_t id = 0;
    DdeClientTransaction(nullptr, 0, search_, item, DDE_CF_TEXT, XTYP_ADVSTART | XTYPF_ACKREQ, TIMEOUT_ASYNC, &id);
    DdeFreeStringHandle(Inst(), item);
    return true;
}

bool CMainDde::ExecuteAccess(std::string_view text)
{
    if (!Inst())
        return false;
    if (!database_)
        database_ = Connect("MSAccess", "System");
    if (!database_)
        return false;
    const std::string data(text);
    uint32_t id = 0;
    DdeClientTransaction(data.c_str(), static_cast<uint32_t>(data.size() + 1), database_, 0, DDE_CF_TEXT,
                         XTYP_EXECUTE, TIMEOUT_ASYNC, &id);
    return true;
}

HDDEDATA CMainDde::Callback(uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data)
{
    switch (type) {
    case XTYP_CONNECT:
        // Exact bytes: "plennapro" or "control" are refused.
        return DdeQueryString(Inst(), hsz2) == kService && DdeQueryString(Inst(), hsz1) == kTopic;
    case XTYP_REQUEST: {
        std::string answer;
        if (!commands_.Request(DdeQueryString(Inst(), hsz2), &answer))
            return 0;
        answer = CopyDdeText(answer);
        return DdeCreateDataHandle(Inst(), answer.c_str(), static_cast<uint32_t>(answer.size() + 1), 0, hsz2,
                                   DDE_CF_TEXT);
    }
    case XTYP_POKE:
        // The command runs to its end before the poke is acknowledged.
        if (DdeQueryString(Inst(), hsz1) == kTopic) {
            commands_.OnDdeCommand(DdePokeCode(DdeQueryString(Inst(), hsz2)), CopyDdeText(DdeDataBytes(data)));
            host_.OnCommandRun();
        }
        return DDE_FACK;
    case XTYP_ADVDATA: {
        if (fmt != DDE_CF_TEXT)
            return DDE_FNOTPROCESSED;
        const std::string item = DdeQueryString(Inst(), hsz2);
        if (item == "formd") {
            commands_.OnDdeCommand(kDdeSearchResult, CopyDdeText(DdeDataBytes(data)));
            host_.OnCommandRun();
        } else if (item == "gpinfo")
            host_.OnDriverText(CopyDdeText(DdeDataBytes(data)));
        else
            return DDE_FNOTPROCESSED;
        return DDE_FACK;
    }
    case XTYP_EXECUTE:
        return DDE_FACK;
    case XTYP_REGISTER: {
        const std::string service = DdeQueryString(Inst(), hsz1);
        if (service == "NARDEX")
            host_.OnDdeConnect(0);
        else if (service == "GPS")
            host_.OnDdeConnect(1);
        else if (service == "MSAccess")
            host_.OnDdeConnect(2);
        return 0;
    }
    case XTYP_DISCONNECT:
        if (conv == search_)
            search_ = 0;
        if (conv == database_)
            database_ = 0;
        host_.OnDdeDisconnect(conv);
        return 0;
    default:
        return 0;
    }
}
