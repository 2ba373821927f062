/*
 * Tests finding and starting helper programs by their Windows-style names. The fixture sets up
 * three temporary folders, standing for the program folder, a folder on PATH and the current
 * directory, and the tests fill them with small shell scripts. FindProgram is checked for search
 * order and refusals, StartProgram for passing arguments untouched and for reporting failure.
 */
#include "platform/base/process.h"

#include "platform/base/files.h"
#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Programs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program_.Valid() && onPath_.Valid() && current_.Valid());
        programEnv_.emplace("PLENNA_PROGRAM_DIR", program_.Path());
    }
    // Returns void because the ASSERT macros need that. The file must be made executable, or the
    // search would pass it over.
    static void MakeScript(const std::string& path, const std::string& body)
    {
        ASSERT_TRUE(WriteFileAtomic(path, "#!/bin/sh\n" + body));
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    TempFolder program_, onPath_, current_;
    // Declared after the folders, so the override ends before the folder it names.
    std::optional<ScopedEnv> programEnv_;
};

TEST_F(Programs, FoundInProgramFolderThenPathNeverCurrentFolder)
{
    // Sabrel lies in two places to show which one wins; Tool and Here lie in one place each.
    MakeScript(program_.File("Sabrel"), "");
    MakeScript(onPath_.File("Sabrel"), "");
    MakeScript(onPath_.File("Tool"), "");
    MakeScript(current_.File("Here"), "");
    ASSERT_TRUE(WriteFileAtomic(program_.File("Plain"), "not executable"));
    // An empty PATH entry and "." both mean the current directory, and "relative" depends on it.
    // All three must be skipped.
    ScopedEnv path("PATH", ":.:relative:" + onPath_.Path());
    // The returned string is allocated with malloc, so it is copied and then freed.
    char* cwd = get_current_dir_name();
    const std::string saved = cwd;
    free(cwd);
    ASSERT_EQ(chdir(current_.Path().c_str()), 0);

    EXPECT_EQ(FindProgram("Sabrel.exe"), program_.File("Sabrel"));
    // The leading backslash and .exe are dropped and case is ignored.
    EXPECT_EQ(FindProgram("\\SABREL.EXE"), program_.File("Sabrel"));
    EXPECT_EQ(FindProgram("Tool.exe"), onPath_.File("Tool"));
    EXPECT_FALSE(FindProgram("Here.exe"));
    EXPECT_FALSE(FindProgram("Plain.exe"));
    EXPECT_FALSE(FindProgram("..\\Sabrel.exe"));
    EXPECT_FALSE(FindProgram(""));
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(Programs, StartsWithAnArgumentListNotAShell)
{
    // The script reports its arguments through a FIFO; reading blocks until it has run.
    const std::string fifo = program_.File("report");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Brackets around each argument make an empty or a split one visible in the report.
    MakeScript(program_.File("Echo"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + fifo + "'\n");
    const std::vector<std::string> args = {"two words", "$(touch " + program_.File("pwned") + ")", "; ls", ""};
    // Must return while the script is still running: the script cannot open the FIFO for writing
    // until the open below provides a reader, so waiting for its exit would hang.
    ASSERT_TRUE(StartProgram("Echo.exe", args));
    const int fd = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string got;
    char buffer[256];
    ssize_t n;
    // The report may arrive in pieces; read gives 0 once the script has closed its end.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<size_t>(n));
    close(fd);
    EXPECT_EQ(got, "[two words][$(touch " + program_.File("pwned") + ")][; ls][]");
    // The file would exist if a shell had run the $(touch ...) argument.
    EXPECT_NE(access(program_.File("pwned").c_str(), F_OK), 0);
}

TEST_F(Programs, StartReportsFailure)
{
    ScopedEnv path("PATH", onPath_.Path());
    EXPECT_FALSE(StartProgram("Missing.exe"));
    // Executable bit but no valid interpreter: exec fails.
    ASSERT_TRUE(WriteFileAtomic(program_.File("Broken"), "#!/no/such/interpreter\n"));
    ASSERT_EQ(chmod(program_.File("Broken").c_str(), 0755), 0);
    // The file is found and executable, so the failure has to come back from exec itself.
    EXPECT_FALSE(StartProgram("Broken.exe"));
}

}  // namespace
