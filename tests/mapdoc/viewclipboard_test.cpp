// The map view's clipboard and drop target: objects copied in one window
// and pasted in another (and read by another program instance), the add
// permission of every pasted object, damaged clipboard data, pictures and
// files pasted or dropped as embedded items.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "mapdoc/drawdata.h"
#include "mapdoc/drawoleobj.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/drawtool.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprocntritem.h"
#include "mapdoc/tables/group.h"
#include "platform/base/numbers.h"
#include "platform/framework/commandids.h"
#include "platform/framework/oledataobject.h"
#include "platform/framework/oledroptarget.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// Both messages are kept in UTF-8. MessageTexts converts the recorded ones for the comparison.
const std::string kRefusal = "追加が許可されていないｸﾞﾙｰﾌﾟ属性を持つｶｽﾀﾑ情報をﾍﾟｰｽﾄしようとしました。\r\n"
                             "これらについては、ﾍﾟｰｽﾄされません。";
const std::string kDamaged = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀが壊れているため貼り付けられません。";

// Le16 and Le32 write numbers lowest byte first, as the archive does, for counts, tags and lengths
// put together by hand.
std::string Le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(uint16_t(v & 0xFFFF)) + Le16(uint16_t(v >> 16)); }

// Squares of 4 pixels in two colours, so a moved, scaled or damaged picture does not compare
// equal. The format has no alpha, which keeps the comparisons to the colours.
QImage Checkers(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(200, 30, 40) : qRgb(20, 90, 220));
    return image;
}

// The clipboard takes ownership of the data, so it has to come from new and must not be deleted
// here.
void PutOnClipboard(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

// Offers raw bytes in the program's own format, which lets a test paste damaged data or data
// written by another process.
void PutDrawData(const std::string& bytes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(DrawDataMimeType()), QByteArray(bytes.data(), qsizetype(bytes.size())));
    PutOnClipboard(data);
}

// Gives an empty string when the clipboard has no drawing data, so a test can tell an ordinary
// picture from copied objects.
std::string ClipboardDrawData()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromStdString(DrawDataMimeType())))
        return {};
    const QByteArray bytes = data->data(QString::fromStdString(DrawDataMimeType()));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Adds a second document with its own window to the one that ObjectViewTest provides. Icons and
// figures go into theCustomInfoList, which the documents share, while embedded pictures belong to
// the m_objects and m_items of one document. This is why the tests count both places after a
// paste.
class ClipboardTest : public ObjectViewTest {
protected:
    void SetUp() override
    {
        ObjectViewTest::SetUp();
        theGroupTable.SetDefaults();
        const std::string path = host.root.File("docs/b.rxf");
        {
            // The second document is made and saved by a temporary object, which is gone before
            // the host opens the file in a window.
            CPlennaProDoc made;
            ASSERT_TRUE(made.m_geoInfo.SetFile(host.root.File("pics/map.bmp")));
            made.m_geoInfo.m_strPath = host.root.File("pics/map.bmp");
            made.m_geoInfo.m_rectGeo = kGeo;
            ASSERT_TRUE(made.OnSaveDocument(path));
        }
        other = host.Open(path);
        ASSERT_NE(other, nullptr);
        otherView = Host::ViewOf(other);
        Host::SizeView(otherView, 200, 150);
        otherView->ClampCenter();
        QGuiApplication::clipboard()->clear();
        // The tests copy from the first window, so it is made the active one again after the
        // second was opened.
        host.frame->SetActiveView(view);
    }
    void TearDown() override
    {
        // Selections hold plain pointers, so they are emptied before the objects they point to are
        // removed.
        for (CPlennaProView* v : {static_cast<CPlennaProView*>(view), static_cast<CPlennaProView*>(otherView)})
            v->m_selection.RemoveAll();
        // The shared list, the group table, the current tool and the copied area are global and
        // would carry over into the next test.
        while (!theCustomInfoList.IsEmpty())
            static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
        theCustomInfoModified = false;
        theCopiedAreaRect.reset();
        theCurrentShape = kToolSelect;
        theGroupTable.SetDefaults();
        QGuiApplication::clipboard()->clear();
    }

