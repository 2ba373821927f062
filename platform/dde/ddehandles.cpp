/*
 * Keeps three process-wide maps: strings with a reference count, data blocks, and the instance id
 * of each conversation. Handles come from counters that only go up, with 0 meaning none. Lookups
 * return pointers into the maps, which stay valid while other entries come and go but not after
 * their own entry is released.
 */
#include "platform/dde/ddehandles.h"

#include "platform/text/mbcs.h"

#include <map>

namespace dde_detail {
namespace {

struct StringEntry {
    std::string text;
    int refs = 0;
};

std::map<HSZ, StringEntry>& Strings()
{
    static std::map<HSZ, StringEntry> table;
    return table;
}

std::map<HDDEDATA, DataBlock>& Data()
{
    static std::map<HDDEDATA, DataBlock> table;
    return table;
}

std::map<HCONV, uint32_t>& Conversations()
{
    static std::map<HCONV, uint32_t> table;
    return table;
}

HSZ nextString = 1;
// Data handles start above every result code a callback returns (DDE_FACK, TRUE, ...).
HDDEDATA nextData = 0x10000;
HCONV nextConv = 1;

}  // namespace

// The same text made twice gives two handles, each released on its own.
HSZ NewString(std::string_view text)
{
    if (text.size() > kDdeMaxNameBytes)
        return 0;
    const HSZ hsz = nextString++;
    Strings()[hsz] = StringEntry{std::string(text), 1};
    return hsz;
}

const std::string* StringOf(HSZ hsz)
{
    auto it = Strings().find(hsz);
    return it == Strings().end() ? nullptr : &it->second.text;
}

bool AddStringRef(HSZ hsz)
{
    auto it = Strings().find(hsz);
    if (it == Strings().end())
        return false;
    ++it->second.refs;
    return true;
}

bool ReleaseString(HSZ hsz)
{
    auto it = Strings().find(hsz);
    if (it == Strings().end())
        return false;
    // A string created and then kept once has two references, so it takes two releases to remove
    // it.
    if (--it->second.refs <= 0)
        Strings().erase(it);
    return true;
}

HDDEDATA NewData(std::string bytes, uint32_t fmt, HSZ item)
{
    const HDDEDATA handle = nextData++;
    Data()[handle] = DataBlock{std::move(bytes), fmt, item};
    return handle;
}

const DataBlock* DataOf(HDDEDATA data)
{
    auto it = Data().find(data);
    return it == Data().end() ? nullptr : &it->second;
}

bool ReleaseData(HDDEDATA data)
{
    return Data().erase(data) > 0;
}

HCONV NewConversationHandle(uint32_t inst)
{
    Conversations()[nextConv] = inst;
    return nextConv++;
}

uint32_t ConversationInstance(HCONV conv)
{
    auto it = Conversations().find(conv);
    // 0 matches no instance, since instance ids start at 1.
    return it == Conversations().end() ? 0 : it->second;
}

std::optional<std::string> WireText(std::string_view bytes)
{
    const size_t nul = bytes.find('\0');
    // A text that already holds a NUL travels unchanged, with whatever follows the NUL, and its
    // whole length counts.
    if (nul != std::string_view::npos) {
        if (bytes.size() > kDdeMaxTextBytes)
            return std::nullopt;
        return std::string(bytes);
    }
    // 255 bytes without a NUL become 256 and fit; 256 bytes without one are refused.
    if (bytes.size() + 1 > kDdeMaxTextBytes)
        return std::nullopt;
    std::string text(bytes);
    text.push_back('\0');
    return text;
}

}  // namespace dde_detail
