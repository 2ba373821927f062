#include "mapengine/workdir.h"

#include "platform/base/paths.h"

#include <cstdlib>
#include <unistd.h>

CWorkDir::CWorkDir(const std::string& sub)
{
    // No fixed buffer: a current folder of any length is saved.
    if (char* cwd = getcwd(nullptr, 0)) {
        saved_ = cwd;
        free(cwd);
    }
    folder_ = ProgramFolder();
    if (!sub.empty())
        folder_ = ResolvePathNoCase(JoinPath(folder_, StoredToNativePath(sub)));
    switched_ = chdir(folder_.c_str()) == 0;
}

CWorkDir::~CWorkDir()
{
    if (!saved_.empty()) {
        [[maybe_unused]] const int ignored = chdir(saved_.c_str());
    }
}