    // Places an icon dx map units to the right of the area's left edge. Its bottom is top - 100
    // because map heights grow upwards. The name contains dx, so a copy can be matched with its
    // original. The object passes to the document's lists, and TearDown removes it.
    CIconObj* Icon(int dx, int group = 0)
    {
        auto* icon = new CIconObj(CRect{kArea.left + dx, kArea.top, kArea.left + dx + 100, kArea.top - 100});
        icon->m_group = group;
        icon->m_name = "icon" + std::to_string(dx);
        doc->AddObject(icon);
        return icon;
    }
    // The right and bottom edges stay those of the area, so a larger dx gives a narrower figure.
    CDrawRect* Figure(int dx, int group = 0)
    {
        auto* figure = new CDrawRect(CRect{kArea.left + dx, kArea.top, kArea.right, kArea.bottom});
        figure->m_group = group;
        doc->AddObject(figure);
        return figure;
    }
    // An embedded picture of the first document.
    CDrawOleObj* Picture(const QImage& image)
    {
        auto* obj = new CDrawOleObj(kArea);
        // Object and item refer to each other: the item is made for the document and the object,
        // and the object keeps the pointer. The picture is stored before the document gets the
        // object.
        obj->m_pClientItem = new CPlennaProCntrItem(doc, obj);
        EXPECT_TRUE(obj->m_pClientItem->CreateStaticFromImage(image));
        doc->AddObject(obj);
        return obj;
    }
    void SelectOnly(CPlennaProView* v, std::initializer_list<CDrawObj*> objects, int mode)
    {
        // The mode is set first and the selection filled afterwards, so nothing that the change of
        // mode does to the selection remains.
        v->SetEditMode(mode);
        v->m_selection.RemoveAll();
        for (CDrawObj* o : objects)
            v->m_selection.AddTail(o);
    }
    // Keeps the order of the selection, which tests use to match pasted objects with their
    // originals.
    static std::vector<CDrawObj*> Selection(CPlennaProView* v)
    {
        std::vector<CDrawObj*> out;
        for (POSITION pos = v->m_selection.GetHeadPosition(); pos;)
            out.push_back(static_cast<CDrawObj*>(v->m_selection.GetNext(pos)));
        return out;
    }
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> out;
        for (const auto& m : host.ui.messages)
            out.push_back(Cp932ToUtf8(m.text));
        return out;
    }

    CPlennaProDoc* other = nullptr;
    ProbeView* otherView = nullptr;
};

