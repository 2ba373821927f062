/*
 * Tests replacing several files as one set, by breaking the write at each step in turn and looking
 * at what remains. AtomicFileSet writes temporaries, then a marker listing the moves, then
 * performs the moves; once the marker stands, RecoverFileSets can finish the job, and before that
 * the old set is intact. A hook called at each file step lets StepCounter fail a step or end the
 * process there. The later tests cover the marker format, the removal of temporaries whose writer
 * is gone, and write errors from a file size limit.
 */
#include "platform/base/fileset.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/base/staletemp.h"
#include "tests/support/deadprocess.h"
#include "tests/support/tempfolder.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder by name with its bytes.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    // Includes hidden names, so a leftover marker or temporary file makes a comparison with kOld
    // or kNew fail.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string bytes;
        ReadWholeFile(e.path().string(), &bytes);
        out[e.path().filename().string()] = bytes;
    }
    return out;
}

const std::map<std::string, std::string> kOld = {{"s.a", "old a"}, {"s.b", "old b"}, {"s.c", "old c"}};
// Same names as kOld but other bytes and lengths, so a mixture of old and new files equals neither
// map.
const std::map<std::string, std::string> kNew = {{"s.a", "new a!"}, {"s.b", "new b!"}, {"s.c", "new c!"}};

void WriteOld(const std::string& folder)
{
    for (const auto& [name, bytes] : kOld)
        ASSERT_TRUE(WriteFileAtomic(folder + "/" + name, bytes));
}

// Writes each file in two pieces, "new" and " a!" for the first, to have a step in the middle of a
// file. If adding or writing fails it returns before Commit and leaves *pending as it was, so
// callers start it at false.
bool CommitNew(const std::string& folder, bool* pending = nullptr)
{
    AtomicFileSet set(folder, "s");
    for (const auto& [name, bytes] : kNew) {
        AtomicFile* file = set.Add(folder + "/" + name);
        if (!file || !file->Write(bytes.substr(0, 3)) || !file->Write(bytes.substr(3)))
            return false;
    }
    const bool ok = set.Commit();
    if (pending)
        *pending = set.PendingAfterFailure();
    return ok;
}

// Counts the steps of a write and fails (or ends the process at) one of them.
struct StepCounter {
    int count = 0;
    int stopAt = -1;
    bool kill = false;
    bool operator()(FileStep, const std::string&)
    {
        // Counts from 0 and stops at one step alone; steps after it succeed, so clean-up is not
        // disturbed. The default of -1 matches no step and just counts.
        if (count++ != stopAt)
            return true;
        // _exit runs no destructors, so no temporary file is tidied up, as after a real kill. The
        // code 0 tells the parent that the step was reached.
        if (kill)
            _exit(0);
        return false;
    }
};

class FileSetTest : public ::testing::Test {
protected:
    // The hook is global and would otherwise act on the file writes of later tests.
    void TearDown() override { SetFileStepHook(nullptr); }
    int StepsOfACommit()
    {
        TempFolder scratch;
        WriteOld(scratch.Path());
        // Shared with the hook, so the count can still be read here after the hook has been
        // removed.
        auto counter = std::make_shared<StepCounter>();
        SetFileStepHook([counter](FileStep s, const std::string& p) { return (*counter)(s, p); });
        EXPECT_TRUE(CommitNew(scratch.Path()));
        SetFileStepHook(nullptr);
        return counter->count;
    }
    TempFolder folder;
};

TEST_F(FileSetTest, ReplacesTheSetAndLeavesNothingElse)
{
    WriteOld(folder.Path());
    ASSERT_TRUE(CommitNew(folder.Path()));
    EXPECT_EQ(Contents(folder.Path()), kNew);
    EXPECT_FALSE(FileSetPending(folder.Path(), "s"));
}

