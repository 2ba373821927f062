// The mount table parser over arbitrary texts.
#include "platform/base/mounts.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes carry no terminating null, so the length in the view is the text's only end.
    ParseMountTable(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    // In a mount table \040 stands for a space and \134 for a backslash, which gives mutation
    // escaped paths to start from.
    seeds->push_back("/dev/sr0 /media/cd\\040rom iso9660 ro 0 0\n"
                     "server:/x /mnt/n\\134et nfs4 rw 0 0\n"
                     "/dev/sdb1 /media/u vfat rw 0 0\n");
}
