// Private-profile lookups and rewrites over arbitrary INI texts.
#include <cstdlib>

#include "platform/persist/privateprofile.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order of the parts must match the one in which the seeds are joined below: section, key,
    // value, text.
    std::vector<std::string_view> parts = SplitFuzzInput(data, size, 4);
    std::string_view section = parts[0], key = parts[1], value = parts[2], text = parts[3];
    FindPrivateProfileValue(text, section, key);
    PrivateProfileIntFromValue(value, 7);
    // Without a result there is nothing to check. With one, only the key's presence is tested, not
    // that its value came back the same.
    if (std::optional<std::string> written = SetPrivateProfileValue(text, section, key, value)) {
        // What was written is found again under the same names.
        if (!FindPrivateProfileValue(*written, section, key))
            abort();
    }
    RemovePrivateProfileSection(text, section);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    // Section and key name an entry that the text already has.
    seeds->push_back(JoinFuzzInput({"GPS-DATA", "Port", "3",
                                    "; comment\r\n[GPS-DATA]\r\nPort = \"2\"\r\nModel=1\r\n[TimeTable]\r\nA=1\r\n"}));
}
