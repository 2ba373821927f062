#pragma once
#include <string>

// What a long load tells its progress window: a text with a bar range, then
// steps. The map document hands in its progress dialog; null shows nothing.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual void Begin(const std::string& text, int low, int high) = 0;
    virtual void Step(int n) = 0;
};
