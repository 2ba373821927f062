/*
 * Installs launchers, icons and a MIME package into temporary folders and checks them in two ways.
 * The first compares the report, the file contents and the files' identity over repeated runs, so
 * that a file is written only where it differs and a database rebuilt only when its own input
 * changed. The second hands the result to the desktop's command-line tools, with their data and
 * configuration folders pointed at the temporary ones. Those last checks need
 * desktop-file-validate and xdg-mime on the machine.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <sys/stat.h>

#include "platform/base/files.h"
#include "platform/persist/compoundfile.h"
#include "platform/persist/storage.h"
#include "shell/desktopentries.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

// Relative to the data folder, in the same form as the report lists written files, so an entry can
// be compared with it directly.
const char* const kLaunchers[] = {"applications/org.plenna.PlennaSys.desktop",
                                  "applications/org.plenna.Sabrel.desktop",
                                  "applications/org.plenna.Tessari.desktop"};

// A tool's first output line and exit status, run on the temporary data folder.
struct ToolRun {
    // Stays -1 for a tool that did not start, ran past the time limit or crashed, so it cannot be
    // taken for a real exit code.
    int status = -1;
    // Standard output followed by standard error, with white space trimmed at both ends.
    std::string out;
};

ToolRun RunTool(const QString& program, const QStringList& args, const std::string& dataHome,
                const std::string& configHome)
{
    // The rest of the environment is kept so that the tools are found through PATH. The two XDG
    // folders are replaced so that the tools look in the test's own data and configuration in
    // place of the user's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome));
    // The desktop whose query reads the shared MIME database (through gio).
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    // Keeps gio on its built-in local file access, without a file system service of the session.
    env.insert("GIO_USE_VFS", "local");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            (p.readAllStandardOutput() + p.readAllStandardError()).trimmed().toStdString()};
}

// Tells files apart by inode: one swapped for a fresh copy with the same bytes has another number,
// which comparing contents would not show.
struct FileStamp {
    ino_t inode = 0;
    bool operator==(const FileStamp& o) const { return inode == o.inode; }
};

FileStamp Stamp(const std::string& path)
{
    struct stat st {};
    // A file that is not there gives inode 0.
    if (stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino};
}

class DesktopEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"PlennaSys", "Sabrel", "Tessari"}) {
            ASSERT_TRUE(WriteFileAtomic(program.File(name), "#!/bin/sh\n"));
            fs::permissions(program.File(name), fs::perms::owner_all);
        }
    }
    std::string Data(const std::string& relative) const { return data.File(relative); }

    TempFolder program;
    TempFolder data;
    TempFolder config;
};

TEST_F(DesktopEntriesTest, WrittenOnceAndRewrittenOnlyWhereTheyDiffer)
{
    const DesktopPrograms programs = InstalledPrograms(program.Path());
    EXPECT_EQ(programs.plennaSys, program.File("PlennaSys"));
    EXPECT_EQ(programs.tessari, program.File("Tessari"));

    const DesktopEntriesReport first = WriteDesktopEntries(data.Path(), programs);
    EXPECT_TRUE(first.failed.empty());
    // The report is compared as a list, so the order counts too: the MIME package first, then the
    // launchers, then the icons.
    const std::vector<std::string> expected = {
        "mime/packages/org.plenna.PlennaSys.xml",
        "applications/org.plenna.PlennaSys.desktop",
        "applications/org.plenna.Sabrel.desktop",
        "applications/org.plenna.Tessari.desktop",
        "icons/hicolor/32x32/apps/org.plenna.PlennaSys.png",
        "icons/hicolor/32x32/mimetypes/application-x-plennasys-document.png",
        "icons/hicolor/32x32/apps/org.plenna.Sabrel.png",
    };
    EXPECT_EQ(first.written, expected);
    EXPECT_TRUE(first.mimeRefreshed);
    EXPECT_TRUE(first.launchersRefreshed);
    // The two caches are not in the report; they are made by the rebuild of the databases, so
    // finding them shows that it really ran.
    EXPECT_TRUE(fs::exists(Data("mime/mime.cache")));
    EXPECT_TRUE(fs::exists(Data("applications/mimeinfo.cache")));

    std::string launcher;
    ASSERT_TRUE(ReadWholeFile(Data(kLaunchers[0]), &launcher));
    // The path stands in quotes and %f outside them, because the desktop entry rules do not allow
    // a field code inside a quoted argument.
    EXPECT_EQ(launcher, "[Desktop Entry]\nType=Application\nName=地図と移動体の管理システム\nExec=\"" +
                            program.File("PlennaSys") +
                            "\" %f\nIcon=org.plenna.PlennaSys\nTerminal=false\nCategories=Education;Geography;\n"
                            "MimeType=application/x-plennasys-document;\n");
    std::string package;
    ASSERT_TRUE(ReadWholeFile(Data(expected[0]), &package));
    EXPECT_NE(package.find("<comment>Plenna地図定義ﾌｧｲﾙ</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.rxf\"/>"), std::string::npos);

    // Unchanged: no file is touched and no database rebuilt.
    std::vector<FileStamp> stamps;
    for (const std::string& f : expected)
        stamps.push_back(Stamp(Data(f)));
    const DesktopEntriesReport second = WriteDesktopEntries(data.Path(), programs);
    EXPECT_TRUE(second.written.empty());
    EXPECT_FALSE(second.mimeRefreshed);
    EXPECT_FALSE(second.launchersRefreshed);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Stamp(Data(expected[i])), stamps[i]) << expected[i];

    // One launcher changed by hand: only it comes back, and only its database is rebuilt.
    ASSERT_TRUE(WriteFileAtomic(Data(kLaunchers[1]), "[Desktop Entry]\n"));
    const DesktopEntriesReport third = WriteDesktopEntries(data.Path(), programs);
    // The launcher list changed and the MIME package did not, so the launcher database is rebuilt
    // and the MIME database left alone.
    EXPECT_EQ(third.written, std::vector<std::string>{kLaunchers[1]});
    EXPECT_FALSE(third.mimeRefreshed);
    EXPECT_TRUE(third.launchersRefreshed);
}

TEST_F(DesktopEntriesTest, NothingIsWrittenWithoutTheMainProgram)
{
    // The other two programs are still there, but without the main one no launcher is written for
    // them either.
    fs::remove(program.File("PlennaSys"));
    const DesktopEntriesReport report = WriteDesktopEntries(data.Path(), InstalledPrograms(program.Path()));
    EXPECT_TRUE(report.written.empty());
    EXPECT_FALSE(fs::exists(Data("applications")));
}

TEST_F(DesktopEntriesTest, AFolderThatCannotBeWrittenIsReported)
{
    // A plain file takes the name of the folder the launchers belong in, so that folder cannot be
    // made, whatever rights the test runs with.
    ASSERT_TRUE(WriteFileAtomic(Data("applications"), "a file where the folder goes"));
    const DesktopEntriesReport report = WriteDesktopEntries(data.Path(), InstalledPrograms(program.Path()));
    // One failure for each of the three launchers; the MIME package and the icons go to other
    // folders and are not affected.
    EXPECT_EQ(report.failed.size(), 3u);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(Data("applications"), &kept));
    EXPECT_EQ(kept, "a file where the folder goes");
}

TEST(DesktopExec, ThePathIsQuotedAsTheDesktopEntryRulesWant)
{
    struct Case {
        const char* name;
        std::string path;
        std::string exec;
    };
    // Two layers of escaping add up. Quoting an argument puts a backslash before a quote,
    // backtick, dollar or backslash, and the entry's string format then doubles each backslash. So
    // a quote becomes two backslashes and a quote, and one backslash becomes four. A percent sign
    // is doubled because it would begin a field code. A path that is relative, has a line break or
    // is not UTF-8 gives an empty result.
    const Case cases[] = {
        {"plain", "/opt/plenna/PlennaSys", "\"/opt/plenna/PlennaSys\""},
        {"space and Japanese", "/home/u/地図 2/PlennaSys", "\"/home/u/地図 2/PlennaSys\""},
        {"quote, backtick, dollar", "/a\"b`c$d/P", "\"/a\\\\\"b\\\\`c\\\\$d/P\""},
        {"backslash", "/a\\b/P", "\"/a\\\\\\\\b/P\""},
        {"percent", "/100%/P", "\"/100%%/P\""},
        {"relative", "bin/PlennaSys", ""},
        {"newline", "/a\nb/P", ""},
        {"not UTF-8", "/a\xff/P", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopExecProgram(c.path), c.exec) << c.name;
}

TEST_F(DesktopEntriesTest, TheDesktopAcceptsTheLaunchersAndKnowsTheDocumentType)
{
    // A program folder whose name needs every kind of quoting.
    const std::string odd = program.File("地図 $x \"q\" `b` \\ 100%");
    fs::create_directories(odd);
    DesktopPrograms programs;
    for (const char* name : {"PlennaSys", "Sabrel", "Tessari"}) {
        ASSERT_TRUE(WriteFileAtomic(odd + "/" + name, "#!/bin/sh\n"));
        fs::permissions(odd + "/" + name, fs::perms::owner_all);
    }
    // Looked up after the programs are in place, because the result depends on what the folder
    // holds.
    programs = InstalledPrograms(odd);
    ASSERT_FALSE(programs.sabrel.empty());
    ASSERT_TRUE(WriteDesktopEntries(data.Path(), programs).failed.empty());

    for (const char* launcher : kLaunchers) {
        const ToolRun run = RunTool("desktop-file-validate", {QString::fromStdString(Data(launcher))}, data.Path(),
                                    config.Path());
        EXPECT_EQ(run.status, 0) << launcher << ": " << run.out;
        // The validator can print a warning and still exit with 0, so its output has to be empty
        // as well.
        EXPECT_EQ(run.out, "") << launcher;
    }

    // A map document as the program writes it (a compound file with its
    // "Contents" stream) and a map definition file.
    Storage root;
    ASSERT_TRUE(root.WriteStream("Contents", std::string(16, '\0')));
    ASSERT_TRUE(SaveCompoundFile(data.File("文書.rxf"), root));
    // Eleven bytes: the eight characters of the mode word, CR, LF and 1A.
    ASSERT_TRUE(WriteFileAtomic(data.File("定義.RXF"), std::string("RXFMODE2\r\n\x1a", 11)));
    ASSERT_TRUE(WriteFileAtomic(data.File("定義"), std::string("RXFMODE2\r\n\x1a", 11)));
    // Three ways to the same type: by the extension, by the extension in capitals, and, for the
    // name without one, by the content alone.
    for (const char* file : {"文書.rxf", "定義.RXF", "定義"}) {
        const ToolRun run = RunTool("xdg-mime", {"query", "filetype", QString::fromStdString(data.File(file))},
                                    data.Path(), config.Path());
        EXPECT_EQ(run.status, 0) << file;
        EXPECT_EQ(run.out, kDocumentMimeType) << file;
    }
    // The generic compound file stays what it was.
    ASSERT_TRUE(SaveCompoundFile(data.File("other"), root));
    EXPECT_NE(RunTool("xdg-mime", {"query", "filetype", QString::fromStdString(data.File("other"))}, data.Path(),
                      config.Path())
                  .out,
              kDocumentMimeType);

    // The answer comes from the MimeType line of the installed launcher; the configuration folder
    // is empty, so no user's choice overrides it.
    const ToolRun app = RunTool("xdg-mime", {"query", "default", kDocumentMimeType}, data.Path(), config.Path());
    EXPECT_EQ(app.out, "org.plenna.PlennaSys.desktop");
}

}  // namespace
