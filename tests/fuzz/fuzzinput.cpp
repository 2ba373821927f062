/*
 * Gives the harnesses their common ground: packing several files into one input, a folder per
 * process, and the Qt application. Splitting and joining are inverses as long as both use the same
 * number of parts.
 */
#include "tests/fuzz/fuzzinput.h"

#ifdef PLENNA_FUZZ_GUI
#include <QGuiApplication>
using FuzzApplication = QGuiApplication;
#else
#include <QCoreApplication>
using FuzzApplication = QCoreApplication;
#endif
#include <QDir>
#include <cstdlib>
#include <unistd.h>

std::vector<std::string_view> SplitFuzzInput(const uint8_t* data, size_t size, int parts)
{
    std::vector<std::string_view> out;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<size_t> lengths;
    for (int i = 0; i + 1 < parts; ++i) {
        uint32_t length = 0;
        // An input that ends inside a length leaves the missing high bytes zero: the single byte
        // 05 reads as 5.
        for (int b = 0; b < 4 && !rest.empty(); ++b) {
            length |= static_cast<uint32_t>(static_cast<uint8_t>(rest[0])) << (8 * b);
            rest.remove_prefix(1);
        }
        lengths.push_back(length);
    }
    for (size_t length : lengths) {
        size_t take = std::min(length, rest.size());
        // With two parts, 02 00 00 00 "abc" gives "ab" and "c". The views point into the input,
        // which must outlive them.
        out.push_back(rest.substr(0, take));
        rest.remove_prefix(take);
    }
    out.push_back(rest);
    return out;
}

std::string JoinFuzzInput(const std::vector<std::string>& parts)
{
    std::string out;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty vector.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        uint32_t length = static_cast<uint32_t>(parts[i].size());
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<char>((length >> (8 * b)) & 0xFF));
    }
    for (const std::string& part : parts)
        out += part;
    return out;
}

const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        std::string path = QDir::tempPath().toStdString() + "/plenna-fuzz-" + std::to_string(getpid());
        QDir().mkpath(QString::fromStdString(path));
        return path;
    }();
    return folder;
}

// libFuzzer calls this once before the first input (the replay main makes its
// own application): painting and fonts need a GUI application, the other
// harnesses only Qt Core.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because the application must outlive this call and serve all later inputs.
    static FuzzApplication app(*argc, *argv);
    return 0;
}
