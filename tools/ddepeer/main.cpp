// ddepeer: a scriptable DDE program for tests. It runs the commands given as
// arguments (one command per argument), then those that arrive on stdin (one
// per line), and prints what happens on stdout, one line per event:
//
//   init [failpokes] [skipreg] [skipunreg]   start the instance (else done on first use)
//   register SERVICE | unregister SERVICE
//   serve SERVICE TOPIC        accept connects with exactly this service and topic
//   answer ITEM TEXT           the text of ITEM for requests and advises
//   ack KIND fack|busy|nack    the callback's result for execute, poke or advdata
//   delay KIND MS              the callback of KIND sleeps MS before returning
//   hook ITEM POSTITEM TEXT    a request of ITEM first posts POSTITEM with TEXT
//   onadvstart ITEM TEXT       an advise start on ITEM posts work that advises TEXT
//   hold KIND                  the next callback of KIND prints "held KIND" and
//                              returns only after a line "release" on stdin
//   connect SERVICE TOPIC | disconnect
//   execute TEXT | poke ITEM TEXT | request ITEM | advstart ITEM [noack] | advstop ITEM
//   timeout MS                 time-out of the transactions above (default 3000)
//   post TOPIC ITEM TEXT       set ITEM's text and post an advise
//   window TITLE               a hidden top-level window; prints "shown TITLE" when shown
//   echo TEXT | exit
//   quiet                      print nothing more (but "ready"), for benchmarks
//   plain                      export a plain method (org.plenna.DdePeer.Echo on
//                              /org/plenna/ddepeer of the session bus connection)
//                              and print "plain <unique name>", for benchmarks
//
// Texts are written in UTF-8 and travel as CP932.
#include "platform/base/postcall.h"
#include "platform/dde/dde.h"
#include "platform/framework/ddewindows.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

uint32_t inst = 0;
HCONV conv = 0;
uint32_t timeoutMs = 3000;
std::vector<std::pair<std::string, std::string>> served;
std::map<std::string, std::string> answers;  // item upper-cased
std::map<std::string, HDDEDATA> acks;
std::map<std::string, int> delays;
struct Hook {
    std::string postItem;
    std::string text;
};
std::map<std::string, Hook> hooks;
std::map<std::string, bool> holds;
std::map<std::string, std::string> onAdvstart;  // item upper-cased
std::string pendingInput;
bool quiet = false;

void ProcessBuffered();

