#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dde/dde.h"

class CDdeCommands;

// What the main frame takes from its DDE instance.
class CMainDdeHost {
public:
    virtual ~CMainDdeHost() = default;
    // A server registered "NARDEX" (0), "GPS" (1) or "MSAccess" (2).
    virtual void OnDdeConnect(int) {}
    // A poked command or a search result has been run by the interpreter.
    virtual void OnCommandRun() {}
    // Advise data of the driver ("gpinfo").
    virtual void OnDriverText(const std::string&) {}
    // A conversation ended (the driver's is the frame's to clear).
    virtual void OnDdeDisconnect(HCONV) {}
};

// The main program's one DDE instance and callback: the server "PlennaPro",
// topic "Control" (pokes run the command interpreter before they are
// acknowledged, requests answer its published values), advise data of the
// search program and the driver, their register notices, and the
// conversations with the search program and the database program. Only the
// session bus's own user reaches it.
class CMainDde {
public:
    CMainDde(CDdeCommands& commands, CMainDdeHost& host) : commands_(commands), host_(host) {}
    explicit CMainDde(CDdeCommands& commands) : CMainDde(commands, noHost_) {}
    ~CMainDde();
    CMainDde(const CMainDde&) = delete;
    CMainDde& operator=(const CMainDde&) = delete;

    // Initialises DDE and registers the service; false without a session bus.
    bool Start();
    // Stops the advise loops, disconnects, unregisters and ends DDE.
    void Stop();
    bool Running() const { return inst_ != 0; }
    uint32_t Instance() const { return inst_; }

    // Connects the search program ("NARDEX", "Position") and starts its hot
    // advise loop on "formd"; false when it is not there.
    bool ConnectSearchProgram();
    HCONV SearchConversation() const { return search_; }
    // An execute to the database program ("MSAccess", "System") without
    // waiting, connecting first; false when it cannot be reached.
    bool ExecuteAccess(std::string_view text);
    HCONV DatabaseConversation() const { return database_; }

private:
    HDDEDATA Callback(uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data);
    HCONV Connect(std::string_view service, std::string_view topic);

    CDdeCommands& commands_;
    CMainDdeHost noHost_;
    CMainDdeHost& host_;
    uint32_t inst_ = 0;
    HSZ service_ = 0;
    HSZ topic_ = 0;
    HCONV search_ = 0;
    HCONV database_ = 0;
};
