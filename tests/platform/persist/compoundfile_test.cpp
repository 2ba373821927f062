/*
 * Checks compound files against an independent Python helper in both directions: the helper dumps
 * what SaveCompoundFile wrote, and the loader reads a file the helper made. The helper's file is
 * also the base for damage tests, which overwrite chosen fields or single bytes and expect a
 * refusal or a clean load. Storage trees are built and compared in memory, and their naming rules
 * are tested without any file.
 */
#include "platform/persist/compoundfile.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <QProcess>
#include <QStringList>

#include "platform/base/files.h"
#include "platform/persist/compoundfilecheck.h"
#include "tests/support/tempfolder.h"

namespace {

// Runs the olefile helper; its standard output, or "" when it failed.
std::string OleTool(const char* mode, const std::string& path)
{
    // The helper lies beside this file.
    std::string script = __FILE__;
    // The path recorded at compile time must still lead to the source folder when the test runs.
    script = script.substr(0, script.rfind('/') + 1) + "olefile_tool.py";
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("/usr/bin/python3", {QString::fromStdString(script), mode, QString::fromStdString(path)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // ADD_FAILURE marks the test as failed but doesn't stop it, so the caller goes on with an
        // empty string.
        ADD_FAILURE() << "olefile helper: " << process.errorString().toStdString() << " exit " << process.exitCode();
        return "";
    }
    return process.readAllStandardOutput().toStdString();
}

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7) & 0xFF);
    return bytes;
}

// Sixteen different bytes make a wrong byte order visible. In GUID text the first three fields are
// little-endian and the rest keep their order, so 00 01 02 03 04 05 prints as 03020100-0504.
Storage::ClassId Ascending(uint8_t first)
{
    Storage::ClassId id;
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(first + i);
    return id;
}

Storage SampleDocument()
{
    Storage root;
    root.SetClassId(Ascending(0x00));
    // The explicit length 16 is needed because the data begins with a zero byte; without it the
    // string would end there and be empty.
    EXPECT_TRUE(root.WriteStream("Contents", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16)));
    EXPECT_TRUE(root.WriteStream("Empty", ""));
    Storage* item = root.CreateSubStorage("Embedding 1");
    EXPECT_NE(item, nullptr);
    item->SetClassId(Ascending(0x10));
    // At 5000 bytes this stream is above the format's usual 4096-byte limit for the mini stream,
    // so it covers ordinary sectors while the short streams cover mini sectors.
    EXPECT_TRUE(item->WriteStream("Data", Pattern(5000)));
    EXPECT_TRUE(item->CreateSubStorage("Inner")->WriteStream("Note", "abc"));
    return root;
}