TEST_F(FileSetTest, AFailureAtAnyStepLeavesTheOldSetOrAPendingOneThatRecoversToTheNew)
{
    const int steps = StepsOfACommit();
    // 3 * 4 steps for the files, then at least one for the marker and one for each of the three
    // moves: more than 16.
    ASSERT_GT(steps, 3 * 4 + 4);  // per file create, two writes, sync; the marker; the moves
    int pendingSeen = 0;
    for (int stop = 0; stop < steps; ++stop) {
        TempFolder f;
        WriteOld(f.Path());
        auto counter = std::make_shared<StepCounter>();
        counter->stopAt = stop;
        SetFileStepHook([counter](FileStep s, const std::string& p) { return (*counter)(s, p); });
        bool pending = false;
        EXPECT_FALSE(CommitNew(f.Path(), &pending)) << stop;
        SetFileStepHook(nullptr);
        // Without a marker the set must be untouched, and as hidden files are compared too, the
        // temporaries must be gone.
        if (!pending) {
            EXPECT_EQ(Contents(f.Path()), kOld) << "step " << stop;
            continue;
        }
        ++pendingSeen;
        EXPECT_TRUE(FileSetPending(f.Path(), "s")) << stop;
        // The result is the number of sets finished.
        EXPECT_EQ(RecoverFileSets(f.Path()), 1) << stop;
        EXPECT_EQ(Contents(f.Path()), kNew) << "step " << stop;
    }
    // Shows that some failures came after the marker; without them the recovery checks above would
    // not have run.
    EXPECT_GT(pendingSeen, 0);
}

TEST_F(FileSetTest, AKillAtAnyStepLeavesTheOldSetOrTheNewOnceRecoveredAndNoTemporaryFiles)
{
    const int steps = StepsOfACommit();
    // Goes one further than the last step: in that round nothing stops the child and the commit
    // completes.
    for (int stop = 0; stop <= steps; ++stop) {
        TempFolder f;
        WriteOld(f.Path());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto counter = std::make_shared<StepCounter>();
            counter->stopAt = stop;
            counter->kill = true;
            SetFileStepHook([counter](FileStep s, const std::string& p) { return (*counter)(s, p); });
            // The child leaves by _exit so that it neither goes on with the tests nor runs
            // TempFolder's destructor, which would delete the folder under the parent. 1 means
            // committed, 2 failed, and 0 comes from the counter.
            _exit(CommitNew(f.Path()) ? 1 : 2);
        }
        int status = 0;
        // Also needed for the clean-up below: a finished child keeps its process id until it has
        // been waited for.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // What a program sees after the kill: the old set, the new one, or a
        // pending one that it must not read.
        const bool pending = FileSetPending(f.Path(), "s");
        std::map<std::string, std::string> seen;
        // Temporaries and the marker begin with a dot and are not part of the set a program reads.
        for (const auto& [name, bytes] : Contents(f.Path()))
            if (name.front() != '.')
                seen[name] = bytes;
        if (!pending) {
            EXPECT_TRUE(seen == kOld || seen == kNew) << "step " << stop;
        }
        // The next start finishes the set and removes what the dead writer left.
        RecoverFileSets(f.Path());
        RemoveStaleTempFiles(f.Path(), [](std::string_view) { return true; });
        const auto after = Contents(f.Path());
        EXPECT_TRUE(after == kOld || after == kNew) << "step " << stop;
        // Once the marker exists there is no way back to the old set.
        if (pending) {
            EXPECT_EQ(after, kNew) << "step " << stop;
        }
        EXPECT_EQ(WEXITSTATUS(status), stop == steps ? 1 : 0) << "step " << stop;
    }
}

TEST_F(FileSetTest, MarkersThatAreNotSoundAreRefused)
{
    FileSetMoves moves;
    // A marker holds pairs of temporary name and target name, both plain names within the marker's
    // own folder.
    const std::string good = FormatFileSetMarker({{".s.a.1.abcdef", "s.a"}});
    EXPECT_TRUE(ParseFileSetMarker(good, &moves));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].second, "s.a");
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"no magic", std::string(".s.a.1.abcdef\0s.a\0", 18)},
        {"no moves", FormatFileSetMarker({})},
        {"cut short", good.substr(0, good.size() - 1)},
        {"target in another folder", FormatFileSetMarker({{".s.a.1.abcdef", "../s.a"}})},
        {"temporary not hidden", FormatFileSetMarker({{"s.a.1.abcdef", "s.a"}})},
        {"parent folder", FormatFileSetMarker({{"..", "s.a"}})},
        {"onto itself", FormatFileSetMarker({{".s.a", ".s.a"}})},
    };
    // A marker directs renames, so it is refused as a whole if one of its names could reach
    // outside the folder or is not a hidden temporary.
    for (const auto& c : bad)
        EXPECT_FALSE(ParseFileSetMarker(c.bytes, &moves)) << c.name;
}


