/*
 * Exercises the file helpers on real files in temporary folders: replacing a file in one step,
 * renaming without overwriting, setting damaged files aside, mapping and reading whole files.
 * AtomicFile gathers the new contents in a temporary file beside the target, and only Commit puts
 * them in place; an object that ends without it removes the temporary. The tests therefore check
 * the target's bytes and also what else is left in the folder.
 */
#include "platform/base/files.h"

#include "tests/support/tempfolder.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, &bytes)) << path;
    return bytes;
}

// Hidden names count as well, so a forgotten temporary file raises the number.
int CountEntries(const std::string& folder)
{
    int n = 0;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            ++n;
    closedir(dir);
    return n;
}

// Keeps the permission bits and drops the file type. The struct starts zeroed, so a failed stat
// gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(AtomicFile, OldFileStaysUntilCommit)
{
    TempFolder folder;
    const std::string path = folder.File("data.bin");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("new contents"));
        EXPECT_EQ(Read(path), "old");
        // Goes out of scope without Commit.
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(CountEntries(folder.Path()), 1) << "temporary file left behind";

    AtomicFile file(path);
    ASSERT_TRUE(file.Open());
    // The length is given because the contents begin with a zero byte, where a plain C string
    // would end.
    ASSERT_TRUE(file.Write(std::string_view("\0new", 4)));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(path), std::string("\0new", 4));
    EXPECT_EQ(CountEntries(folder.Path()), 1);
    // A commit works once; after it there is no temporary file left to move.
    EXPECT_FALSE(file.Commit());
}

TEST(AtomicFile, KeepsPermissionsOfTheReplacedFile)
{
    TempFolder folder;
    const std::string path = folder.File("keep.ini");
    ASSERT_TRUE(WriteFileAtomic(path, "a"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(path, "b"));
    EXPECT_EQ(ModeOf(path), 0640u);
    // A new file gets the usual permissions, not mkstemp's 0600.
    const mode_t old = umask(022);
    ASSERT_TRUE(WriteFileAtomic(folder.File("fresh"), "c"));
    umask(old);
    EXPECT_EQ(ModeOf(folder.File("fresh")), 0644u);
}

TEST(AtomicFile, FailsCleanlyInAMissingFolder)
{
    TempFolder folder;
    EXPECT_FALSE(WriteFileAtomic(folder.File("no/such/file"), "x"));
    AtomicFile file(folder.File("no/file"));
    // Write and Commit may still be called after a failed Open and just report failure.
    EXPECT_FALSE(file.Open());
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
}

TEST(AtomicFile, RewritesThroughASymbolicLink)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.File("real"), "old"));
    // The link's target is relative to the folder that holds the link. Renaming over the link
    // itself would turn it into a plain file and leave "real" with its old contents.
    ASSERT_EQ(symlink("real", folder.File("link").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(folder.File("link"), "new"));
    EXPECT_EQ(Read(folder.File("real")), "new");
    struct stat st {};
    ASSERT_EQ(lstat(folder.File("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(RenameNoReplace, RefusesAnExistingTarget)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.File("a"), "A"));
    ASSERT_TRUE(WriteFileAtomic(folder.File("b"), "B"));
    // A plain rename would silently replace "b"; here both files must keep their contents.
    EXPECT_FALSE(RenameNoReplace(folder.File("a"), folder.File("b")));
    EXPECT_EQ(Read(folder.File("a")), "A");
    EXPECT_EQ(Read(folder.File("b")), "B");
    EXPECT_TRUE(RenameNoReplace(folder.File("a"), folder.File("c")));
    EXPECT_EQ(Read(folder.File("c")), "A");
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(folder.File("a"), &bytes));
    EXPECT_FALSE(RenameNoReplace(folder.File("missing"), folder.File("d")));
}

TEST(SetAsideDamagedFile, TakesTheFirstFreeBadName)
{
    TempFolder folder;
    const std::string path = folder.File("x.dat");
    ASSERT_TRUE(WriteFileAtomic(path, "1"));
    EXPECT_EQ(SetAsideDamagedFile(path), path + ".bad");
    ASSERT_TRUE(WriteFileAtomic(path, "2"));
    // Numbering starts at 2 for the second file, and the first one set aside is not overwritten.
    EXPECT_EQ(SetAsideDamagedFile(path), path + ".bad2");
    EXPECT_EQ(Read(path + ".bad"), "1");
    EXPECT_EQ(Read(path + ".bad2"), "2");
    EXPECT_EQ(SetAsideDamagedFile(path), "") << "nothing to move";
}

TEST(MappedFile, MapsWholeFileAndEmptyFile)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.File("f"), "hello"));
    ASSERT_TRUE(WriteFileAtomic(folder.File("empty"), ""));

    MappedFile file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(folder.File("f")));
    ASSERT_EQ(file.Size(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), "hello");
    EXPECT_TRUE(file.Contains(0, 5));
    // An empty range exactly at the end is inside the file, one byte further it is not.
    EXPECT_TRUE(file.Contains(5, 0));
    EXPECT_FALSE(file.Contains(1, 5));
    EXPECT_FALSE(file.Contains(6, 0));
    // 1 + SIZE_MAX wraps to 0, so a check that adds offset and length would accept this range.
    EXPECT_FALSE(file.Contains(1, SIZE_MAX));

    MappedFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(moved.Size(), 5u);

    MappedFile empty;
    // mmap refuses a length of zero, so an empty file is open without a mapping and IsOpen cannot
    // be judged by the size.
    ASSERT_TRUE(empty.Open(folder.File("empty")));
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_FALSE(empty.Contains(0, 1));

    moved = std::move(empty);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Size(), 0u);

    MappedFile bad;
    EXPECT_FALSE(bad.Open(folder.File("missing")));
    // A folder can be opened for reading on Linux, so success of open alone does not prove a file.
    EXPECT_FALSE(bad.Open(folder.Path()));  // a folder
    EXPECT_FALSE(bad.IsOpen());
}

TEST(ReadWholeFile, ReadsProcFilesAndRefusesFolders)
{
    std::string bytes;
    // Files under /proc report a size of 0, so the reader has to go on until the end of the data.
    ASSERT_TRUE(ReadWholeFile("/proc/self/status", &bytes));
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    TempFolder folder;
    EXPECT_FALSE(ReadWholeFile(folder.Path(), &bytes));
}

}  // namespace