TEST(CompoundFileTest, WrittenByUsReadByOlefile)
{
    TempFolder folder;
    const std::string path = folder.File("doc.rxf");
    // Saving must replace a file that already exists, so one is put there first.
    ASSERT_TRUE(WriteFileAtomic(path, "old contents"));
    std::string error;
    ASSERT_TRUE(SaveCompoundFile(path, SampleDocument(), &error)) << error;

    // MD5 of the 5000-byte pattern (i * 7) & 0xFF; class ids as GUID texts.
    EXPECT_EQ(OleTool("dump", path),
              "root 03020100-0504-0706-0809-0A0B0C0D0E0F\n"
              "storage Embedding 1 13121110-1514-1716-1819-1A1B1C1D1E1F\n"
              "storage Embedding 1/Inner -\n"
              "stream Contents 16 000102030405060708090a0b0c0d0e0f\n"
              "stream Embedding 1/Data 5000 md5:a639f24b2f2ecd1457eec6a7af942894\n"
              "stream Embedding 1/Inner/Note 3 616263\n"
              "stream Empty 0 \n");

    Storage loaded;
    ASSERT_TRUE(LoadCompoundFile(path, &loaded, &error)) << error;
    EXPECT_EQ(loaded.GetClassId(), Ascending(0x00));
    ASSERT_NE(loaded.Stream("Contents"), nullptr);
    EXPECT_EQ(loaded.Stream("Contents")->size(), 16u);
    ASSERT_NE(loaded.Stream("Empty"), nullptr);
    EXPECT_EQ(*loaded.Stream("Empty"), "");
    const Storage* item = loaded.SubStorage("EMBEDDING 1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetClassId(), Ascending(0x10));
    EXPECT_EQ(*item->Stream("data"), Pattern(5000));
    EXPECT_EQ(*item->SubStorage("Inner")->Stream("Note"), "abc");
}

// Past 109 FAT sectors (about 7 MB) the FAT is found through DIFAT sectors.
TEST(CompoundFileTest, LargeStreamRoundTrips)
{
    Storage root;
    // A 512-byte FAT sector holds 128 entries and so covers 64 KiB. The 9 MiB stream needs 18432
    // sectors and therefore at least 144 FAT sectors, more than the 109 the header can list.
    const std::string big = Pattern(9 << 20);
    ASSERT_TRUE(root.WriteStream("Big", big));
    std::string bytes;
    std::string error;
    ASSERT_TRUE(SaveCompoundFileBytes(root, &bytes, &error)) << error;
    ASSERT_GT(bytes.size(), big.size());
    uint32_t difatSectors = static_cast<uint8_t>(bytes[0x48]) | static_cast<uint8_t>(bytes[0x49]) << 8;
    EXPECT_GT(difatSectors, 0u);
    Storage loaded;
    ASSERT_TRUE(LoadCompoundFileBytes(bytes, &loaded, &error)) << error;
    ASSERT_NE(loaded.Stream("Big"), nullptr);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 9 MiB.
    EXPECT_TRUE(*loaded.Stream("Big") == big);
}

// The file the helper lays out by hand: sector 0 FAT at 512, directory at
// 1024 (entries Root, Contents, Embedding 1, Data), mini FAT at 1536, mini
// stream at 2048, "Embedding 1/Data" in sectors 4-13 (3072 to 8191).
class HandMadeFileTest : public ::testing::Test {
protected:
    // The size check guards the fixed offsets used by the tests: 7680 is the 512-byte header plus
    // 14 sectors of 512. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        const std::string path = folder_.File("hand.ole");
        OleTool("make", path);
        ASSERT_TRUE(ReadWholeFile(path, &bytes_));
        ASSERT_EQ(bytes_.size(), 7680u);
    }

    static void Put32(std::string& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    TempFolder folder_;
    std::string bytes_;
};

// Data's ten sectors hold 5120 bytes for a 5000-byte stream, so the last 120 bytes of the file are
// spare. Cutting 100 still loads; the damage test cuts 200, which takes 80 bytes of the stream and
// must be refused.
TEST_F(HandMadeFileTest, WrittenByAnotherToolReadByUs)
{
    Storage root;
    std::string error;
    ASSERT_TRUE(LoadCompoundFileBytes(bytes_, &root, &error)) << error;
    EXPECT_EQ(root.StreamNames(), std::vector<std::string>{"Contents"});
    EXPECT_EQ(root.StorageNames(), std::vector<std::string>{"Embedding 1"});
    std::string contents;
    for (int i = 0; i < 100; ++i)
        contents.push_back(static_cast<char>(i));
    EXPECT_EQ(*root.Stream("Contents"), contents);
    EXPECT_EQ(root.SubStorage("Embedding 1")->GetClassId(), Ascending(0x10));
    EXPECT_EQ(*root.SubStorage("Embedding 1")->Stream("Data"), Pattern(5000));

    // The last sector may end early as long as the stream's bytes are there.
    EXPECT_TRUE(LoadCompoundFileBytes(bytes_.substr(0, 7680 - 100), &root, &error)) << error;
}

TEST_F(HandMadeFileTest, DamagedFilesAreRefused)
{
    struct Case {
        const char* name;
        // FAT entry n lies at 512 + n * 4 and directory entry n at 1024 + n * 128. So 512 + 13 * 4
        // set to 4 links Data's last sector back to its first, and 1024 + 384 + 0x78 is the size
        // field of entry 3, Data, where 6000 exceeds the 5120 bytes of its chain.
        size_t offset;  // SIZE_MAX: cut the file to value bytes
        uint32_t value;
    } cases[] = {
        {"bad signature", 0, 0},
        {"truncated header", SIZE_MAX, 300},
        {"FAT sector out of range", 0x4C, 99},
        {"directory sector out of range", 0x30, 77},
        {"more FAT sectors than the DIFAT names", 0x2C, 110},
        {"sector loop", 512 + 13 * 4, 4},
        {"sector out of range", 512 + 6 * 4, 0x1000},
        {"sectors shared by two chains", 512 + 3 * 4, 5},
        {"directory chain loops", 512 + 1 * 4, 1},
        {"truncated file", SIZE_MAX, 512 * 11},
        {"truncated last sector", SIZE_MAX, 7680 - 200},
        {"directory loop", 1024 + 128 + 0x48, 1},
        {"directory link out of range", 1024 + 256 + 0x4C, 50},
        {"directory link to the root", 1024 + 256 + 0x4C, 0},
        {"mini chain loop", 1536 + 4, 0},
        {"mini sector out of range", 1024 + 128 + 0x74, 40},
        {"size beyond its chain", 1024 + 384 + 0x78, 6000},
        {"mini stream size beyond its chain", 1024 + 0x78, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes_;
        if (c.offset == SIZE_MAX)
            damaged.resize(c.value);
        else
            Put32(damaged, c.offset, c.value);
        Storage root;
        ASSERT_TRUE(root.WriteStream("Keep", "x"));
        std::string error;
        EXPECT_FALSE(LoadCompoundFileBytes(damaged, &root, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(root.Stream("Keep"), nullptr);  // a refused load changes nothing
    }
}

// Every byte of the header, FAT, directory and mini FAT set to a few values:
// each file either loads or is refused, and nothing reads out of bounds.
TEST_F(HandMadeFileTest, ByteDamageNeverCrashes)
{
    // Thousands of damaged loads could flood the log, so both the libgsf domain and the default
    // handler are silenced. Both are put back after the loop, or later tests would lose their
    // messages.
    GLogFunc quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
    guint handler = g_log_set_handler("libgsf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), quiet, nullptr);
    GLogFunc oldDefault = g_log_set_default_handler(quiet, nullptr);
    int loaded = 0;
    for (size_t at = 0; at < 2048; ++at) {
        for (int value : {0x00, 0x01, 0x7F, 0xFF}) {
            std::string damaged = bytes_;
            damaged[at] = static_cast<char>(value);
            Storage root;
            loaded += LoadCompoundFileBytes(damaged, &root) ? 1 : 0;
        }
    }
    g_log_set_default_handler(oldDefault, nullptr);
    g_log_remove_handler("libgsf", handler);
    EXPECT_GT(loaded, 0);
}

TEST(StorageTest, NamesAndKinds)
{
    Storage root;
    EXPECT_TRUE(root.WriteStream("Contents", "a"));
    // Names match regardless of case: this replaces the contents but keeps the first spelling.
    EXPECT_TRUE(root.WriteStream("CONTENTS", "b"));  // the same stream
    EXPECT_EQ(root.StreamNames(), std::vector<std::string>{"Contents"});
    EXPECT_EQ(*root.Stream("contents"), "b");
    EXPECT_EQ(root.CreateSubStorage("contents"), nullptr);  // a stream has the name
    ASSERT_NE(root.CreateSubStorage("Embedding 1"), nullptr);
    EXPECT_FALSE(root.WriteStream("embedding 1", "x"));
    // The last name has 32 characters, one over the limit. The limit counts characters, not UTF-8
    // bytes, as the Japanese name below shows.
    for (const char* bad : {"", "a/b", "a\\b", "a:b", "a!b", "12345678901234567890123456789012"})
        EXPECT_FALSE(root.WriteStream(bad, "x")) << bad;
    EXPECT_TRUE(root.WriteStream("1234567890123456789012345678901", "x"));
    EXPECT_TRUE(root.WriteStream("地図地図地図地図地図地図地図地図地図地図地図地図地図地図地図地", "x"));  // 31 characters

    // A copy must be deep: removing the storage from root may not affect it.
    Storage copy = root;
    EXPECT_TRUE(root.Remove("EMBEDDING 1"));
    EXPECT_NE(copy.SubStorage("Embedding 1"), nullptr);
    EXPECT_FALSE(root.Remove("Embedding 1"));
}

}  // namespace
