#pragma once
#include <cstdint>
#include <string_view>

#include "platform/dde/dde.h"

// An instance that serves one service and topic: initialised, its two string
// handles made and the service registered together, and undone together.
class CDdeService {
public:
    CDdeService() = default;
    ~CDdeService() { Stop(); }
    CDdeService(const CDdeService&) = delete;
    CDdeService& operator=(const CDdeService&) = delete;

    // False, with nothing left behind, without a session bus or when the
    // service cannot be registered. The callback may run before this returns,
    // with Instance() already set.
    bool Start(DdeCallback callback, uint32_t flags, std::string_view service, std::string_view topic);
    // Unregisters the service and ends the instance.
    void Stop();

    uint32_t Instance() const { return inst_; }
    HSZ Service() const { return service_; }
    HSZ Topic() const { return topic_; }

private:
    uint32_t inst_ = 0;
    HSZ service_ = 0;
    HSZ topic_ = 0;
};
