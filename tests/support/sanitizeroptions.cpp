// Options of the sanitizer runtimes, linked into every test and fuzz program.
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
