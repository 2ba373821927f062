#pragma once
#include "platform/dde/dde.h"

#include <optional>
#include <string>
#include <string_view>

// The process-wide tables behind string, data and conversation handles (all on
// the user-interface thread).
namespace dde_detail {

// A new string handle with one reference; 0 for a text over 255 bytes.
HSZ NewString(std::string_view text);
const std::string* StringOf(HSZ hsz);
bool AddStringRef(HSZ hsz);
bool ReleaseString(HSZ hsz);

struct DataBlock {
    std::string bytes;
    uint32_t fmt = 0;
    HSZ item = 0;
};
HDDEDATA NewData(std::string bytes, uint32_t fmt, HSZ item);
const DataBlock* DataOf(HDDEDATA data);
bool ReleaseData(HDDEDATA data);

// Conversation handles remember their instance, also after the conversation ended.
HCONV NewConversationHandle(uint32_t inst);
uint32_t ConversationInstance(HCONV conv);

// A text as it may travel: at most 256 bytes including the NUL. A text without
// NUL gets one when there is room; nullopt when it does not fit.
std::optional<std::string> WireText(std::string_view bytes);

// Releases a string handle made for one callback when the scope ends.
class ScopedString {
public:
    explicit ScopedString(std::string_view text) : hsz_(NewString(text)) {}
    ~ScopedString() { ReleaseString(hsz_); }
    ScopedString(const ScopedString&) = delete;
    ScopedString& operator=(const ScopedString&) = delete;
    HSZ get() const { return hsz_; }

private:
    HSZ hsz_;
};

}  // namespace dde_detail
