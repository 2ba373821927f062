/*
 * Swaps a finished temporary file into a document's place with two renames: document to backup,
 * then temporary file to document. An older backup is removed first, because the rename refuses an
 * existing name. Each step runs only if the one before succeeded, and a failure is reported to the
 * user.
 */
#include "mapengine/splitjpeg.h"

#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

std::string Stem(const std::string& path) { return path.size() >= 4 ? path.substr(0, path.size() - 4) : path; }

void Stop(const std::string& text) { TheUiServices().MessageBox(text, "", MB_OK | MB_ICONSTOP); }

}  // namespace

std::string SpgTempName(const std::string& path) { return Stem(path) + ".$pg"; }

std::string SpgBackupName(const std::string& path) { return Stem(path) + ".bak"; }

bool SpgFileOps::Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so even a dangling symbolic link under the backup name counts
    // as existing and is removed.
    return lstat(path.c_str(), &st) == 0;
}

bool SpgFileOps::Remove(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool SpgFileOps::RenameNoReplace(const std::string& from, const std::string& to)
{
    return ::RenameNoReplace(from, to);
}

bool ReplaceSpgFile(const std::string& path, SpgFileOps* ops)
{
    SpgFileOps plain;
    SpgFileOps& files = ops ? *ops : plain;
    const std::string temp = SpgTempName(path);
    const std::string backup = SpgBackupName(path);
    if (files.Exists(backup) && !files.Remove(backup)) {
        Stop(CP932("旧ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを削除出来ません。"));
        return false;
    }
    if (!files.RenameNoReplace(path, backup)) {
        Stop(CP932("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成出来ません。"));
        return false;
    }
    if (!files.RenameNoReplace(temp, path)) {
        Stop(CP932("ﾌｧｲﾙ名を変更出来ません。"));
        // The first rename left the document's name unused, so the backup can move back to it.
        files.RenameNoReplace(backup, path);
        return false;
    }
    return true;
}
