#pragma once
#include <string>

// Where the "gpinfo" item text goes: replaced and advised at once.
class ItemPublisher {
public:
    virtual ~ItemPublisher() = default;
    virtual void Publish(const std::string& text) = 0;
};
