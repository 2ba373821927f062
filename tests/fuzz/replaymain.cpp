// Runs a harness without libFuzzer: over the files and folders given, then
// over -runs=N inputs mutated from them by a fixed pseudo-random sequence, so
// the sanitizer build of the tests replays the corpus on every run.
#ifdef PLENNA_FUZZ_GUI
#include <QGuiApplication>
using FuzzApplication = QGuiApplication;
#else
#include <QCoreApplication>
using FuzzApplication = QCoreApplication;
#endif
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzzinput.h"

namespace {

// The fixed start value makes every run draw the same numbers, so a failing mutated input comes
// back with the same corpus and count. It must not be zero, since the shifts and XORs below would
// then give zero forever.
uint64_t g_state = 0x9E3779B97F4A7C15ull;

// A 64-bit xorshift step, of which the low 32 bits are returned. All callers share the one state,
// so adding or moving a call changes every input mutated after it.
uint32_t NextRandom()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return static_cast<uint32_t>(g_state);
}

// Applies one to eight random edits to its own copy. The size is read again at each step because
// earlier edits may have changed it. On empty input only the insertion does something, so such an
// input can come back unchanged.
std::string Mutate(std::string input)
{
    static const uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0x5C, 0x0D, 0x0A, 0x2C};
    int steps = 1 + NextRandom() % 8;
    for (int i = 0; i < steps; ++i) {
        size_t size = input.size();
        switch (NextRandom() % 6) {
        case 0:
            if (size) input[NextRandom() % size] ^= static_cast<char>(1u << (NextRandom() % 8));
            break;
        case 1:
            if (size) input[NextRandom() % size] = static_cast<char>(interesting[NextRandom() % sizeof interesting]);
            break;
        case 2: {
            // The position may equal the size, which appends the bytes at the end.
            size_t at = size ? NextRandom() % (size + 1) : 0;
            std::string bytes(1 + NextRandom() % 8, '\0');
            for (char& c : bytes) c = static_cast<char>(NextRandom());
            input.insert(at, bytes);
            break;
        }
        case 3:
            if (size) {
                size_t at = NextRandom() % size;
                // The count stays within what is left: with 20 bytes and position 18, one or two
                // bytes go.
                input.erase(at, 1 + NextRandom() % std::min<size_t>(size - at, 16));
            }
            break;
        case 4:
            if (size) {
                size_t at = NextRandom() % size;
                std::string part = input.substr(at, 1 + NextRandom() % std::min<size_t>(size - at, 32));
                input.insert(NextRandom() % (size + 1), part);
            }
            break;
        case 5:
            if (size >= 4) {  // a length or count field set to an extreme
                // Leaves room for four bytes: at size 4 the only position is 0.
                size_t at = NextRandom() % (size - 3);
                // Either all ones or a value up to 65535, stored low byte first: 0x1234 becomes 34
                // 12 00 00.
                uint32_t v = (NextRandom() & 1) ? 0xFFFFFFFFu : (NextRandom() & 0xFFFF);
                for (int b = 0; b < 4; ++b) input[at + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
            }
            break;
        }
    }
    return input;
}

void Run(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

bool ReadFile(const QString& path, std::string* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    out->assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

int WriteSeeds(const QString& folder)
{
    // The function's address is tested because a harness may come without seeds.
    if (!PlennaFuzzSeeds) {
        std::fprintf(stderr, "this harness has no seeds of its own\n");
        return 1;
    }
    std::vector<std::string> seeds;
    PlennaFuzzSeeds(&seeds);
    QDir().mkpath(folder);
    for (size_t i = 0; i < seeds.size(); ++i) {
        QFile file(folder + QStringLiteral("/seed-%1").arg(i));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(seeds[i].data(), static_cast<qint64>(seeds[i].size())) != static_cast<qint64>(seeds[i].size()))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform the caller has already chosen. This has to come before
    // the application object, which reads the variable when it is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    FuzzApplication app(argc, argv);
    long runs = 0;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::strtol(arg.c_str() + 6, nullptr, 10);
            continue;
        }
        // Writing the seeds ends the program at once, with the result as its exit code; no input
        // is run.
        if (arg == "--write-seeds" && i + 1 < argc)
            return WriteSeeds(QString::fromLocal8Bit(argv[++i]));
        QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(path).isDir()) {
            // Sorting by name keeps the corpus order fixed, and with it which entry each random
            // index picks. Subfolders are not entered.
            for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
                files << path + "/" + name;
        } else {
            files << path;
        }
        for (const QString& file : files) {
            std::string bytes;
            if (ReadFile(file, &bytes))
                corpus.push_back(bytes);
        }
    }
    if (PlennaFuzzSeeds)
        PlennaFuzzSeeds(&corpus);
    // The empty input is run as well, and it keeps the corpus from being empty, so the remainder
    // below never divides by zero.
    corpus.push_back(std::string());
    for (const std::string& input : corpus)
        Run(input);
    // Each mutation starts from an unchanged corpus entry, not from an earlier mutation.
    for (long i = 0; i < runs; ++i)
        Run(Mutate(corpus[NextRandom() % corpus.size()]));
    std::printf("%zu corpus inputs and %ld mutated inputs ran\n", corpus.size(), runs);
    QDir(QString::fromStdString(FuzzFolder())).removeRecursively();
    return 0;
}