void Print(const std::string& cp932Line)
{
    if (quiet && cp932Line != "ready")
        return;
    const std::string line = Cp932ToUtf8(cp932Line);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Str(HSZ hsz)
{
    return DdeQueryString(inst, hsz);
}

// Blocks until a line "release" arrives; other lines wait for their turn.
void WaitRelease()
{
    for (;;) {
        for (size_t start = 0, end; (end = pendingInput.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = pendingInput.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "release") {
                pendingInput.erase(start, end + 1 - start);
                QTimer::singleShot(0, [] { ProcessBuffered(); });
                return;
            }
        }
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pendingInput.append(buffer, static_cast<size_t>(n));
    }
}

void Pause(const std::string& kind)
{
    if (holds[kind]) {
        holds[kind] = false;
        Print("held " + kind);
        WaitRelease();
    }
    auto it = delays.find(kind);
    if (it != delays.end())
        std::this_thread::sleep_for(std::chrono::milliseconds(it->second));
}

HDDEDATA Ack(const std::string& kind)
{
    auto it = acks.find(kind);
    return it == acks.end() ? DDE_FACK : it->second;
}

HDDEDATA Answer(uint32_t fmt, HSZ item)
{
    auto it = answers.find(MbcsUpper(Str(item)));
    if (fmt != DDE_CF_TEXT || it == answers.end())
        return 0;
    const std::string& text = it->second;
    return DdeCreateDataHandle(inst, text.c_str(), static_cast<uint32_t>(text.size() + 1), 0, item, fmt);
}

HDDEDATA Callback(uint32_t type, uint32_t fmt, HCONV c, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t, uintptr_t)
{
    switch (type) {
    case XTYP_REGISTER:
        Print("notice register " + Str(hsz1));
        return 0;
    case XTYP_UNREGISTER:
        Print("notice unregister " + Str(hsz1));
        return 0;
    case XTYP_CONNECT: {
        bool ok = false;
        for (const auto& [service, topic] : served)
            ok = ok || (Str(hsz2) == service && Str(hsz1) == topic);
        Print("connect " + Str(hsz2) + " " + Str(hsz1) + (ok ? " accepted" : " refused"));
        return ok;
    }
    case XTYP_DISCONNECT:
        if (c == conv)
            conv = 0;
        Print("disconnect");
        return 0;
    case XTYP_EXECUTE:
        Print("execute " + Str(hsz1) + " " + DdeDataText(data));
        Pause("execute");
        Print("execute-return");
        return Ack("execute");
    case XTYP_POKE:
        Print("poke " + Str(hsz2) + " " + DdeDataText(data));
        Pause("poke");
        return Ack("poke");
    case XTYP_REQUEST: {
        Print("request " + Str(hsz2));
        auto hook = hooks.find(MbcsUpper(Str(hsz2)));
        if (hook != hooks.end()) {
            answers[MbcsUpper(hook->second.postItem)] = hook->second.text;
            const HSZ post = DdeCreateStringHandle(inst, hook->second.postItem);
            DdePostAdvise(inst, hsz1, post);
            DdeFreeStringHandle(inst, post);
        }
        Pause("request");
        return Answer(fmt, hsz2);
    }
    case XTYP_ADVREQ:
        return Answer(fmt, hsz2);
    case XTYP_ADVSTART: {
        Print("advstart " + Str(hsz2));
        auto first = onAdvstart.find(MbcsUpper(Str(hsz2)));
        if (first != onAdvstart.end()) {
            // As a server hands the work to its window: posted, done after the answer.
            PostCall([topic = Str(hsz1), item = Str(hsz2), text = first->second] {
                answers[MbcsUpper(item)] = text;
                const HSZ t = DdeCreateStringHandle(inst, topic);
                const HSZ i = DdeCreateStringHandle(inst, item);
                DdePostAdvise(inst, t, i);
                DdeFreeStringHandle(inst, t);
                DdeFreeStringHandle(inst, i);
            });
        }
        return fmt == DDE_CF_TEXT;
    }
    case XTYP_ADVSTOP:
        Print("advstop " + Str(hsz2));
        return 0;
    case XTYP_ADVDATA:
        Print("advdata " + Str(hsz2) + " " + DdeDataText(data));
        Pause("advdata");
        return Ack("advdata");
    default:
        return 0;
    }
}

bool Init(uint32_t flags)
{
    if (inst)
        return true;
    const uint32_t error = DdeInitialize(&inst, Callback, flags);
    if (error != DMLERR_NO_ERROR) {
        Print("init failed " + std::to_string(error));
        inst = 0;
        return false;
    }
    return true;
}

// Splits off the first word of rest.
std::string Word(std::string& rest)
{
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string::npos) {
        rest.clear();
        return {};
    }
    const size_t end = rest.find(' ', start);
    std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    return word;
}

HDDEDATA AckValue(const std::string& name)
{
    if (name == "busy")
        return DDE_FBUSY;
    if (name == "nack")
        return DDE_FNOTPROCESSED;
    return DDE_FACK;
}

void Transaction(const std::string& name, uint32_t type, const std::string& item, const std::string* text)
{
    const HSZ hsz = item.empty() ? 0 : DdeCreateStringHandle(inst, item);
    uint32_t status = 0;
    const HDDEDATA result = DdeClientTransaction(text ? text->c_str() : nullptr,
                                                 text ? static_cast<uint32_t>(text->size() + 1) : 0, conv, hsz,
                                                 DDE_CF_TEXT, type, timeoutMs, &status);
    if (hsz)
        DdeFreeStringHandle(inst, hsz);
    if (result == 0) {
        Print("result " + name + " fail " + std::to_string(DdeGetLastError(inst)) + " " + std::to_string(status));
    } else if (type == XTYP_REQUEST) {
        Print("result " + name + " " + DdeDataText(result));
        DdeFreeDataHandle(result);
    } else {
        Print("result " + name + " ok");
    }
}

class ShowWatch : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Print("shown " + QStringToCp932(static_cast<QWidget*>(object)->windowTitle()));
        return false;
    }
};

// A plain Qt D-Bus method, the baseline of the DDE round trip.
class PlainEcho : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.plenna.DdePeer")

public slots:
    QByteArray Echo(const QByteArray& bytes) { return bytes; }
};

