#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class AtomicFile;
class CSourceFile;

// Gathers small writes (a cell's label run is often a few dozen bytes) into
// whole buffers for the file.
class BufferedOutput {
public:
    BufferedOutput(AtomicFile& file, size_t capacity) : file_(file) { buffer_.reserve(capacity); }
    bool Write(const void* data, size_t length);
    bool Flush();

private:
    AtomicFile& file_;
    std::vector<uint8_t> buffer_;
};

enum class RunCopyResult { Done, ReadFailed, WriteFailed };

// Copies one run of a mesh file: its blocks in order through the buffer, up
// to the first length below 1, then zeros (the run's closing length and code)
// to exactly size bytes. Nothing outside [offset, offset + size) is read,
// whatever the block lengths say, and exactly size bytes are written.
RunCopyResult CopyRun(const CSourceFile& source, uint32_t offset, uint32_t size, BufferedOutput& out,
                      std::vector<uint8_t>& buffer);
