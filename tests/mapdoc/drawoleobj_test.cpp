// Embedded items in a map document: pictures, embedded and linked files and
// the storages of items of other programs, saved, reopened and saved again;
// how each is drawn and opened.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <filesystem>
#include <sys/stat.h>

#include "mapdoc/drawoleobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprocntritem.h"
#include "platform/base/numbers.h"
#include "platform/persist/compoundfile.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// libgsf's own tool on a file: "list" or "cat" of one member.
std::string Gsf(const QStringList& args)
{
    // The tool's error output goes straight to the test log, so the returned text holds standard
    // output alone.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("/usr/bin/gsf", args);
    // A tool that cannot start, takes longer than 60 seconds or exits with an error gives an empty
    // string, which the callers' comparisons then report as a failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "";
    return process.readAllStandardOutput().toStdString();
}

// The dump's lines about one storage and what it holds.
std::string DumpOf(const std::string& dump, const std::string& storage)
{
    std::string out;
    size_t at = 0;
    // Walks the dump line by line and keeps a line when it starts with the storage's own entry or
    // with a stream path below it. Nested entries such as "Embedding 3/Inner/Note" are kept as
    // well, because they share the prefix.
    while (at < dump.size()) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        if (line.rfind("storage " + storage, 0) == 0 || line.rfind("stream " + storage + "/", 0) == 0)
            out += line + "\n";
        // A last line without a newline gives npos. Jumping to the end of the dump stops the loop
        // there, whereas npos + 1 would wrap to 0 and start again.
        at = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

// Even columns are yellow and odd ones green, so a scaled copy can be recognised by either of the
// two colours.
QImage Stripes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x % 2 ? qRgb(0, 160, 0) : qRgb(250, 250, 0));
    return image;
}

// A storage no kind of ours knows, as another program's item leaves it.
Storage Foreign()
{
    Storage s;
    Storage::ClassId id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(0xA0 + i);
    s.SetClassId(id);
    // The name is split into two literals because "\x01C" would be read as one hex escape. The
    // header needs its explicit length of 8, since it contains zero bytes at which a plain literal
    // would end.
    s.WriteStream("\x01" "CompObj", std::string("\x01\x00\xfe\xff\x03\x0a\x00\x00", 8) + "Sheet");
    std::string contents;
    // 7000 bytes lie above the 4096 byte limit under which compound files keep a stream in the
    // mini stream, while "Note" with 3 bytes lies below it. Both ways of storing are thus covered.
    for (int i = 0; i < 7000; ++i)
        contents += char((i * 13) & 0xFF);
    s.WriteStream("CONTENTS", contents);
    s.CreateSubStorage("Inner")->WriteStream("Note", "abc");
    return s;
}

bool SameStorage(const Storage& a, const Storage& b)
{
    // The name lists are compared before any content, so each stream and storage named by a is
    // known to be in b as well when the loops below dereference the lookups. Nested storages are
    // compared by recursion.
    if (a.GetClassId() != b.GetClassId() || a.StreamNames() != b.StreamNames() || a.StorageNames() != b.StorageNames())
        return false;
    for (const std::string& n : a.StreamNames())
        if (*a.Stream(n) != *b.Stream(n))
            return false;
    for (const std::string& n : a.StorageNames())
        if (!SameStorage(*a.SubStorage(n), *b.SubStorage(n)))
            return false;
    return true;
}

class EmbeddedItems : public ObjectViewTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the lines below already use its document, host
        // and view.
        ObjectViewTest::SetUp();
        path = doc->GetPathName();
        host.frame->SetActiveView(view);
    }
    // Puts an object with its item into the document. The item is tied to the object first and
    // then filled by make; the extent is read after that, because it comes from the filled item.
    // Items get their numbers in the order of these calls, which the tests rely on for names such
    // as "Embedding 2".
    CDrawOleObj* Add(const CRect& at, const std::function<bool(CPlennaProCntrItem&)>& make)
    {
        auto* obj = new CDrawOleObj(at);
        obj->m_pClientItem = new CPlennaProCntrItem(doc, obj);
        // EXPECT is used since ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(make(*obj->m_pClientItem));
        obj->m_pClientItem->GetExtent(&obj->m_extent);
        doc->AddObject(obj);
        return obj;
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // The file lies below the test host's own root. Its full path is returned, to be embedded,
        // linked or compared with what was opened.
        const std::string file = host.root.File("files/" + name);
        fs::create_directories(fs::path(file).parent_path());
        EXPECT_TRUE(WriteFileAtomic(file, bytes));
        return file;
    }
    CDrawOleObj* Own(CPlennaProDoc* d, int index) const
    {
        // The index counts from 0. The list entry is first cast to the base class and then
        // checked, so an object of another kind gives null instead of a wrong pointer.
        return dynamic_cast<CDrawOleObj*>(static_cast<CDrawObj*>(d->m_objects.GetAt(d->m_objects.FindIndex(index))));
    }
    // Client rectangles of the three objects: left, middle and right thirds.
    CRect Third(int i) const
    {
        // Index 0 to 2 gives the columns from left to right. Each ends 2000 map units before the
        // next begins, so neighbouring objects do not touch and a pixel belongs to one object.
        const int w = (kArea.right - kArea.left) / 3;
        return CRect{kArea.left + i * w, kArea.top, kArea.left + (i + 1) * w - 2000, kArea.bottom};
    }
    // Taken at set-up, because the tests close the document and then need its file name to load,
    // rewrite or reopen it.
    std::string path;
};

