#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

// Read by the sanitizer runtimes before main.
extern "C" const char* __lsan_default_suppressions()
{
    // Leaks inside system libraries that the tests cannot free.
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libQt6Gui\n"
           "leak:libQt6Core\n"
           "leak:libQt6DBus\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Every test program runs with a QApplication on the offscreen platform, so
// widget and painting tests need neither a display nor a window manager.
// Local time is Tokyo's, whatever zone the runner has.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