TEST(StaleTempFiles, OnlyTheOwnFilesOfWritersThatAreGoneAreRemoved)
{
    TempFolder folder;
    // The names differ from the stale one in a single respect each: a living writer, a target that
    // is not ours, a listing in a marker, or no process id.
    const long dead = DeadProcessId();
    const std::string stale = ".a.ini." + std::to_string(dead) + ".Ab12Cd";
    const std::string live = ".a.ini." + std::to_string(getpid()) + ".Ab12Cd";
    const std::string init = ".a.ini.1.Ab12Cd";  // a process of another user
    const std::string notOurs = ".other.dat." + std::to_string(dead) + ".Ab12Cd";
    const std::string listed = ".s.a." + std::to_string(dead) + ".Zz99Yy";
    const std::string plain = ".a.ini.Ab12Cd";  // no writer in the name
    for (const std::string& name : {stale, live, init, notOurs, listed, plain, std::string("a.ini")})
        ASSERT_TRUE(WriteFileAtomic(folder.File(name), "x"));
    // The writer of the listed file is gone, but the pending set still needs the file to be
    // completed.
    ASSERT_TRUE(WriteFileAtomic(folder.File(".s.commit"), FormatFileSetMarker({{listed, "s.a"}})));

    const auto ours = [](std::string_view target) { return target == "a.ini" || target == "s.a"; };
    EXPECT_EQ(RemoveStaleTempFiles(folder.Path(), ours), 1);
    const auto left = Contents(folder.Path());
    EXPECT_FALSE(left.count(stale));
    for (const std::string& name : {live, init, notOurs, listed, plain, std::string("a.ini")})
        EXPECT_TRUE(left.count(name)) << name;

    // A marker that cannot be read: nothing is known to be free.
    const std::string stale2 = ".a.ini." + std::to_string(dead) + ".Qq11Qq";
    ASSERT_TRUE(WriteFileAtomic(folder.File(stale2), "x"));
    ASSERT_TRUE(WriteFileAtomic(folder.File(".s.commit"), "damaged"));
    // stale2 would qualify by its name, but the damaged marker might have listed it, so nothing is
    // removed.
    EXPECT_EQ(RemoveStaleTempFiles(folder.Path(), ours), 0);
}

TEST(StaleTempFiles, TemporaryNamesCarryTheWriter)
{
    std::string target;
    long pid = 0;
    // The form is a dot, the target, a dot, the process id, a dot and six letters or digits. The
    // target may contain dots itself, so the last two parts are what fixes the split.
    ASSERT_TRUE(ParseTempFileName(".japan.md2.4711.aB3dE9", &target, &pid));
    EXPECT_EQ(target, "japan.md2");
    EXPECT_EQ(pid, 4711);
    // In order: no process id ("md2" is not a number), no leading dot, five characters at the end,
    // id 0, empty target, a letter in the id, ten digits, and a sign in the ending.
    for (const char* name : {".japan.md2.aB3dE9", "japan.md2.4711.aB3dE9", ".japan.md2.4711.aB3dE", ".x.0.aB3dE9",
                             "..4711.aB3dE9", ".x.12a.aB3dE9", ".x.1234567890.aB3dE9", ".x.4711.aB-dE9"})
        EXPECT_FALSE(ParseTempFileName(name, &target, &pid)) << name;

    // The writer's own temporary file has the form.
    TempFolder folder;
    // Ties the parser to the writer: if the names drifted apart, leftovers would no longer be
    // recognised.
    AtomicFile file(folder.File("data.bin"));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(ParseTempFileName(fs::path(file.TempPath()).filename().string(), &target, &pid));
    EXPECT_EQ(target, "data.bin");
    EXPECT_EQ(pid, getpid());
}

TEST(FileSizeSignal, AFileSizeLimitGivesAWriteErrorNotAKill)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.File("f"), "old"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which ends a process by default; ignored, the
        // write fails with an error instead.
        IgnoreFileSizeSignal();
        struct rlimit small = {1000, RLIM_INFINITY};
        // Reads the present limits first so that just the soft one is lowered. This happens in the
        // child, as the limit covers all files a process writes.
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        // 5000 bytes do not fit into 1000, so failure is the expected outcome and exits with 0.
        _exit(WriteFileAtomic(folder.File("f"), std::string(5000, 'n')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder.File("f"), &bytes));
    // The failed write hit the temporary file, so the target keeps its old contents.
    EXPECT_EQ(bytes, "old");
}

}  // namespace
