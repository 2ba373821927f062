#pragma once
#include <cstddef>
#include <string>

// Writes a packed 24-bit DIB (info header, colour table, rows; bytes long)
// as a 4-bit BMP of eight grey levels, grey / 32 of each pixel. Shows "Can't
// Open" when the file cannot be created and "byteswritten != filesize" when
// writing fails; the old file then stays. Other depths write nothing.
void WriteBmpFile(const std::string& fileName, const void* dib, size_t bytes);
