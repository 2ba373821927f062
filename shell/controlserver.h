#pragma once
#include <cstdint>
#include <string>

#include "platform/dde/dde.h"

class CDdeCommands;

// The DDE server "PlennaPro", topic "Control": pokes run the command
// interpreter before they are acknowledged, requests answer its published
// values. Only the session bus's own user reaches it.
class CControlServer {
public:
    explicit CControlServer(CDdeCommands& commands) : commands_(commands) {}
    ~CControlServer();
    CControlServer(const CControlServer&) = delete;
    CControlServer& operator=(const CControlServer&) = delete;

    // Initialises DDE and registers the service; false without a session bus.
    bool Start();
    void Stop();
    bool Running() const { return inst_ != 0; }

private:
    HDDEDATA Callback(uint32_t type, HSZ hsz1, HSZ hsz2, HDDEDATA data);

    CDdeCommands& commands_;
    uint32_t inst_ = 0;
    HSZ service_ = 0;
    HSZ topic_ = 0;
};
