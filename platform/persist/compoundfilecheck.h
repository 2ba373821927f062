#pragma once

// Structural check of a compound file (structured storage) before any
// reader follows it: header fields, the DIFAT and FAT, every sector chain of
// the directory, the mini FAT, the mini stream and each stream (in range, no
// loops, no sector used twice, long enough for its size) and the directory
// tree (entries in range, each reached once, not too deep).

#include <string>
#include <string_view>

// True for a sound file; otherwise false with what is wrong in *error.
bool CheckCompoundFile(std::string_view bytes, std::string* error = nullptr);