void Run(const std::string& utf8Line)
{
    std::string rest = Utf8ToCp932(utf8Line);
    const std::string command = Word(rest);
    if (command.empty())
        return;
    if (command == "init") {
        uint32_t flags = 0;
        for (std::string w = Word(rest); !w.empty(); w = Word(rest))
            flags |= w == "failpokes" ? CBF_FAIL_POKES : w == "skipreg" ? CBF_SKIP_REGISTRATIONS
                   : w == "skipunreg" ? CBF_SKIP_UNREGISTRATIONS : 0;
        if (Init(flags))
            Print("init ok");
        return;
    }
    if (command == "echo") {
        Print(rest);
        return;
    }
    if (command == "exit") {
        if (inst)
            DdeUninitialize(inst);
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return;
    }
    if (command == "quiet") {
        quiet = true;
        return;
    }
    if (command == "plain") {
        static PlainEcho echo;
        QDBusConnection bus = QDBusConnection::sessionBus();
        const bool ok = bus.registerObject("/org/plenna/ddepeer", &echo, QDBusConnection::ExportAllSlots);
        Print(ok ? "plain " + bus.baseService().toStdString() : "plain failed");
        return;
    }
    if (command == "window") {
        auto* w = new QWidget;
        w->setWindowTitle(Cp932ToQString(rest));
        w->installEventFilter(new ShowWatch);
        Print(PublishProgramWindows() ? "window ready" : "window failed");
        return;
    }
    if (command == "answer") {
        const std::string item = Word(rest);
        answers[MbcsUpper(item)] = rest;
        return;
    }
    if (command == "ack") {
        const std::string kind = Word(rest);
        acks[kind] = AckValue(Word(rest));
        return;
    }
    if (command == "delay") {
        const std::string kind = Word(rest);
        delays[kind] = std::atoi(Word(rest).c_str());
        return;
    }
    if (command == "hook") {
        const std::string item = Word(rest);
        const std::string postItem = Word(rest);
        hooks[MbcsUpper(item)] = Hook{postItem, rest};
        return;
    }
    if (command == "onadvstart") {
        const std::string item = Word(rest);
        onAdvstart[MbcsUpper(item)] = rest;
        return;
    }
    if (command == "hold") {
        holds[Word(rest)] = true;
        return;
    }
    if (command == "timeout") {
        timeoutMs = static_cast<uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
        return;
    }
    if (command == "serve") {
        const std::string service = Word(rest);
        served.emplace_back(service, Word(rest));
        return;
    }
    if (!Init(0))
        return;
    if (command == "register" || command == "unregister") {
        const HSZ hsz = DdeCreateStringHandle(inst, Word(rest));
        const bool ok = DdeNameService(inst, hsz, 0, command == "register" ? DNS_REGISTER : DNS_UNREGISTER);
        DdeFreeStringHandle(inst, hsz);
        Print(command + (ok ? " ok" : " failed"));
    } else if (command == "connect") {
        const HSZ service = DdeCreateStringHandle(inst, Word(rest));
        const HSZ topic = DdeCreateStringHandle(inst, Word(rest));
        conv = DdeConnect(inst, service, topic);
        DdeFreeStringHandle(inst, service);
        DdeFreeStringHandle(inst, topic);
        Print(conv ? "connected" : "connect failed");
    } else if (command == "disconnect") {
        Print(DdeDisconnect(conv) ? "disconnected" : "disconnect failed");
        conv = 0;
    } else if (command == "execute") {
        Transaction("execute", XTYP_EXECUTE, {}, &rest);
    } else if (command == "poke") {
        const std::string item = Word(rest);
        Transaction("poke", XTYP_POKE, item, &rest);
    } else if (command == "request") {
        Transaction("request", XTYP_REQUEST, Word(rest), nullptr);
    } else if (command == "advstart") {
        const std::string item = Word(rest);
        Transaction("advstart", Word(rest) == "noack" ? XTYP_ADVSTART : (XTYP_ADVSTART | XTYPF_ACKREQ), item, nullptr);
    } else if (command == "advstop") {
        Transaction("advstop", XTYP_ADVSTOP, Word(rest), nullptr);
    } else if (command == "post") {
        const HSZ topic = DdeCreateStringHandle(inst, Word(rest));
        const std::string item = Word(rest);
        answers[MbcsUpper(item)] = rest;
        const HSZ hsz = DdeCreateStringHandle(inst, item);
        DdePostAdvise(inst, topic, hsz);
        DdeFreeStringHandle(inst, topic);
        DdeFreeStringHandle(inst, hsz);
    } else {
        Print("unknown " + command);
    }
}

void ReadInput()
{
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        QCoreApplication::exit(0);
        return;
    }
    pendingInput.append(buffer, static_cast<size_t>(n));
    ProcessBuffered();
}

void ProcessBuffered()
{
    for (size_t end; (end = pendingInput.find('\n')) != std::string::npos;) {
        std::string line = pendingInput.substr(0, end);
        pendingInput.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Run(line);
    }
}

}  // namespace

// Read by the sanitizer runtimes of a sanitizer build.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus-1\nleak:libglib-2.0\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6DBus\n";
}

#include "main.moc"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<std::string> script(argv + 1, argv + argc);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] { ReadInput(); });
    QTimer::singleShot(0, &app, [&script] {
        for (const std::string& line : script)
            Run(line);
        Print("ready");
    });
    return app.exec();
}
