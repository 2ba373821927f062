#pragma once
#include <cstdint>
#include <string>

// The texts of the splash window and the About box, CP932.

// String 101.
constexpr char kVersionText[] = "1.2.5.0";

// "PlennaSystem バージョン 1.2.5.0" and the maker's lines.
std::string SplashText();
// "PlennaSystem/SPEG Create Version %s" or "PlennaSystem 移動体管理 Version %s".
std::string AboutVersionLine(bool makeSpeg);
// The edition's extension ("HALVERIN Extention ", "VELMO Extention ", or
// "SPEG Extention" with the split-JPEG switch), then "with ExtendDraw".
std::string AboutExtensionLine(int edition, bool makeSpeg, bool extMapDraw);
// Pages of split-JPEG cache the memory allows: free bytes / 2304000 - 10,
// no more than the command line's pages (unless -1), at least 5.
int AboutCachePages(uint64_t availableBytes, int commandLinePages);
std::string AboutCacheLine(int pages);
// The fixed maker line of the About box.
std::string AboutMakerLine();

// Free physical memory in bytes (MemAvailable of /proc/meminfo; 0 when unknown).
uint64_t AvailablePhysicalMemory();
