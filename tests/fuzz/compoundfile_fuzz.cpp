// Compound files from arbitrary bytes: refused or taken apart, never followed
// into loops or past the data.
#include "platform/persist/compoundfile.h"
#include "platform/persist/storage.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Storage root;
    LoadCompoundFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), &root);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    Storage root;
    root.WriteStream("Contents", std::string(5000, 'x'));
    root.CreateSubStorage("Item1")->WriteStream("Ole10Native", "abc");
    std::string bytes;
    if (SaveCompoundFileBytes(root, &bytes))
        seeds->push_back(bytes);
}
