/*
 * Runs a DDE server that passes requests and pokes to the command interpreter. Start takes an
 * instance, then the two string handles, then registers the name; Stop gives them back and can be
 * called at any time. A non-zero inst_ means running, and both methods test it first, so repeated
 * calls do nothing.
 */
#include "shell/controlserver.h"

#include "mapdoc/ddecommands.h"

namespace {

constexpr char kService[] = "PlennaPro";
constexpr char kTopic[] = "Control";

}  // namespace

CControlServer::~CControlServer()
{
    Stop();
}

bool CControlServer::Start()
{
    if (inst_)
        return true;
    uint32_t inst = 0;
    const uint32_t flags = APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
    // The callback captures this, so the object must stay at its address until DdeUninitialize;
    // copying is deleted and the destructor calls Stop.
    auto callback = [this](uint32_t type, uint32_t, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
                           uintptr_t) { return Callback(type, hsz1, hsz2, data); };
    if (DdeInitialize(&inst, callback, flags) != DMLERR_NO_ERROR)
        return false;
    // Set before the steps that can fail: Stop returns at once while inst_ is 0, and would
    // otherwise release nothing.
    inst_ = inst;
    service_ = DdeCreateStringHandle(inst_, kService);
    topic_ = DdeCreateStringHandle(inst_, kTopic);
    if (!service_ || !topic_ || !DdeNameService(inst_, service_, 0, DNS_REGISTER)) {
        Stop();
        return false;
    }
    return true;
}

void CControlServer::Stop()
{
    if (!inst_)
        return;
    DdeNameService(inst_, service_, 0, DNS_UNREGISTER);
    DdeFreeStringHandle(inst_, service_);
    DdeFreeStringHandle(inst_, topic_);
    DdeUninitialize(inst_);
    inst_ = 0;
    service_ = topic_ = 0;
}

HDDEDATA CControlServer::Callback(uint32_t type, HSZ hsz1, HSZ hsz2, HDDEDATA data)
{
    switch (type) {
    case XTYP_CONNECT:
        // Exact bytes: "plennapro" or "control" are refused.
        return DdeQueryString(inst_, hsz2) == kService && DdeQueryString(inst_, hsz1) == kTopic;
    case XTYP_REQUEST: {
        std::string answer;
        // An item the interpreter does not know is answered with 0, meaning no data.
        if (!commands_.Request(DdeQueryString(inst_, hsz2), &answer))
            return 0;
        answer = CopyDdeText(answer);
        // The extra byte carries the terminating null that text data needs, so "12" is sent as 3
        // bytes.
        return DdeCreateDataHandle(inst_, answer.c_str(), static_cast<uint32_t>(answer.size() + 1), 0, hsz2,
                                   DDE_CF_TEXT);
    }
    case XTYP_POKE:
        // The command runs to its end before the poke is acknowledged.
        if (DdeQueryString(inst_, hsz1) == kTopic)
            commands_.OnDdeCommand(DdePokeCode(DdeQueryString(inst_, hsz2)), CopyDdeText(DdeDataBytes(data)));
        return DDE_FACK;
    case XTYP_EXECUTE:
        return DDE_FACK;
    default:
        return 0;
    }
}
