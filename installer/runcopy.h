#pragma once
#include <cstdint>
#include <vector>

class AtomicFile;
class CSourceFile;

enum class RunCopyResult { Done, ReadFailed, WriteFailed };

// Copies one run of a mesh file: its blocks in order through the buffer, up
// to the first length below 1, then zeros (the run's closing length and code)
// to exactly size bytes. Nothing outside [offset, offset + size) is read,
// whatever the block lengths say, and exactly size bytes are written.
RunCopyResult CopyRun(const CSourceFile& source, uint32_t offset, uint32_t size, AtomicFile& out,
                      std::vector<uint8_t>& buffer);