TEST_F(ClipboardTest, IconsCopiedInOneWindowArePastedAsCopiesIntoAnother)
{
    CIconObj* a = Icon(0);
    CIconObj* b = Icon(20000);
    SelectOnly(view, {a, b}, kEditInfo);
    theCopiedAreaRect = kArea;
    ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
    EXPECT_FALSE(theCopiedAreaRect) << "copying objects forgets the copied map area";
    EXPECT_FALSE(ClipboardDrawData().empty());

    // The target starts in figure mode so that the switch to information mode can be seen.
    otherView->SetEditMode(kEditFigure);
    host.frame->SetActiveView(otherView);
    ASSERT_TRUE(otherView->OnCommand(ID_EDIT_PASTE));
    // Two originals and two copies, since both windows show objects of the same list.
    EXPECT_EQ(theCustomInfoList.GetCount(), 4);
    EXPECT_EQ(otherView->m_nEditMode, kEditInfo);
    EXPECT_EQ(theCurrentShape, kToolIconSelect);
    const std::vector<CDrawObj*> pasted = Selection(otherView);
    ASSERT_EQ(pasted.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Copies are expected in the order of the originals, so index 0 belongs to a and index 1
        // to b.
        const CDrawObj* original = i == 0 ? a : b;
        EXPECT_NE(pasted[i], original);
        EXPECT_TRUE(theCustomInfoList.Find(pasted[i]));
        EXPECT_EQ(pasted[i]->GetKind(), kDrawIcon);
        EXPECT_EQ(pasted[i]->m_name, original->m_name);
        EXPECT_EQ(pasted[i]->m_centre, original->m_centre);
    }
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST_F(ClipboardTest, APasteSwitchesTheModeAndKeepsEveryPastedObjectSelected)
{
    // The mode after a paste follows from the kind of the pasted objects, not from the mode before
    // it.
    struct Case {
        const char* name;
        bool icons;
        int modeBefore;
        int modeAfter;
        int shapeAfter;
    } cases[] = {
        {"figures into information mode", false, kEditInfo, kEditFigure, kToolSelect},
        {"figures into normal mode", false, kEditNormal, kEditFigure, kToolSelect},
        {"icons into figure mode", true, kEditFigure, kEditInfo, kToolIconSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawObj* first = c.icons ? static_cast<CDrawObj*>(Icon(0)) : Figure(0);
        CDrawObj* second = c.icons ? static_cast<CDrawObj*>(Icon(5000)) : Figure(5000);
        SelectOnly(view, {first, second}, c.icons ? kEditInfo : kEditFigure);
        ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
        // The objects of earlier cases stay in the shared list until TearDown, so each case counts
        // from here.
        const int before = theCustomInfoList.GetCount();
        otherView->SetEditMode(c.modeBefore);
        otherView->OnCommand(ID_EDIT_PASTE);
        EXPECT_EQ(otherView->m_nEditMode, c.modeAfter);
        EXPECT_EQ(theCurrentShape, c.shapeAfter);
        // Both objects have to be selected after the paste has changed the mode, not just the last
        // one.
        EXPECT_EQ(otherView->m_selection.GetCount(), 2);
        EXPECT_EQ(theCustomInfoList.GetCount(), before + 2);
        for (CDrawObj* o : Selection(otherView))
            EXPECT_TRUE(theCustomInfoList.Find(o));
    }
}

TEST_F(ClipboardTest, EveryPastedObjectNeedsItsGroupsAddPermission)
{
    // AddGroup returns the entry, and objects carry the group number, which is one less: entry 2
    // is group 1. The group has all permissions except adding.
    const int closed = theGroupTable.AddGroup("closed", 1, CGroup::kAll & ~CGroup::kAdd) - 1;
    struct Case {
        const char* name;
        bool icons;
        bool closedFirst;
    } cases[] = {
        {"icons, the refused one first", true, true},
        {"icons, the refused one last", true, false},
        // Figures ask too, not only lists that start with an icon.
        {"figures", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ui.messages.clear();
        // The return type is spelled out because the two branches give pointers to different
        // classes.
        auto make = [&](int dx, int group) -> CDrawObj* { return c.icons ? static_cast<CDrawObj*>(Icon(dx, group)) : Figure(dx, group); };
        CDrawObj* refused = make(0, closed);
        CDrawObj* open1 = make(3000, 0);
        CDrawObj* open2 = make(6000, 0);
        // The objects are copied in the order of the selection, so this decides whether the
        // refused one is read first or last.
        if (c.closedFirst)
            SelectOnly(view, {refused, open1, open2}, c.icons ? kEditInfo : kEditFigure);
        else
            SelectOnly(view, {open1, open2, refused}, c.icons ? kEditInfo : kEditFigure);
        ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
        const int before = theCustomInfoList.GetCount();
        otherView->OnCommand(ID_EDIT_PASTE);
        // The refused object is left out and the two others are still pasted.
        EXPECT_EQ(theCustomInfoList.GetCount(), before + 2);
        ASSERT_EQ(otherView->m_selection.GetCount(), 2);
        for (CDrawObj* o : Selection(otherView))
            EXPECT_EQ(o->m_group, 0);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{kRefusal}) << "once";
    }
}

TEST_F(ClipboardTest, DamagedClipboardDataIsRefusedWithoutHarm)
{
    CIconObj* icon = Icon(0);
    CDrawOleObj* picture = Picture(Checkers(8, 6));
    CObjectList two;
    // The icon comes first, so the undamaged data at the end of the test checks a list that mixes
    // both places of storage.
    two.AddTail(icon);
    two.AddTail(picture);
    const std::string good = EncodeDrawData(two);
    CObjectList justPicture;
    justPicture.AddTail(picture);
    const std::string ole = EncodeDrawData(justPicture);
    // The single embedded object: count, the class record of CDrawOleObj
    // (17 bytes), the base record (37 bytes), the extent (8), then the item:
    // the class record of CPlennaProCntrItem (24 bytes), number, aspect, the
    // inline length and the storage.
    const size_t itemAt = 2 + 17 + 37 + 8;
    const size_t lengthAt = itemAt + 24 + 4 + 2;
    // Guards the offsets. If the layout changes, the test stops here instead of damaging other
    // bytes than it means to.
    ASSERT_EQ(ole.substr(itemAt, 24), std::string("\xff\xff\x00\x00\x12\x00", 6) + "CPlennaProCntrItem");
    // The length is near the top of the signed 32-bit range, far more than the bytes that follow.
    std::string hugeLength = ole;
    hugeLength.replace(lengthAt, 4, Le32(0x7FFFFFF0));
    // The storage starts right after the four length bytes. Its first 8 bytes are the signature of
    // a compound file, which is overwritten here.
    std::string notCompound = ole;
    notCompound.replace(lengthAt + 4, 8, "NOTACOMP");
    // A second embedded object whose item is the first one's (object index 4).
    const std::string secondObject = Le16(0x8001) + ole.substr(2 + 17, 37 + 8) + Le16(0x0004);
    const std::string sharedItem = Le16(2) + ole.substr(2) + secondObject;

    // A count of 0xFFFF means that the real count follows in 32 bits. The data cut inside the
    // count ends after two of those four bytes. Two cases use that form for large counts: one just
    // above kDrawDataMaxObjects, the other 50000 with the bytes of only two objects behind it.
    // Other cases have sound lengths but a class, null or reference that a paste does not take.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 7)},
        {"cut inside the count", std::string("\xff\xff\x02\x00", 4)},
        {"unregistered class", Le16(1) + Le16(0xFFFF) + Le16(0) + Le16(6) + "CBogus"},
        {"registered class of the wrong kind", Le16(1) + Le16(0xFFFF) + Le16(0) + Le16(7) + "GeoInfo" + std::string(40, '\0')},
        {"the item class in an object's place", Le16(1) + ole.substr(itemAt)},
        {"more objects than a paste takes", Le16(0xFFFF) + Le32(kDrawDataMaxObjects + 1) + good.substr(2)},
        {"count beyond the bytes", Le16(0xFFFF) + Le32(50000) + good.substr(2)},
        {"a null object", Le16(1) + Le16(0)},
        {"a reference back to the first object", Le16(2) + ole.substr(2) + Le16(0x0002)},
        {"an item shown by two objects", sharedItem},
        {"item length beyond the bytes", hugeLength},
        {"item storage not a compound file", notCompound},
    };
    // The originals are counted here too: the icon is in the shared list, and the picture belongs
    // to the first document, not to this one.
    const int listBefore = theCustomInfoList.GetCount();
    const int ownBefore = other->m_objects.GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ui.messages.clear();
        PutDrawData(c.bytes);
        // The mode is set again in each case so that all of them start from the same state.
        otherView->SetEditMode(kEditFigure);
        otherView->OnCommand(ID_EDIT_PASTE);
        EXPECT_EQ(theCustomInfoList.GetCount(), listBefore);
        EXPECT_EQ(other->m_objects.GetCount(), ownBefore);
        EXPECT_EQ(other->m_items.GetCount(), 0) << "no item left behind";
        EXPECT_TRUE(otherView->m_selection.IsEmpty());
        // One message a case, whatever the kind of damage.
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{kDamaged});
    }
    // The same objects undamaged are taken.
    PutDrawData(good);
    host.ui.messages.clear();
    otherView->OnCommand(ID_EDIT_PASTE);
    // The icon goes into the shared list and the picture into the second document, so each count
    // grows by one.
    EXPECT_EQ(theCustomInfoList.GetCount(), listBefore + 1);
    EXPECT_EQ(other->m_objects.GetCount(), ownBefore + 1);
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST_F(ClipboardTest, AnEmbeddedPictureTravelsWithItsStorageAndStaysTheDocumentsOwn)
{
    CDrawOleObj* picture = Picture(Checkers(16, 12));
    SelectOnly(view, {picture}, kEditFigure);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
    // Other programs get the picture itself.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered && offered->hasImage());
    // The offered image may have another pixel format, so it is converted before the comparison.
    EXPECT_EQ(qvariant_cast<QImage>(offered->imageData()).convertToFormat(QImage::Format_RGB32), Checkers(16, 12));

    // Information mode is the other mode, so the switch to figure mode further down is caused by
    // the paste.
    otherView->SetEditMode(kEditInfo);
    ASSERT_TRUE(otherView->OnCommand(ID_EDIT_PASTE));
    ASSERT_EQ(other->m_objects.GetCount(), 1);
    auto* pasted = dynamic_cast<CDrawOleObj*>(static_cast<CDrawObj*>(other->m_objects.GetHead()));
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, picture);
    EXPECT_EQ(pasted->GetKind(), kDrawOle);
    EXPECT_EQ(pasted->m_pDocument, other);
    EXPECT_EQ(pasted->m_position, picture->m_position);
    EXPECT_EQ(pasted->m_extent, picture->m_extent);
    ASSERT_NE(pasted->m_pClientItem, nullptr);
    EXPECT_EQ(pasted->m_pClientItem->GetType(), OT_STATIC);
    EXPECT_TRUE(other->m_items.Find(pasted->m_pClientItem));
    // The streams are compared by content. The copy has a storage of its own, and its picture
    // bytes have to be the same.
    EXPECT_EQ(*pasted->m_pClientItem->GetStorage().Stream("Picture"),
              *picture->m_pClientItem->GetStorage().Stream("Picture"));
    EXPECT_EQ(pasted->m_pClientItem->GetStorage().GetClassId(), PictureItemClassId());
    EXPECT_EQ(otherView->m_nEditMode, kEditFigure);
    // An embedded object changes the document itself, so the document's own modified mark is set.
    EXPECT_TRUE(other->IsOwnModified());
    EXPECT_FALSE(theCustomInfoList.Find(pasted));

    // Cut in the first window: copied, then gone with its item.
    SelectOnly(view, {picture}, kEditFigure);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_CUT));
    // The object is gone after the cut, so from here on only the lists are looked at and no longer
    // the pointer.
    EXPECT_TRUE(doc->m_objects.IsEmpty());
    EXPECT_TRUE(doc->m_items.IsEmpty());
    // The copied data does not depend on the removed object and is still on the clipboard.
    EXPECT_FALSE(ClipboardDrawData().empty());
}

