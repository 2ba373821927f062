/*
 * Checks that a CWorkDir object moves the process into the program folder, or a folder below it,
 * and that its destructor returns to the folder where it began. The current folder belongs to the
 * whole process, so the fixture starts each test in a temporary folder and goes back to the saved
 * one afterwards. The program folder is supplied through an environment variable that outlives the
 * CWorkDir objects.
 */
#include "mapengine/workdir.h"

#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string CurrentFolder()
{
    // With a null buffer getcwd allocates the result, which the caller must free.
    char* cwd = getcwd(nullptr, 0);
    std::string out = cwd ? cwd : "";
    free(cwd);
    return out;
}

class WorkDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program_.Valid() && start_.Valid());
        saved_ = CurrentFolder();
        ASSERT_EQ(chdir(start_.Path().c_str()), 0);
        // Asked from the system instead of taken from start_, since getcwd returns the path with
        // symbolic links resolved.
        start_path_ = CurrentFolder();
    }
    void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }
    TempFolder program_, start_;
    std::string saved_, start_path_;
};

TEST_F(WorkDir, SwitchesToProgramFolderAndBack)
{
    ScopedEnv env("PLENNA_PROGRAM_DIR", program_.Path());
    {
        CWorkDir dir;
        EXPECT_TRUE(dir.Switched());
        char* real = realpath(program_.Path().c_str(), nullptr);
        EXPECT_EQ(CurrentFolder(), real);
        free(real);
    }
    EXPECT_EQ(CurrentFolder(), start_path_);
}

TEST_F(WorkDir, SubFolderFoundWithoutRegardToCase)
{
    ASSERT_EQ(mkdir(program_.File("Map").c_str(), 0755), 0);
    ScopedEnv env("PLENNA_PROGRAM_DIR", program_.Path());
    {
        CWorkDir dir("map");
        EXPECT_TRUE(dir.Switched());
        EXPECT_EQ(dir.Folder(), program_.File("Map"));
        char* real = realpath(program_.File("Map").c_str(), nullptr);
        EXPECT_EQ(CurrentFolder(), real);
        free(real);
    }
    EXPECT_EQ(CurrentFolder(), start_path_);
}

TEST_F(WorkDir, RestoresEvenWhenTheSwitchFailed)
{
    ScopedEnv env("PLENNA_PROGRAM_DIR", program_.File("does-not-exist"));
    {
        CWorkDir dir;
        EXPECT_FALSE(dir.Switched());
        EXPECT_EQ(CurrentFolder(), start_path_);
        ASSERT_EQ(chdir("/"), 0);  // something else moved it meanwhile
    }
    EXPECT_EQ(CurrentFolder(), start_path_);
    {
        CWorkDir dir("missing");
        EXPECT_FALSE(dir.Switched());
    }
    EXPECT_EQ(CurrentFolder(), start_path_);
}

}  // namespace
