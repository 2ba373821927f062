#ifdef PLENNA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

// Every test program runs with an application on the offscreen platform (a
// QApplication where windows are tested), so widget and painting tests need
// neither a display nor a window manager. Local time is Tokyo's, whatever
// zone the runner has.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