TEST_F(ClipboardTest, CopyInNormalModeIsTheMapAreasAndLeavesObjectsAlone)
{
    CDrawRect* figure = Figure(0);
    SelectOnly(view, {figure}, kEditFigure);
    view->SetEditMode(kEditNormal);
    // The figure is selected again after the change of mode, so there is an object that a copy
    // could wrongly take.
    view->m_selection.AddTail(figure);
    // Known bytes go on the clipboard first. If the copy did nothing, they would still be there
    // when the data is checked below.
    PutDrawData("kept");
    EXPECT_FALSE(view->OnCommand(ID_EDIT_COPY)) << "disabled without a measuring range";
    // A measuring range is what enables copying in normal mode, and it gives the area to copy.
    view->SetMeasureObject(new CDrawRect(kArea, kShapeMeasure));
    theCopiedAreaRect.reset();
    view->OnCommand(ID_EDIT_COPY);
    // The selected figure is not copied: the map area's picture is.
    EXPECT_EQ(ClipboardDrawData(), "");
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_TRUE(theCopiedAreaRect.has_value());
    view->SetMeasureObject(nullptr);
}

TEST_F(ClipboardTest, APictureIsPlacedOnTheMapAreaCopiedLastOrAtTheDefaultBox)
{
    // Pastes a picture of 24 x 12 pixels, checks what holds for both placements and returns the
    // new object. The document has to be empty beforehand, since the object is found as the only
    // one.
    auto pasteImage = [&] {
        auto* data = new QMimeData;
        data->setImageData(Checkers(24, 12));
        PutOnClipboard(data);
        // The mark is cleared first so that IsOwnModified tells of the paste.
        other->SetModified(false);
        otherView->SetEditMode(kEditInfo);
        EXPECT_TRUE(otherView->OnCommand(ID_EDIT_PASTE));
        EXPECT_EQ(other->m_objects.GetCount(), 1);
        auto* obj = static_cast<CDrawOleObj*>(static_cast<CDrawObj*>(other->m_objects.GetHead()));
        EXPECT_TRUE(other->IsOwnModified());
        EXPECT_EQ(otherView->m_nEditMode, kEditFigure);
        EXPECT_EQ(Selection(otherView), std::vector<CDrawObj*>{obj});
        EXPECT_EQ(obj->m_pClientItem->GetType(), OT_STATIC);
        // The extent is in hundredths of a millimetre at 96 pixels an inch: a width of 24 pixels
        // gives 24 * 2540 / 96 = 635.
        EXPECT_EQ(obj->m_extent, (CSize{MulDiv(24, 2540, 96), MulDiv(12, 2540, 96)}));
        return obj;
    };
    theCopiedAreaRect = kArea;
    CDrawOleObj* placed = pasteImage();
    // Top and bottom exchanged: the smaller latitude is the object's top.
    EXPECT_EQ(placed->m_position, (CRect{kArea.left, kArea.bottom, kArea.right, kArea.top}));
    // The first picture is taken out of the document and then released, so the second paste starts
    // with an empty document again.
    other->RemoveObject(placed);
    placed->Remove();

    theCopiedAreaRect.reset();
    CDrawOleObj* boxed = pasteImage();
    // Without a copied area the size comes from the extent: 635 * 72 / 254 = 180 map units of
    // width, from the left edge of this box.
    const CRect box = otherView->GetDefaultObjectRect();
    // From the box's top-left corner by the extent in points as map units.
    EXPECT_EQ(boxed->m_position, (CRect{box.left, box.top, box.left + MulDiv(MulDiv(24, 2540, 96), 72, 254),
                                        box.top + MulDiv(MulDiv(12, 2540, 96), 72, 254)}));
    EXPECT_TRUE(other->m_items.Find(boxed->m_pClientItem));
}

