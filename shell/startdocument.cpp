/*
 * Picks the document to open at start and names it only after a trial opening. A remembered
 * document that fails the trial gives "" and not the sample map, which is tried only when nothing
 * is remembered.
 */
#include "shell/startdocument.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/base/paths.h"

namespace {

bool CanOpenForReading(const std::string& path)
{
    struct stat st;
    // fopen() can succeed on a directory when reading, so directories are refused beforehand.
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

}  // namespace

std::string SampleMapPath(const std::string& programFolder)
{
    return ResolvePathNoCase(JoinPath(programFolder, "map/日本全図.rxf"));
}

std::string ChooseStartDocument(const std::string& remembered, const std::string& programFolder)
{
    if (!remembered.empty())
        return CanOpenForReading(remembered) ? remembered : std::string();
    const std::string sample = SampleMapPath(programFolder);
    return CanOpenForReading(sample) ? sample : std::string();
}