TEST_F(EmbeddedItems, APictureAFileAndAForeignItemAreSavedReopenedAndSavedBackUnchanged)
{
    Add(Third(0), [](CPlennaProCntrItem& item) { return item.CreateStaticFromImage(Stripes(12, 8)); });
    const std::string notes = Write("notes.txt", "first line\r\nsecond\r\n");
    Add(Third(1), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(notes, false); });
    Add(Third(2), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(notes, false); });
    ASSERT_TRUE(doc->DoFileSave());
    // The document is closed and the calls this posted are run before its file is rewritten. From
    // here on the test works with the path and no longer uses doc.
    doc->OnCloseDocument();
    RunPostedCalls();

    // The third item's storage becomes one another program wrote.
    Storage root;
    ASSERT_TRUE(LoadCompoundFile(path, &root));
    EXPECT_EQ(root.StorageNames(), (std::vector<std::string>{"Embedding 1", "Embedding 2", "Embedding 3"}));
    // The old storage is removed first, so that none of the embedded file's streams remain beside
    // the foreign ones.
    ASSERT_TRUE(root.Remove("Embedding 3"));
    *root.CreateSubStorage("Embedding 3") = Foreign();
    ASSERT_TRUE(SaveCompoundFile(path, root));
    // Taken before the program has opened the rewritten file, as the reference for the copy saved
    // further down.
    const std::string foreignBefore = DumpOf(OleDump(path), "Embedding 3");
    // Guards the later comparison: two empty dumps would also be equal, so the reference must be
    // seen to hold the 7000 byte stream.
    ASSERT_NE(foreignBefore.find("stream Embedding 3/CONTENTS 7000 md5:"), std::string::npos) << foreignBefore;

    CPlennaProDoc* again = host.Open(path);
    ASSERT_NE(again, nullptr) << "a document holding items opens";
    ASSERT_EQ(again->m_objects.GetCount(), 3);
    // Items are kept in a list of their own beside the objects, and both have to be filled on
    // loading.
    EXPECT_EQ(again->m_items.GetCount(), 3);
    // The expected types follow the order of adding. The third was added as an embedded file, but
    // its replaced storage now makes it an unknown item, which must not keep the document from
    // opening.
    const int types[] = {OT_STATIC, OT_EMBEDDED, OT_UNKNOWN};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CDrawOleObj* obj = Own(again, i);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->GetKind(), kDrawOle) << "still the document's own";
        EXPECT_EQ(obj->m_group, 0);
        EXPECT_TRUE(obj->m_name.empty());
        EXPECT_EQ(obj->m_position, Third(i));
        EXPECT_EQ(obj->m_pDocument, again);
        ASSERT_NE(obj->m_pClientItem, nullptr);
        // The link runs both ways: the object points to its item and the item back to the object
        // it was loaded for.
        EXPECT_EQ(obj->m_pClientItem->m_pDrawObj, obj);
        EXPECT_EQ(obj->m_pClientItem->GetType(), types[i]);
    }
    // The extent is in hundredths of a millimetre, 2540 to the inch, at 96 pixels per inch. 12
    // pixels are 12 * 2540 / 96 = 317.5 before rounding.
    EXPECT_EQ(Own(again, 0)->m_extent, (CSize{MulDiv(12, 2540, 96), MulDiv(8, 2540, 96)}));
    EXPECT_EQ(Own(again, 1)->m_pClientItem->GetFileName(), "notes.txt");
    EXPECT_TRUE(SameStorage(Own(again, 2)->m_pClientItem->GetStorage(), Foreign()));
    EXPECT_FALSE(again->IsOwnModified());

    // Drawn: the picture, the file's white box, the foreign item's red hatched placeholder.
    ProbeView* v = Host::ViewOf(again);
    // A fixed view size makes the pixel positions below repeatable.
    Host::SizeView(v, 200, 150);
    v->ClampCenter();
    const QImage image = Host::FreshPaint(v);
    // Mapping to client pixels can swap a rectangle's edges, so they are put in order before
    // pixels are taken relative to them.
    auto inside = [&](int i) {
        const CRect r = v->MapToClientRect(Third(i));
        return CRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom)};
    };
    const CRect pic = inside(0);
    // The mask drops the alpha byte. Which stripe falls on the centre depends on the scaling, so
    // both colours are accepted.
    const QRgb centre = image.pixel((pic.left + pic.right) / 2, (pic.top + pic.bottom) / 2) & 0xFFFFFF;
    EXPECT_TRUE(centre == 0x00A000u || centre == 0xFAFA00u) << std::hex << centre;
    const CRect box = inside(1);
    EXPECT_EQ(image.pixel(box.right - 4, box.bottom - 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(box.left, box.top + 10) & 0xFFFFFF, 0u) << "the solid frame of an embedded item";
    const CRect placeholder = inside(2);
    // A hatch leaves gaps, so red pixels are counted over the inside, 4 pixels away from the
    // edges, instead of testing a single point.
    int red = 0;
    for (int x = placeholder.left + 4; x < placeholder.right - 4; ++x)
        for (int y = placeholder.top + 4; y < placeholder.bottom - 4; ++y)
            red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
    EXPECT_GT(red, 10);
    EXPECT_EQ(Own(again, 2)->m_drawFailed, 1);
    // The first paint has set m_drawFailed, and the second must not look different because of it.
    EXPECT_EQ(Host::FreshPaint(v), image) << "every later paint shows the same";

    // Saved again: the foreign storage as it was, byte for byte, read by the independent reader.
    const std::string copy = host.root.File("docs/copy.rxf");
    ASSERT_TRUE(again->OnSaveDocument(copy));
    const std::string dump = OleDump(copy);
    EXPECT_EQ(DumpOf(dump, "Embedding 3"), foreignBefore);
    EXPECT_NE(dump.find("stream Embedding 1/Picture "), std::string::npos) << dump;
    // "first line" and "second" are 10 and 6 bytes, with two line ends of 2 bytes each: 20. The
    // space after the number keeps 200 or 201 from matching.
    EXPECT_NE(dump.find("stream Embedding 2/FileData 20 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("stream Contents "), std::string::npos);
    const QString copyName = QString::fromStdString(copy);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 7000 binary bytes.
    EXPECT_TRUE(Gsf({"cat", copyName, "Embedding 3/CONTENTS"}) == *Foreign().Stream("CONTENTS")) << "libgsf reads it too";
    EXPECT_NE(Gsf({"list", copyName}).find("Embedding 3/Inner/Note"), std::string::npos);
    Storage saved;
    ASSERT_TRUE(LoadCompoundFile(copy, &saved));
    EXPECT_TRUE(SameStorage(*saved.SubStorage("Embedding 3"), Foreign()));

    // A removed object takes its storage along.
    CDrawOleObj* file = Own(again, 1);
    // Taking the object out of the document and disposing of it are two steps. The pointer is not
    // used after the second, and the item count is checked once both are done.
    again->RemoveObject(file);
    file->Remove();
    EXPECT_EQ(again->m_items.GetCount(), 2);
    ASSERT_TRUE(again->OnSaveDocument(copy));
    ASSERT_TRUE(LoadCompoundFile(copy, &saved));
    // The remaining items keep their numbers, so a gap stays where "Embedding 2" was.
    EXPECT_EQ(saved.StorageNames(), (std::vector<std::string>{"Embedding 1", "Embedding 3"}));
}

TEST_F(EmbeddedItems, ADocumentWhoseItemStorageIsMissingOrSharedDoesNotOpen)
{
    const std::string notes = Write("notes.txt", "n");
    CDrawOleObj* a = Add(Third(0), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(notes, false); });
    Add(Third(1), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(notes, false); });
    // Overwriting the first item's number, 1 until now, makes both objects refer to one storage
    // while "Embedding 1" has no owner. Saving still succeeds; it is the opening that refuses.
    a->m_pClientItem->m_dwItemNumber = 2;  // both name "Embedding 2"
    ASSERT_TRUE(doc->DoFileSave());
    doc->OnCloseDocument();
    RunPostedCalls();
    EXPECT_EQ(host.Open(path), nullptr);
    // The refused document must not stay behind in the application's list.
    EXPECT_TRUE(host.app.Documents().empty());
}

