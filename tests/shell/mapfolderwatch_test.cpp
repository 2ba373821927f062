/*
 * Checks that a folder watch reports names that are added, changed or removed in one folder, but
 * neither new contents nor changes in a sub-folder. Each step makes one change and polls twice:
 * the first poll takes the signal, the second must find none. The steps depend on their order,
 * since b.rxf is created, then renamed to c.rxf, then deleted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/files.h"
#include "shell/mapfolderwatch.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

TEST(MapFolderWatch, SignalsNameChangesOnlyAndRearms)
{
    TempFolder dir;
    fs::create_directories(dir.File("sub"));
    ASSERT_TRUE(WriteFileAtomic(dir.File("a.rxf"), "x"));
    CMapFolderWatch watch;
    ASSERT_TRUE(watch.Open(dir.Path()));
    // The files made before Open are the starting state and raise no signal.
    EXPECT_FALSE(watch.Poll());
    struct Step {
        const char* name;
        void (*change)(const TempFolder&);
        bool signalled;
    } steps[] = {
        {"contents changed in place", [](const TempFolder& d) { std::ofstream(d.File("a.rxf"), std::ios::app) << "more"; }, false},
        {"file created", [](const TempFolder& d) { std::ofstream(d.File("b.rxf")) << "x"; }, true},
        {"file renamed", [](const TempFolder& d) { fs::rename(d.File("b.rxf"), d.File("c.rxf")); }, true},
        {"file deleted", [](const TempFolder& d) { fs::remove(d.File("c.rxf")); }, true},
        {"change in a sub-folder", [](const TempFolder& d) { std::ofstream(d.File("sub/x.rxf")) << "x"; }, false},
        {"nothing", [](const TempFolder&) {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(dir);
        EXPECT_EQ(watch.Poll(), s.signalled);
        EXPECT_FALSE(watch.Poll());  // re-armed: signalled once per change
    }
    watch.Close();
    EXPECT_FALSE(watch.Poll());
    EXPECT_FALSE(watch.Open(dir.File("missing")));
}

}  // namespace
