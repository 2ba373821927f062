// CP932 conversion and the byte helpers over arbitrary bytes.
#include <cstdlib>

#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "tests/fuzz/fuzzinput.h"

// The conversions and SplitStoredPath() are only run, so that a crash shows; the other helpers
// have a property checked, and abort() reports a breach to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string utf8 = Cp932ToUtf8(text);
    Utf8ToCp932(utf8);
    QStringToCp932(Cp932ToQString(text));
    if (MbcsUpper(text).size() != size || MbcsLower(text).size() != size)
        abort();
    // A cut may be shorter than the limit, never longer, and must be a prefix of the text.
    for (size_t limit : {size_t{0}, size_t{1}, size / 2, size}) {
        std::string cut = MbcsCut(text, limit);
        if (cut.size() > limit || text.compare(0, cut.size(), cut) != 0)
            abort();
    }
    SplitStoredPath(text);
    // With 3 bytes the needle is bytes 1 and 2. It may start inside a character, so not finding it
    // is accepted.
    if (size > 2) {
        std::string_view needle = text.substr(size / 3, 2);
        size_t at = MbcsFind(text, needle);
        if (at != std::string_view::npos && text.substr(at, needle.size()) != needle)
            abort();
    }
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    seeds->push_back(CP932("表示ソフト\\地図\\ﾊﾝｶｸ abc①~"));
    seeds->push_back(std::string("\x81\x5C\x95\x5C\xA0\xFD\xFF\x80\x81", 9));
}
