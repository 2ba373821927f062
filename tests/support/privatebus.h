#pragma once
#include <string>
#include <sys/types.h>

// A dbus-daemon of this test process alone, so tests that use the session bus
// run in parallel and without a desktop. Start() points DBUS_SESSION_BUS_ADDRESS
// at it; it must run before the first use of the session bus. The daemon dies
// with this process even when it crashes.
class PrivateBus {
public:
    static bool Start();
    static void Stop();
    static bool Running();
    static const std::string& Address();
};

// Linking this symbol into a test program registers the gtest environment that
// starts the private bus before the first test.
void UsePrivateBus();
