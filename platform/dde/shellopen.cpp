/*
 * Passes a document path from a later start of a program to the one already running, as a DDE
 * execute. HandShellOpenToRunningProgram builds the text with ShellOpenCommand and sends it in a
 * short-lived client conversation. CShellOpenServer parses it with ParseShellOpenCommand,
 * acknowledges it and posts the opening for later. Paths are UTF-8 in the program and CP932 on the
 * wire, and both directions apply the same path checks.
 */
#include "platform/dde/shellopen.h"

#include "platform/base/postcall.h"
#include "platform/dde/dde.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

namespace {

constexpr std::string_view kTopic = "System";
constexpr std::string_view kPrefix = "[open(\"";
constexpr std::string_view kSuffix = "\")]";

// The bytes are read as unsigned so that those of multibyte characters, from 0x80 up, do not turn
// negative and pass for control characters. A quote is barred because it delimits the path.
bool HasForbiddenByte(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || c == '"')
            return true;
    return false;
}

}  // namespace

std::optional<std::string> ShellOpenCommand(std::string_view nativePath)
{
    if (nativePath.empty() || nativePath.front() != '/' || HasForbiddenByte(nativePath))
        return std::nullopt;
    bool lossless = false;
    const std::string cp932 = Utf8ToCp932(nativePath, &lossless);
    if (!lossless)
        return std::nullopt;
    std::string text = std::string(kPrefix) + cp932 + std::string(kSuffix);
    // The added 1 counts the closing NUL, which is sent too.
    if (text.size() + 1 > kDdeMaxTextBytes)
        return std::nullopt;
    return text;
}

std::optional<std::string> ParseShellOpenCommand(std::string_view execute)
{
    // The shortest text is 7 + 3 + 1 = 11 bytes, as in [open("/")], so the path below has at least
    // one byte and front() is valid.
    if (execute.size() < kPrefix.size() + kSuffix.size() + 1 || execute.size() + 1 > kDdeMaxTextBytes)
        return std::nullopt;
    if (!MbcsEqualNoCase(execute.substr(0, kPrefix.size()), kPrefix) ||
        execute.substr(execute.size() - kSuffix.size()) != kSuffix)
        return std::nullopt;
    const std::string_view path = execute.substr(kPrefix.size(), execute.size() - kPrefix.size() - kSuffix.size());
    if (path.front() != '/' || HasForbiddenByte(path))
        return std::nullopt;
    return Cp932ToUtf8(path);
}

// Stops the instance while open_ and ready_ still exist; they are destroyed before dde_, and the
// callback uses them.
CShellOpenServer::~CShellOpenServer() { Stop(); }

bool CShellOpenServer::Start(std::string_view service, OpenFn open, ReadyFn ready)
{
    // Needed for a restart, since CDdeService::Start returns true at once while an instance runs
    // and would keep the old service.
    Stop();
    open_ = std::move(open);
    ready_ = std::move(ready);
    auto callback = [this](uint32_t type, uint32_t, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
                           uintptr_t) -> HDDEDATA {
        switch (type) {
        case XTYP_CONNECT:
            return DdeCmpStringHandles(hsz1, dde_.Topic()) == 0 && DdeCmpStringHandles(hsz2, dde_.Service()) == 0;
        case XTYP_EXECUTE: {
            if (DdeCmpStringHandles(hsz1, dde_.Topic()) != 0)
                return DDE_FNOTPROCESSED;
            std::optional<std::string> path = ParseShellOpenCommand(DdeDataText(data));
            if (!path || (ready_ && !ready_()))
                return DDE_FNOTPROCESSED;
            // Captures copies of the function and the path, so the posted call does not depend on
            // this server still existing when it runs.
            PostCall([open = open_, p = *path] {
                if (open)
                    open(p);
            });
            return DDE_FACK;
        }
        default: return 0;
        }
    };
    return dde_.Start(callback, APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                      service, kTopic);
}

void CShellOpenServer::Stop() { dde_.Stop(); }

bool HandShellOpenToRunningProgram(std::string_view service, std::string_view nativePath, uint32_t timeoutMs)
{
    const std::optional<std::string> text = ShellOpenCommand(nativePath);
    if (!text)
        return false;
    uint32_t inst = 0;
    if (DdeInitialize(&inst, [](uint32_t, uint32_t, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) -> HDDEDATA { return 0; },
                      APPCMD_CLIENTONLY) != DMLERR_NO_ERROR)
        return false;
    bool handed = false;
    const HSZ hszService = DdeCreateStringHandle(inst, service);
    const HSZ hszTopic = DdeCreateStringHandle(inst, kTopic);
    if (hszService && hszTopic)
        if (const HCONV conv = DdeConnect(inst, hszService, hszTopic)) {
            uint32_t status = 0;
            const HDDEDATA result = DdeClientTransaction(text->c_str(), static_cast<uint32_t>(text->size() + 1), conv,
                                                         0, DDE_CF_TEXT, XTYP_EXECUTE, timeoutMs, &status);
            // Counts as handed over only when the transaction succeeded and its status carries the
            // acknowledgement.
            handed = result != 0 && (status & DDE_FACK) != 0;
            DdeDisconnect(conv);
        }
    DdeUninitialize(inst);
    return handed;
}