TEST_F(ClipboardTest, AnotherProgramInstanceReadsWhatOneCopied)
{
    CIconObj* icon = Icon(0);
    CDrawRect* figure = Figure(0);
    CDrawOleObj* picture = Picture(Checkers(8, 8));
    SelectOnly(view, {icon}, kEditInfo);
    // The figure and the picture are added to an icon selection, so one copy holds all three
    // classes.
    view->m_selection.AddTail(figure);
    view->m_selection.AddTail(picture);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
    const std::string bytes = ClipboardDrawData();
    ASSERT_FALSE(bytes.empty());
    const std::string in = host.root.File("clip.bin");
    const std::string out = host.root.File("again.bin");
    ASSERT_TRUE(WriteFileAtomic(in, bytes));

    QProcess peer;
    // The peer's error output goes to the test's own, so its reasons for a failure show up in the
    // log. Only its standard output is compared.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The peer reads the first file, prints one line for each object and writes the objects to the
    // second file.
    peer.start(PLENNA_DRAWDATA_PEER, {QString::fromStdString(in), QString::fromStdString(out)});
    // The limit of 60 seconds keeps a hanging peer from stopping the whole run.
    ASSERT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0);
    const std::string said = peer.readAllStandardOutput().toStdString();
    const std::string* png = picture->m_pClientItem->GetStorage().Stream("Picture");
    // The peer prints a checksum of the picture stream, so the text comparison also covers the
    // picture's bytes.
    const std::string md5 =
        QCryptographicHash::hash(QByteArray(png->data(), qsizetype(png->size())), QCryptographicHash::Md5).toHex().toStdString();
    auto at = [](const CRect& r) {
        return " at " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom);
    };
    // The lines come in the order of the selection: icon, figure, picture. A position is printed
    // as left, top, right, bottom.
    EXPECT_EQ(said, "CIconObj kind 1" + at(icon->m_position) + "\nCDrawRect kind 0" + at(figure->m_position) +
                        "\nCDrawOleObj kind 3" + at(picture->m_position) + " item type 3 Picture:" + md5 + "\n");
    // What it writes again is what this instance makes of the same bytes.
    std::string again;
    ASSERT_TRUE(ReadWholeFile(out, &again));
    CObjectList here;
    // The bytes are decoded without a document here. The objects then belong to nothing but this
    // list, so the loop below has to release them.
    ASSERT_TRUE(DecodeDrawData(bytes, nullptr, &here));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two long binary strings.
    EXPECT_TRUE(again == EncodeDrawData(here));
    while (!here.IsEmpty())
        static_cast<CDrawObj*>(here.RemoveHead())->Remove();

    // And what it wrote pastes here.
    PutDrawData(again);
    otherView->OnCommand(ID_EDIT_PASTE);
    // Of the three pasted objects only the picture belongs to the document, and all three are
    // selected.
    EXPECT_EQ(other->m_objects.GetCount(), 1);
    EXPECT_EQ(otherView->m_selection.GetCount(), 3);
}

