/*
 * Carries the program's DDE traffic on one instance, with a single callback for its server and
 * client sides. Start has to succeed before the client calls do anything, and Stop undoes it all.
 * Incoming commands and search results go to the interpreter and then to the host as a notice,
 * while driver texts go straight to the host. A conversation handle of 0 means none, and both Stop
 * and the disconnect notice reset it.
 */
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
    if (inst_)
        return true;
    uint32_t inst = 0;
    auto callback = [this](uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
                           uintptr_t) { return Callback(type, fmt, conv, hsz1, hsz2, data); };
    if (DdeInitialize(&inst, callback, APPCLASS_STANDARD | CBF_SKIP_UNREGISTRATIONS) != DMLERR_NO_ERROR)
        return false;
    // Stored before the handles are made, because Stop returns at once while inst_ is 0 and could
    // not clean up a start that fails halfway.
    inst_ = inst;
    service_ = DdeCreateStringHandle(inst_, kService);
    topic_ = DdeCreateStringHandle(inst_, kTopic);
    if (!service_ || !topic_ || !DdeNameService(inst_, service_, 0, DNS_REGISTER)) {
        Stop();
        return false;
    }
    return true;
}

void CMainDde::Stop()
{
    if (!inst_)
        return;
    DdeNameService(inst_, service_, 0, DNS_UNREGISTER);
    // The advise loop is stopped while its conversation is still open, since the transaction needs
    // that handle. The call waits up to 3000 ms for the answer.
    if (search_) {
        const HSZ item = DdeCreateStringHandle(inst_, "formd");
        DdeClientTransaction(nullptr, 0, search_, item, DDE_CF_TEXT, XTYP_ADVSTOP, kAdviseStopTimeoutMs, nullptr);
        DdeFreeStringHandle(inst_, item);
    }
    for (HCONV* conv : {&search_, &database_}) {
        if (*conv)
            DdeDisconnect(*conv);
        *conv = 0;
    }
    // String handles belong to the instance, so they are freed before it ends.
    DdeFreeStringHandle(inst_, service_);
    DdeFreeStringHandle(inst_, topic_);
    DdeUninitialize(inst_);
    inst_ = 0;
    service_ = topic_ = 0;
}

HCONV CMainDde::Connect(std::string_view service, std::string_view topic)
{
    const HSZ s = DdeCreateStringHandle(inst_, service);
    const HSZ t = DdeCreateStringHandle(inst_, topic);
    const HCONV conv = s && t ? DdeConnect(inst_, s, t) : 0;
    DdeFreeStringHandle(inst_, s);
    DdeFreeStringHandle(inst_, t);
    return conv;
}

bool CMainDde::ConnectSearchProgram()
{
    if (!inst_)
        return false;
    const HCONV conv = Connect("NARDEX", "Position");
    // The new conversation replaces the stored one, which is closed.
    if (search_ && search_ != conv)
        DdeDisconnect(search_);
    // Stored even when it is 0: a failed connect also gives up the earlier conversation.
    search_ = conv;
    if (!search_)
        return false;
    const HSZ item = DdeCreateStringHandle(inst_, "formd");
    uint32_t id = 0;
    // The asynchronous start does not wait, so true means that the request was issued, not that
    // the server agreed to it. XTYPF_ACKREQ makes the server wait for an acknowledgement before it
    // sends the next data.
    DdeClientTransaction(nullptr, 0, search_, item, DDE_CF_TEXT, XTYP_ADVSTART | XTYPF_ACKREQ, TIMEOUT_ASYNC, &id);
    DdeFreeStringHandle(inst_, item);
    return true;
}

bool CMainDde::ExecuteAccess(std::string_view text)
{
    if (!inst_)
        return false;
    if (!database_)
        database_ = Connect("MSAccess", "System");
    if (!database_)
        return false;
    const std::string data(text);
    uint32_t id = 0;
    // The length counts the closing NUL, so a text of 5 bytes is sent as 6.
    DdeClientTransaction(data.c_str(), static_cast<uint32_t>(data.size() + 1), database_, 0, DDE_CF_TEXT,
                         XTYP_EXECUTE, TIMEOUT_ASYNC, &id);
    return true;
}

HDDEDATA CMainDde::Callback(uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data)
{
    switch (type) {
    // Connect, request, poke and advise notices carry the topic in hsz1 and the service or item in
    // hsz2; a register notice carries the service in hsz1.
    case XTYP_CONNECT:
        // Exact bytes: "plennapro" or "control" are refused.
        return DdeQueryString(inst_, hsz2) == kService && DdeQueryString(inst_, hsz1) == kTopic;
    case XTYP_REQUEST: {
        std::string answer;
        if (!commands_.Request(DdeQueryString(inst_, hsz2), &answer))
            return 0;
        answer = CopyDdeText(answer);
        return DdeCreateDataHandle(inst_, answer.c_str(), static_cast<uint32_t>(answer.size() + 1), 0, hsz2,
                                   DDE_CF_TEXT);
    }
    case XTYP_POKE:
        // The command runs to its end before the poke is acknowledged.
        if (DdeQueryString(inst_, hsz1) == kTopic) {
            commands_.OnDdeCommand(DdePokeCode(DdeQueryString(inst_, hsz2)), CopyDdeText(DdeDataBytes(data)));
            host_.OnCommandRun();
        }
        return DDE_FACK;
    case XTYP_ADVDATA: {
        if (fmt != DDE_CF_TEXT)
            return DDE_FNOTPROCESSED;
        const std::string item = DdeQueryString(inst_, hsz2);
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
        const std::string service = DdeQueryString(inst_, hsz1);
        if (service == "NARDEX")
            host_.OnDdeConnect(0);
        else if (service == "GPS")
            host_.OnDdeConnect(1);
        else if (service == "MSAccess")
            host_.OnDdeConnect(2);
        return 0;
    }
    case XTYP_DISCONNECT:
        // Forgetting the ended conversation keeps Stop from disconnecting it again and lets
        // ExecuteAccess connect anew.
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
