#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A file open for reading at explicit offsets (a source mesh file).
class CSourceFile {
public:
    CSourceFile() = default;
    ~CSourceFile() { Close(); }
    CSourceFile(const CSourceFile&) = delete;
    CSourceFile& operator=(const CSourceFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    // True only when all length bytes at offset were read.
    bool ReadAt(uint64_t offset, void* buffer, size_t length) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};