TEST_F(ClipboardTest, InsertObjectEmbedsOrLinksAChosenFile)
{
    const std::string file = host.root.File("notes/site.txt");
    fs::create_directories(fs::path(file).parent_path());
    ASSERT_TRUE(WriteFileAtomic(file, "site"));
    const std::string failed = "ｵﾌﾞｼﾞｪｸﾄの作成に失敗しました。ｼｽﾃﾑ ﾚｼﾞｽﾄﾘにｵﾌﾞｼﾞｪｸﾄが登録されているか確認してください。";
    struct Case {
        const char* name;
        // No value stands for a file dialog that was cancelled.
        std::optional<std::string> chosen;
        int answer;  // embed (no), link (yes) or cancel
        int type;    // of the new item, -1 for none
        bool failure;
    } cases[] = {
        {"embedded", file, IDNO, OT_EMBEDDED, false},
        {"linked", file, IDYES, OT_LINK, false},
        {"cancelled in the question", file, IDCANCEL, -1, false},
        {"cancelled in the file dialog", std::nullopt, IDNO, -1, false},
        {"a folder", host.root.File("notes"), IDNO, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ui.messages.clear();
        host.ui.AnswerFileDialog(c.chosen);
        // The question about linking comes only after a file was chosen. An answer queued without
        // a question would be left over for the next case.
        if (c.chosen)
            host.ui.AnswerMessageBox(c.answer);
        const int before = doc->m_objects.GetCount();
        ASSERT_TRUE(view->OnCommand(ID_OLE_INSERT_NEW));
        if (c.type < 0) {
            EXPECT_EQ(doc->m_objects.GetCount(), before);
        } else {
            ASSERT_EQ(doc->m_objects.GetCount(), before + 1);
            auto* obj = static_cast<CDrawOleObj*>(static_cast<CDrawObj*>(doc->m_objects.GetTail()));
            EXPECT_EQ(obj->m_pClientItem->GetType(), c.type);
            const CRect box = view->GetDefaultObjectRect();
            EXPECT_EQ(obj->m_position.left, box.left);
            // The box of a file is 127 pixels wide: 127 * 2540 / 96 gives 3360 in whole numbers,
            // and 3360 * 72 / 254 gives 952 map units.
            EXPECT_EQ(obj->m_position.right, box.left + MulDiv(127 * 2540 / 96, 72, 254)) << "sized by its extent";
        }
        // The failure message has to be the last one shown for the folder and must be absent in
        // the other cases, including the cancelled ones.
        EXPECT_EQ(!host.ui.messages.empty() && Cp932ToUtf8(host.ui.messages.back().text) == failed, c.failure);
        // Objects and items stay in step, so a cancelled or failed insert leaves no item behind
        // without an object.
        EXPECT_EQ(doc->m_items.GetCount(), doc->m_objects.GetCount());
    }
}

// Drags as the window system delivers them, with the data of a drag.
class DropTest : public ClipboardTest {
protected:
    // Sends one drag event to the view's widget and returns the action the view reports to the
    // source. A type other than DragEnter and DragMove is sent as a drop. By default the source
    // allows copying, moving and linking.
    Qt::DropAction Move(QEvent::Type type, CPoint at, Qt::KeyboardModifiers mods, bool* accepted,
                        Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
    {
        const QPointF p(at.x, at.y);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(p.toPoint(), possible, &mime, Qt::LeftButton, mods);
            QApplication::sendEvent(view->Widget(), &e);
            *accepted = e.isAccepted();
            return e.dropAction();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(p.toPoint(), possible, &mime, Qt::LeftButton, mods);
            QApplication::sendEvent(view->Widget(), &e);
            *accepted = e.isAccepted();
            return e.dropAction();
        }
        QDropEvent e(p, possible, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(view->Widget(), &e);
        *accepted = e.isAccepted();
        return e.dropAction();
    }
    // The events hold only a pointer to this data, so it is a member and lasts for the whole drag.
    QMimeData mime;
};

TEST_F(DropTest, AFileDraggedOverTheMapShowsItsBoxAndDropsAsAnEmbeddedCopy)
{
    const std::string file = host.root.File("notes/plan.txt");
    fs::create_directories(fs::path(file).parent_path());
    ASSERT_TRUE(WriteFileAtomic(file, "the plan\n"));
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    bool accepted = false;

    // The view's own effect is a move; the source is told a copy, which is all a drop does.
    EXPECT_EQ(Move(QEvent::DragEnter, {40, 30}, Qt::NoModifier, &accepted), Qt::CopyAction);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(view->m_bDragDataAcceptable);
    // A file has no picture to take a size from, so the box has a standard size of 127 x 95
    // pixels.
    EXPECT_EQ(view->m_dragSize, (CSize{127, 95}));
    EXPECT_EQ(view->m_dragPoint, (CPoint{40, 30}));
    EXPECT_TRUE(view->m_overlay.IsShown("drop"));
    // Painted with the box at (40, 30), for the comparison with the box at (60, 50) further down.
    QImage shown = Host::FreshPaint(view);
    EXPECT_EQ(view->m_prevDropEffect, DROPEFFECT_MOVE);

    // Effect is what the view keeps for itself, and action is what the source is told. They differ
    // for a plain drag, where the view notes a move and reports a copy.
    struct Step {
        const char* name;
        Qt::KeyboardModifiers mods;
        unsigned effect;
        Qt::DropAction action;
        bool accepted;
        bool feedback;
    } steps[] = {
        {"Ctrl copies", Qt::ControlModifier, DROPEFFECT_COPY, Qt::CopyAction, true, true},
        {"Ctrl and Shift drop nothing", Qt::ControlModifier | Qt::ShiftModifier, DROPEFFECT_NONE, Qt::IgnoreAction,
         false, false},
        {"plain moves", Qt::NoModifier, DROPEFFECT_MOVE, Qt::CopyAction, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Move(QEvent::DragMove, {60, 50}, s.mods, &accepted), s.action);
        EXPECT_EQ(accepted, s.accepted);
        EXPECT_EQ(view->m_prevDropEffect, s.effect);
        // The box is hidden while nothing would be dropped and comes back with the next step.
        EXPECT_EQ(view->m_overlay.IsShown("drop"), s.feedback);
    }
    // The feedback is what every paint draws last: a focus rectangle at the point.
    const QImage withBox = Host::FreshPaint(view);
    EXPECT_NE(withBox, shown);

    QDragLeaveEvent leave;
    QApplication::sendEvent(view->Widget(), &leave);
    EXPECT_FALSE(view->m_overlay.IsShown("drop"));
    EXPECT_EQ(view->m_prevDropEffect, DROPEFFECT_NONE);

    // The leave event ended the first drag, so the drop needs a new enter before it.
    Move(QEvent::DragEnter, {60, 50}, Qt::NoModifier, &accepted);
    EXPECT_EQ(Move(QEvent::Drop, {60, 50}, Qt::NoModifier, &accepted), Qt::CopyAction)
        << "only a copy was embedded: the source must not delete its file";
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(view->m_overlay.IsShown("drop"));
    EXPECT_TRUE(fs::exists(file));
    ASSERT_EQ(doc->m_objects.GetCount(), 1);
    auto* obj = static_cast<CDrawOleObj*>(static_cast<CDrawObj*>(doc->m_objects.GetHead()));
    ASSERT_NE(obj->m_pClientItem, nullptr);
    EXPECT_EQ(obj->m_pClientItem->GetType(), OT_EMBEDDED);
    EXPECT_EQ(obj->m_pClientItem->GetFileName(), "plan.txt");
    EXPECT_EQ(*obj->m_pClientItem->GetStorage().Stream("FileData"), "the plan\n");
    // The object's top left corner lies at the map position of the drop point.
    const CPoint at = view->ClientToMap({60, 50});
    EXPECT_EQ(obj->m_position.left, at.x);
    EXPECT_EQ(obj->m_position.top, at.y);
    EXPECT_EQ(Selection(view), std::vector<CDrawObj*>{obj});
    EXPECT_TRUE(doc->IsOwnModified());
}

TEST_F(DropTest, DataNoItemCanBeMadeOfAndMapDocumentsAreLeftToTheFrame)
{
    const std::string map = host.root.File("docs/other.RXF");
    // The file has the extension of a map document, in capitals, and begins like one.
    ASSERT_TRUE(WriteFileAtomic(map, std::string("RXFMODE2\r\n\x1a", 11)));
    struct Case {
        const char* name;
        // A function fills the data, because the shared mime object is emptied before each case.
        std::function<void()> fill;
    } cases[] = {
        {"text", [&] { mime.setText("just words"); }},
        {"a map document", [&] { mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(map))}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mime.clear();
        c.fill();
        // Starting from true shows that the events really clear the flag.
        bool accepted = true;
        Move(QEvent::DragEnter, {40, 30}, Qt::NoModifier, &accepted);
        EXPECT_FALSE(accepted) << "goes on to the frame";
        EXPECT_FALSE(view->m_bDragDataAcceptable);
        // Ctrl asks for a copy, which would be granted for suitable data, so the refusal depends
        // on the data and not on the keys.
        Move(QEvent::DragMove, {41, 30}, Qt::ControlModifier, &accepted);
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(view->m_overlay.IsShown("drop"));
        EXPECT_TRUE(doc->m_objects.IsEmpty());
    }
}

TEST_F(DropTest, APictureOfASourceThatOnlyCopiesIsTakenAsACopy)
{
    mime.setImageData(Checkers(10, 10));
    bool accepted = false;
    // The source allows only copying. The view's plain drag is a move for itself but is reported
    // as a copy, so both sides agree.
    EXPECT_EQ(Move(QEvent::DragEnter, {40, 30}, Qt::NoModifier, &accepted, Qt::CopyAction), Qt::CopyAction);
    // The box of a picture has the picture's own size in pixels.
    EXPECT_EQ(view->m_dragSize, (CSize{10, 10}));
    EXPECT_EQ(Move(QEvent::Drop, {40, 30}, Qt::NoModifier, &accepted, Qt::CopyAction), Qt::CopyAction);
    ASSERT_EQ(doc->m_objects.GetCount(), 1);
    // A dropped picture becomes a static item, as a pasted one does, whereas a dropped file is
    // embedded.
    EXPECT_EQ(static_cast<CDrawOleObj*>(static_cast<CDrawObj*>(doc->m_objects.GetHead()))->m_pClientItem->GetType(),
              OT_STATIC);
}

}  // namespace
