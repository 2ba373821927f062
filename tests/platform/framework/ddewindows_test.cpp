/*
 * Finds a program's window by its CP932 title and shows it, once for a peer on a private bus and
 * once for a widget of this process. An empty owner in the result marks a window of this process;
 * ShowProgramWindow accepts both kinds.
 */
#include "platform/framework/ddewindows.h"
#include "platform/text/cp932.h"
#include "tests/support/privatebus.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(DdeWindows, AnotherProgramsWindowIsFoundByTitleAndShown)
{
    UsePrivateBus();
    BusPeer peer({"window ｻﾌﾞﾚﾙGPSﾄﾞﾗｲﾊﾞｰ"});
    ASSERT_TRUE(peer.Expect("window ready"));

    const std::optional<ProgramWindow> found = FindProgramWindow(CP932("ｻﾌﾞﾚﾙGPSﾄﾞﾗｲﾊﾞｰ"));
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(found->owner.isEmpty());
    EXPECT_TRUE(ShowProgramWindow(*found, WindowShow::Normal));
    EXPECT_TRUE(peer.Expect("shown ｻﾌﾞﾚﾙGPSﾄﾞﾗｲﾊﾞｰ"));

    EXPECT_FALSE(FindProgramWindow(CP932("GPSﾄﾞﾗｲﾊﾞｰ(Sabrel)")).has_value());
}

TEST(DdeWindows, OwnWindowsAreFoundFirstWithoutTheBus)
{
    UsePrivateBus();
    // Not shown before, so isVisible() below proves that ShowProgramWindow acted.
    QWidget own;
    own.setWindowTitle(QString::fromUtf8("ﾅｰﾃﾞｯｸｽ"));
    ASSERT_TRUE(PublishProgramWindows());
    const std::optional<ProgramWindow> found = FindProgramWindow(CP932("ﾅｰﾃﾞｯｸｽ"));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->owner.isEmpty());
    EXPECT_TRUE(ShowProgramWindow(*found, WindowShow::Restore));
    EXPECT_TRUE(own.isVisible());
}

}  // namespace
