/*
 * Composes the CP932 lines of the splash window and About box, and works out the cache size they
 * report from the free memory.
 */
#include "shell/abouttexts.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/base/numbers.h"
#include "platform/text/cp932.h"

std::string SplashText()
{
    return CP932("PlennaSystem バージョン ") + kVersionText + "\r\n" + CP932("地図と移動体の管理システム") +
           "\r\nCopyright (C) ORVANE";
}

std::string AboutVersionLine(bool makeSpeg)
{
    return (makeSpeg ? std::string("PlennaSystem/SPEG Create Version ") : CP932("PlennaSystem 移動体管理 Version ")) +
           kVersionText;
}

std::string AboutExtensionLine(int edition, bool makeSpeg, bool extMapDraw)
{
    std::string line;
    // Edition 1 or 2 takes precedence over makeSpeg, which counts only for other editions.
    if (edition == 1)
        line = "HALVERIN Extention ";
    else if (edition == 2)
        line = "VELMO Extention ";
    else if (makeSpeg)
        line = "SPEG Extention";
    if (extMapDraw)
        line += "with ExtendDraw";
    return line;
}

int AboutCachePages(uint64_t availableBytes, int commandLinePages)
{
    // Signed, because little memory makes the result negative: 0 bytes give -10, which the floor
    // below lifts to 5. With 46080000 bytes it is 20 - 10 = 10.
    int64_t n = static_cast<int64_t>(availableBytes / 2304000) - 10;
    if (n > INT_MAX)
        n = INT_MAX;
    // The command line's limit is applied before the floor, so a limit of 2 still yields 5 pages.
    if (commandLinePages != -1 && n > commandLinePages)
        n = commandLinePages;
    if (n < 5)
        n = 5;
    return static_cast<int>(n);
}

std::string AboutCacheLine(int pages) { return CFormat("SPEG Cache avail to %d pages", pages); }

std::string AboutMakerLine() { return "Copyright (C) ORVANE"; }

uint64_t AvailablePhysicalMemory()
{
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return 0;
    char line[256];
    uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long v = 0;
        // The result is 1 only when the label matches and a number follows; if no line does, kb
        // stays 0.
        if (std::sscanf(line, "MemAvailable: %llu kB", &v) == 1) {
            kb = v;
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}
