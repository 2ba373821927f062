/*
 * Copies a run of length-prefixed blocks from a source file to an output that collects small
 * writes. CopyRun follows the chain of length fields while it streams the run in chunks, cuts the
 * copy where the chain ends and pads the rest with zeros. Bytes may still sit in BufferedOutput
 * when it returns Done, so the caller has to call Flush after the last run.
 */
#include "installer/runcopy.h"

#include <algorithm>
#include <cstring>

#include "installer/sourcefile.h"
#include "platform/base/files.h"

namespace {

int32_t LengthAt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

bool WriteZeros(BufferedOutput& out, uint64_t count)
{
    static const uint8_t zeros[4096] = {};
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, sizeof zeros));
        if (!out.Write(zeros, n))
            return false;
        count -= n;
    }
    return true;
}

}  // namespace

bool BufferedOutput::Write(const void* data, size_t length)
{
    // Flushing first keeps the bytes in order, and it leaves the buffer empty before a large write
    // bypasses it. With a capacity of 100, 80 bytes held and 30 coming, the 80 go to the file and
    // the 30 are kept.
    if (buffer_.size() + length > buffer_.capacity() && !Flush())
        return false;
    if (length >= buffer_.capacity())
        return file_.Write(data, length);
    const auto* p = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + length);
    return true;
}

bool BufferedOutput::Flush()
{
    if (buffer_.empty())
        return true;
    const bool ok = file_.Write(buffer_.data(), buffer_.size());
    // Cleared after a failed write too, so those bytes are dropped and not retried.
    buffer_.clear();
    return ok;
}

RunCopyResult CopyRun(const CSourceFile& source, uint32_t offset, uint32_t size, BufferedOutput& out,
                      std::vector<uint8_t>& buffer)
{
    // Positions are relative to the run's start.
    uint64_t pos = 0;
    uint64_t head = 0;  // the next block's length field
    bool ended = false;
    while (pos < size && !ended) {
        // The buffer's size is the chunk size, so it must not be zero or pos would not advance.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - pos));
        if (!source.ReadAt(uint64_t{offset} + pos, buffer.data(), n))
            return RunCopyResult::ReadFailed;
        const uint64_t chunkEnd = pos + n;
        uint64_t keep = n;
        // head can lie beyond this chunk when a block is long; the chunk is then copied whole.
        while (head < chunkEnd) {
            // A length field that straddles the chunk's end is read from the file again. Fewer
            // than four bytes left in the run end it like a length below 1.
            uint8_t length[4];
            if (size - head < sizeof length) {
                ended = true;
            } else if (head + sizeof length <= chunkEnd) {
                std::memcpy(length, buffer.data() + (head - pos), sizeof length);
            } else if (!source.ReadAt(uint64_t{offset} + head, length, sizeof length)) {
                return RunCopyResult::ReadFailed;
            }
            if (ended || LengthAt(length) < 1) {
                ended = true;
                // With pos 4096 and head 4100, four bytes of this chunk are kept and zeros follow.
                keep = head - pos;
                break;
            }
            // length, quadtree code, records
            head += 6 + static_cast<uint64_t>(LengthAt(length));
        }
        if (!out.Write(buffer.data(), static_cast<size_t>(keep)))
            return RunCopyResult::WriteFailed;
        pos += keep;
    }
    return WriteZeros(out, size - pos) ? RunCopyResult::Done : RunCopyResult::WriteFailed;
}