TEST_F(EmbeddedItems, EmbeddedFilesOpenFromAPrivateCopyAndNeverRun)
{
    // The cases show that content counts as well as the name: "tool.txt" has a harmless ending but
    // starts with "#!", and is refused.
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"a text", "report.txt", "text", true},
        {"a script", "tool.txt", "#!/bin/sh\necho run\n", false},
        {"a desktop entry", "viewer.desktop", "[Desktop Entry]\nExec=xterm\n", false},
        {"a Windows program", "setup.exe", "MZ", false},
    };
    // Copies a program left when it was killed; its process is gone.
    std::string pidMax;
    // Process numbers on Linux stay below pid_max, so a directory named with pid_max + 1 cannot
    // belong to a running process.
    ASSERT_TRUE(ReadWholeFile("/proc/sys/kernel/pid_max", &pidMax));
    const fs::path stale = fs::temp_directory_path() / ("plenna-items-" + std::to_string(std::stol(pidMax) + 1) + "-left");
    fs::create_directories(stale / "1");
    ASSERT_TRUE(WriteFileAtomic((stale / "1" / "old.txt").string(), "old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one host, so what the previous case recorded is cleared before the
        // counts are checked.
        host.ui.desktopOpens.clear();
        host.ui.messages.clear();
        const std::string original = Write(c.file, c.bytes);
        CDrawOleObj* obj = Add(Third(0), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(original, false); });
        obj->OnOpen(view);
        if (c.opens) {
            ASSERT_EQ(host.ui.desktopOpens.size(), 1u);
            EXPECT_TRUE(host.ui.messages.empty());
            const std::string opened = host.ui.desktopOpens[0].target;
            EXPECT_NE(opened, original) << "a copy, not the dropped file";
            EXPECT_EQ(fs::path(opened).filename(), c.file);
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(opened, &bytes));
            EXPECT_EQ(bytes, c.bytes);
            struct stat st {};
            // Both the directory holding the copy and the one above it must be open to their owner
            // alone.
            ASSERT_EQ(stat(fs::path(opened).parent_path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            ASSERT_EQ(stat(fs::path(opened).parent_path().parent_path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            ASSERT_EQ(stat(opened.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0111, 0u) << "never executable";
            // The first case already opens a file, so the stale directory must be gone by the time
            // its copy has been handed over.
            EXPECT_FALSE(fs::exists(stale)) << "what a killed program left is gone";
        } else {
            EXPECT_TRUE(host.ui.desktopOpens.empty());
            ASSERT_EQ(host.ui.messages.size(), 1u);
            // The mask separates the icon from the button bits that share the message type.
            EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
            // Messages are recorded in code page 932 and converted for the comparison. The last
            // line names the refused file.
            EXPECT_EQ(Cp932ToUtf8(host.ui.messages[0].text),
                      "埋め込まれたﾌｧｲﾙはﾌﾟﾛｸﾞﾗﾑとして実行されるため開けません。\n" + c.file);
        }
    }
}

TEST_F(EmbeddedItems, APictureOpensNothingAndALinkOpensItsFileUnlessItWouldRun)
{
    CDrawOleObj* picture = Add(Third(0), [](CPlennaProCntrItem& item) { return item.CreateStaticFromImage(Stripes(4, 4)); });
    picture->OnOpen(view);
    EXPECT_TRUE(host.ui.desktopOpens.empty());
    EXPECT_TRUE(host.ui.messages.empty());

    const std::string target = Write("plan.txt", "plan");
    CDrawOleObj* link = Add(Third(1), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(target, true); });
    EXPECT_EQ(link->m_pClientItem->GetType(), OT_LINK);
    // A link keeps the path and no file contents, so this is its one stream.
    EXPECT_EQ(link->m_pClientItem->GetStorage().StreamNames(), std::vector<std::string>{"LinkPath"});
    link->OnOpen(view);
    ASSERT_EQ(host.ui.desktopOpens.size(), 1u);
    // Unlike an embedded file, a link opens the original path and not a copy.
    EXPECT_EQ(host.ui.desktopOpens[0].target, target);

    const std::string tool = Write("tool.sh", "#!/bin/sh\n");
    CDrawOleObj* runs = Add(Third(2), [&](CPlennaProCntrItem& item) { return item.CreateFromFile(tool, true); });
    runs->OnOpen(view);
    // The records are not cleared here: the one opening is still that of "plan.txt", and the one
    // message comes from the refused script.
    EXPECT_EQ(host.ui.desktopOpens.size(), 1u);
    EXPECT_EQ(host.ui.messages.size(), 1u);

    // A linked item is framed with a dotted line, an embedded one with a
    // solid line; printouts have no frame.
    const CRect r = view->MapToClientRect(Third(1));
    const int top = std::min(r.top, r.bottom), left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const QImage shown = Host::FreshPaint(view);
    // Black pixels are counted along the top edge: none would mean no frame, and all of them a
    // solid one.
    int black = 0;
    for (int x = left; x < right; ++x)
        black += (shown.pixel(x, top) & 0xFFFFFF) == 0;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, right - left) << "dotted";
    QImage printed(200, 150, QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        // The same link is drawn with the printing flag set, onto white. The inner block ends the
        // device context before the pixels are read.
        CDC dc(printed);
        dc.SetPrinting(true);
        link->Draw(&dc, view, false);
        dc.Flush();
    }
    for (int x = left; x < right; ++x)
        EXPECT_EQ(printed.pixel(x, top) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(EmbeddedPicture, IsDrawnUprightAndStretchedToItsRectangle)
{
    // The top row is three red pixels and a green one, the bottom row is blue. A picture drawn
    // upside down or mirrored would therefore put the wrong colour at the tested points.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    for (int x = 0; x < 4; ++x)
        picture.setPixel(x, 1, qRgb(0, 0, 200));
    picture.setPixel(3, 0, qRgb(0, 200, 0));
    // This item has neither document nor object, which is enough for creating and drawing a
    // picture.
    CPlennaProCntrItem item;
    ASSERT_TRUE(item.CreateStaticFromImage(picture));
    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        CDC dc(target);
        ASSERT_TRUE(item.Draw(&dc, CRect{0, 0, 40, 20}));
        dc.Flush();
    }
    // 4 x 2 pixels onto 40 x 20 makes each one a 10 x 10 block, and the probes lie at block
    // centres or well inside: (35, 5) falls into source pixel (3, 0), and (20, 15) into (2, 1).
    EXPECT_EQ(target.pixel(5, 5), qRgb(200, 0, 0));
    EXPECT_EQ(target.pixel(35, 5), qRgb(0, 200, 0)) << "the top right pixel stays top right";
    EXPECT_EQ(target.pixel(20, 15), qRgb(0, 0, 200));
}

TEST_F(EmbeddedItems, ACloneCopiesTheItemAndEachGoesWithItsOwn)
{
    CDrawOleObj* picture = Add(Third(0), [](CPlennaProCntrItem& item) { return item.CreateStaticFromImage(Stripes(6, 6)); });
    // Clone adds the copy to the document itself, which is why both counts below are 2 without
    // another call.
    auto* copy = dynamic_cast<CDrawOleObj*>(picture->Clone(doc));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(doc->m_objects.GetCount(), 2);
    EXPECT_EQ(doc->m_items.GetCount(), 2);
    ASSERT_NE(copy->m_pClientItem, picture->m_pClientItem);
    EXPECT_EQ(copy->m_pClientItem->m_pDrawObj, copy);
    // The number names the storage on saving, so two items with the same one would end up in a
    // single storage.
    EXPECT_NE(copy->m_pClientItem->m_dwItemNumber, picture->m_pClientItem->m_dwItemNumber);
    EXPECT_EQ(*copy->m_pClientItem->GetStorage().Stream("Picture"), *picture->m_pClientItem->GetStorage().Stream("Picture"));
    EXPECT_EQ(copy->m_position, picture->m_position);

    doc->RemoveObject(picture);
    picture->Remove();
    EXPECT_EQ(doc->m_items.GetCount(), 1);
    // Removing the original must leave the clone's item in the list, not merely some item.
    EXPECT_EQ(static_cast<CPlennaProCntrItem*>(doc->m_items.GetHead()), copy->m_pClientItem);

    // An object without an item has nothing to copy: no half-made clone.
    CDrawOleObj bare(Third(1));
    // The counts below stay at 1: the failed clone has registered neither an object nor an item.
    EXPECT_EQ(bare.Clone(doc), nullptr);
    EXPECT_EQ(doc->m_objects.GetCount(), 1);
    EXPECT_EQ(doc->m_items.GetCount(), 1);
}

}  // namespace
