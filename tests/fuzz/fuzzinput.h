#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The libFuzzer entry point every harness defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Seeds a harness can write for its corpus (`<harness> --write-seeds DIR` in
// the replay build). Optional.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds) __attribute__((weak));

// Splits an input into parts: n-1 little-endian 32-bit lengths, then the
// parts, the last taking what is left. Lengths beyond the input are cut.
std::vector<std::string_view> SplitFuzzInput(const uint8_t* data, size_t size, int parts);
std::string JoinFuzzInput(const std::vector<std::string>& parts);

// A folder of its own for one fuzzing process (files a harness must write).
const std::string& FuzzFolder();
