#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dde/ddeservice.h"

// Shell open over DDE: a program that is already running opens the documents
// that later starts of it are given. The running program serves its program
// name as a service with the topic "System" (without regard to case); a later
// start executes [open("<path>")] there, the path absolute and in CP932.

// The execute text for an absolute native path; none when the path is not
// absolute, holds a quote or a control character, does not convert to CP932
// without loss, or the text would exceed a DDE text.
std::optional<std::string> ShellOpenCommand(std::string_view nativePath);
// The native path of an execute text in exactly that form; none otherwise.
std::optional<std::string> ParseShellOpenCommand(std::string_view execute);

class CShellOpenServer {
public:
    using OpenFn = std::function<void(const std::string& nativePath)>;
    using ReadyFn = std::function<bool()>;
    CShellOpenServer() = default;
    ~CShellOpenServer();
    CShellOpenServer(const CShellOpenServer&) = delete;
    CShellOpenServer& operator=(const CShellOpenServer&) = delete;

    // Registers the service; each document handed over is posted to open
    // after the acknowledgement. While ready (when given) says false, none
    // is acknowledged, so the later start opens it itself. False without a
    // session bus.
    bool Start(std::string_view service, OpenFn open, ReadyFn ready = {});
    void Stop();
    bool Running() const { return dde_.Instance() != 0; }

private:
    CDdeService dde_;
    OpenFn open_;
    ReadyFn ready_;
};

// Hands the document to a running program of the service; true when that
// program acknowledged it.
bool HandShellOpenToRunningProgram(std::string_view service, std::string_view nativePath,
                                   uint32_t timeoutMs = 5000);
