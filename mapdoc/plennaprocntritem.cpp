/*
 * Makes, stores, draws and opens the embedded items of a map document. What an item contains sits
 * in m_storage: the Create functions and Serialize build a storage completely and hand it to
 * SetStorage, and GetType works out the kind from its class id and streams whenever it is asked.
 * Picture decodes on first use and keeps the result for drawing, measuring and copying. Item,
 * drawing object and document point at each other, so SetDocument, Delete and the destructor must
 * keep those links in step. An embedded file is opened through a temporary copy in a folder that
 * belongs to this process.
 */
#include "mapdoc/plennaprocntritem.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "mapdoc/drawoleobj.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/gdidib.h"
#include "platform/draw/pen.h"
#include "platform/framework/oledataobject.h"
#include "platform/persist/compoundfile.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "platform/ui/uiservices.h"

IMPLEMENT_SERIAL(CPlennaProCntrItem, CObject, 0)

namespace {

// These names are written into saved documents and GetType looks for them; after a rename, items
// already saved would come back as OT_UNKNOWN.
constexpr char kPictureStream[] = "Picture";
constexpr char kFileNameStream[] = "FileName";
constexpr char kFileDataStream[] = "FileData";
constexpr char kLinkPathStream[] = "LinkPath";
// The box of a file or link: the default object box at 96 dpi, in HIMETRIC.
constexpr CSize kFileExtent{127 * 2540 / 96, 95 * 2540 / 96};
constexpr int kPictureMaxSide = 16384;
// 67,108,864 pixels: 16384 by 4096 just passes, while 16384 by 4097 is refused although both sides
// are within kPictureMaxSide.
constexpr int64_t kPictureMaxPixels = 64ll << 20;
// GetFileName gives an empty string for a longer stored name or path.
constexpr size_t kNameMaxBytes = 1024;

// The three kinds share fifteen bytes and differ in the last. The ids are saved with the items, so
// a changed byte turns existing items into unknown ones.
Storage::ClassId MakeClassId(uint8_t last)
{
    return {0x50, 0x4c, 0x45, 0x4e, 0x4e, 0x41, 0x11, 0xd1, 0x8a, 0x60, 0x00, 0x00, 0x50, 0x6c, 0x6e, last};
}

// The last component of a stored name, either separator; empty when it is
// no usable file name.
std::string SafeFileName(const std::string& stored)
{
    const std::string native = StoredToNativePath(stored);
    const size_t slash = native.rfind('/');
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // A path ending in a separator has an empty last component and is refused. A zero byte would
    // cut the name short once it is passed on as a C string, and 255 bytes is the usual limit of a
    // file system for one name.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos || name.size() > 255)
        return {};
    return name;
}

constexpr char kCopiesPrefix[] = "plenna-items-";

// The folders of copies that programs which ended without tidying up left
// ("plenna-items-<pid>-XXXXXX" of a process that no longer runs).
void RemoveStaleCopies(const std::filesystem::path& temp)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        // is_directory follows symbolic links, so links are ruled out separately.
        if (name.rfind(kCopiesPrefix, 0) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec))
            continue;
        char* end = nullptr;
        // The number starts after the 13 characters of the prefix: "plenna-items-4312-a8Kd2Q"
        // gives 4312 and leaves end at the '-'. lstat looks at the entry itself, and a folder of
        // another user is left alone.
        const long pid = std::strtol(name.c_str() + sizeof kCopiesPrefix - 1, &end, 10);
        struct stat st {};
        if (pid <= 0 || *end != '-' || lstat(entry.path().c_str(), &st) != 0 || st.st_uid != getuid())
            continue;
        // Signal 0 only asks whether the process exists. Success means it still runs, and an error
        // other than ESRCH, such as EPERM, does not prove that it ended. This also spares the
        // folder of the running program itself.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
    }
}

// A folder of this process's own (mode 0700) for the copies of embedded
// files the desktop opens; removed when the program ends, or by the next
// program when this one could not.
class PrivateCopies {
public:
    ~PrivateCopies()
    {
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }
    // A new empty sub-folder (0700); empty on failure.
    std::string NewFolder()
    {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec)
            return {};
        RemoveStaleCopies(temp);
        // The process folder is made once, at the first request. folder_ is set only after mkdtemp
        // succeeded, so a failed attempt is tried again at the next call.
        if (folder_.empty()) {
            std::string pattern =
                (temp / (kCopiesPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
            if (!mkdtemp(pattern.data()))
                return {};
            folder_ = pattern;
        }
        // Each call gets its own number, so two embedded files of the same name, or one file
        // opened twice, never share a path and a copy still open elsewhere is not overwritten.
        const std::string sub = folder_ + "/" + std::to_string(++count_);
        if (!std::filesystem::create_directory(sub, ec))
            return {};
        std::filesystem::permissions(sub, std::filesystem::perms::owner_all, ec);
        return ec ? std::string() : sub;
    }

private:
    std::string folder_;
    int count_ = 0;
};

// Built at the first use, so a program that opens no embedded file makes no folder; the destructor
// runs at a normal program end.
PrivateCopies& Copies()
{
    static PrivateCopies copies;
    return copies;
}

// Takes the size from the picture's header, before any pixels are decoded, so an oversized picture
// costs no memory. False also for bytes that are no readable picture; *size is overwritten in
// either case.
bool ReadPictureHeader(const QByteArray& bytes, QSize* size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    *size = reader.size();
    return size->isValid() && size->width() <= kPictureMaxSide && size->height() <= kPictureMaxSide &&
           int64_t{size->width()} * size->height() <= kPictureMaxPixels;
}

// A span scaled by num / den as MulDiv does; a span beyond 32 bits (a
// position read from a file) stays as it is.
int64_t ScaledSpan(int64_t span, int num, int den)
{
    if (span < INT32_MIN || span > INT32_MAX)
        return span;
    // MulDiv rounds to the nearest number and reports overflow or a zero divisor as -1, for which
    // the old span is kept. A span of 300 with num 5080 and den 2540 becomes 600.
    const int scaled = MulDiv(static_cast<int>(span), num, den);
    return scaled == -1 ? span : scaled;
}

// Adds in 64 bits and stops at the ends of the int range, so a far-out position cannot wrap round
// to the other side of the map.
int Offset(int base, int64_t delta)
{
    return static_cast<int>(std::clamp<int64_t>(base + delta, INT32_MIN, INT32_MAX));
}

// A file whose size cannot be found counts as too large, so the caller gives up before reading it.
bool FileTooLarge(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec || size > kItemMaxBytes;
}

}  // namespace

const Storage::ClassId& PictureItemClassId()
{
    static const Storage::ClassId id = MakeClassId(0x01);
    return id;
}

const Storage::ClassId& FileItemClassId()
{
    static const Storage::ClassId id = MakeClassId(0x02);
    return id;
}

const Storage::ClassId& LinkItemClassId()
{
    static const Storage::ClassId id = MakeClassId(0x03);
    return id;
}

// Sets only this side of the link: drawObj's m_pClientItem is not touched here.
CPlennaProCntrItem::CPlennaProCntrItem(CPlennaProDoc* doc, CDrawOleObj* drawObj) : m_pDrawObj(drawObj)
{
    if (doc)
        SetDocument(doc);
}

CPlennaProCntrItem::~CPlennaProCntrItem()
{
    // The drawing object may have been given another item meanwhile; its pointer is cleared only
    // while it still names this one.
    if (m_pDrawObj && m_pDrawObj->m_pClientItem == this)
        m_pDrawObj->m_pClientItem = nullptr;
    m_pDrawObj = nullptr;
    // Find gives null when the document took the item out of its list before deleting it, as
    // DeleteOwnObjects does.
    if (m_pDocument)
        if (POSITION pos = m_pDocument->m_items.Find(this))
            m_pDocument->m_items.RemoveAt(pos);
}

void CPlennaProCntrItem::SetDocument(CPlennaProDoc* doc)
{
    if (m_pDocument == doc)
        return;
    if (m_pDocument)
        if (POSITION pos = m_pDocument->m_items.Find(this))
            m_pDocument->m_items.RemoveAt(pos);
    m_pDocument = doc;
    if (!doc)
        return;
    // The number is settled before the item joins the list, because IsItemNumberFree would
    // otherwise find the item itself and call its own number taken. A number read from a file is
    // kept when it is free; 0 stands for none yet.
    if (m_dwItemNumber == 0 || !doc->IsItemNumberFree(m_dwItemNumber))
        m_dwItemNumber = doc->NewItemNumber();
    doc->m_items.AddTail(this);
}

std::string CPlennaProCntrItem::StorageName() const { return "Embedding " + std::to_string(m_dwItemNumber); }

void CPlennaProCntrItem::Serialize(CArchive& ar)
{
    auto* doc = dynamic_cast<CPlennaProDoc*>(ar.m_pDocument);
    if (ar.IsStoring()) {
        // Flat, the item is new to wherever it goes: its number here means nothing there.
        ar << (ar.m_bForceFlat ? uint32_t{0} : m_dwItemNumber) << m_nDrawAspect;
        if (ar.m_bForceFlat) {
            std::string bytes;
            if (!SaveCompoundFileBytes(m_storage, &bytes))
                throw CArchiveException(CArchiveException::generic);
            // The length comes first so that the reader knows where the compound file ends and the
            // archive goes on.
            ar << static_cast<uint32_t>(bytes.size());
            ar.Write(bytes.data(), bytes.size());
        } else if (doc && doc->m_pItemRoot) {
            if (Storage* target = doc->m_pItemRoot->CreateSubStorage(StorageName()))
                *target = m_storage;
        }
        return;
    }
    uint32_t number = 0;
    uint16_t aspect = 0;
    ar >> number >> aspect;
    Storage storage;
    if (ar.m_bForceFlat) {
        uint32_t length = 0;
        ar >> length;
        // Checked before ReadBytes, so a damaged length cannot ask for a huge buffer.
        if (length > kItemMaxBytes)
            throw CArchiveException(CArchiveException::generic);
        const std::string bytes = ar.ReadBytes(length);
        if (!LoadCompoundFileBytes(bytes, &storage))
            throw CArchiveException(CArchiveException::generic);
    } else {
        // Each storage belongs to one item: taken out of the root as it is read.
        const std::string name = "Embedding " + std::to_string(number);
        const Storage* found = doc && doc->m_pItemRoot ? doc->m_pItemRoot->SubStorage(name) : nullptr;
        if (!found)
            throw CArchiveException(CArchiveException::generic);
        // Copied before Remove, which ends the life of what found points to. Removing it also
        // frees the number: while "Embedding 3" is still in the root, SetDocument would see 3 as
        // taken and renumber the item. A second item naming the same storage finds nothing and
        // fails.
        storage = *found;
        doc->m_pItemRoot->Remove(name);
    }
    // The members change only from here on, so an archive that fails above leaves the item as it
    // was.
    m_dwItemNumber = number;
    m_nDrawAspect = aspect;
    SetStorage(std::move(storage));
    if (doc)
        SetDocument(doc);
}

// Every change of the contents goes through here, since the decoded picture belongs to the old
// storage and must be dropped with it.
void CPlennaProCntrItem::SetStorage(Storage storage)
{
    m_storage = std::move(storage);
    m_picture = QImage();
    m_pictureRead = false;
}

// Class id and streams must both fit. A storage with the picture id but no "Picture" stream is
// OT_UNKNOWN, so callers may rely on the streams of the kind they are told.
int CPlennaProCntrItem::GetType() const
{
    const Storage::ClassId& id = m_storage.GetClassId();
    if (id == PictureItemClassId() && m_storage.Stream(kPictureStream))
        return OT_STATIC;
    if (id == FileItemClassId() && m_storage.Stream(kFileNameStream) && m_storage.Stream(kFileDataStream))
        return OT_EMBEDDED;
    if (id == LinkItemClassId() && m_storage.Stream(kLinkPathStream))
        return OT_LINK;
    return OT_UNKNOWN;
}

const QImage& CPlennaProCntrItem::Picture() const
{
    if (!m_pictureRead) {
        // Set before decoding, so a broken or oversized picture is tried once and stays null
        // instead of being decoded again at each repaint.
        m_pictureRead = true;
        const std::string* bytes = m_storage.Stream(kPictureStream);
        QSize size;
        if (bytes) {
            const QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
            // RGB32 has four bytes a pixel and so no padding at row ends, which is the layout Draw
            // describes in its bitmap header.
            if (ReadPictureHeader(data, &size))
                m_picture = QImage::fromData(data).convertToFormat(QImage::Format_RGB32);
        }
    }
    return m_picture;
}

std::string CPlennaProCntrItem::GetFileName() const
{
    const std::string* name = m_storage.Stream(GetType() == OT_LINK ? kLinkPathStream : kFileNameStream);
    return name && name->size() <= kNameMaxBytes ? *name : std::string();
}

// Pixels count as 96 to the inch, and an inch is 2540 HIMETRIC: a picture 192 pixels wide is 5080.
// Files and links have the fixed box of 3360 by 2513.
bool CPlennaProCntrItem::GetExtent(CSize* extent) const
{
    switch (GetType()) {
    case OT_STATIC: {
        const QImage& picture = Picture();
        if (picture.isNull())
            return false;
        *extent = CSize{MulDiv(picture.width(), 2540, 96), MulDiv(picture.height(), 2540, 96)};
        return true;
    }
    case OT_EMBEDDED:
    case OT_LINK: *extent = kFileExtent; return true;
    default: return false;
    }
}

bool CPlennaProCntrItem::CanCreateFromData(const COleDataObject& data)
{
    return !data.GetLocalFiles().empty() || data.HasImage();
}

bool CPlennaProCntrItem::CreateFromData(const COleDataObject& data)
{
    const std::vector<std::string> files = data.GetLocalFiles();
    // Files go before a picture, and only the first is used. When it cannot be taken the call
    // fails; the picture is not tried instead.
    if (!files.empty())
        return CreateFromFile(files.front(), false);
    return CreateStaticFromData(data);
}

bool CPlennaProCntrItem::GetDataExtent(const COleDataObject& data, CSize* extent)
{
    QSize size;
    const std::vector<std::string> files = data.GetLocalFiles();
    if (!files.empty()) {
        QImageReader reader(QString::fromStdString(files.front()));
        size = reader.size();
        // A file that is no readable picture will be embedded as a file, hence the file box.
        if (!size.isValid()) {
            *extent = kFileExtent;
            return true;
        }
    } else if (data.HasImage()) {
        size = data.GetImage().size();
    }
    if (!size.isValid() || size.isEmpty())
        return false;
    *extent = CSize{MulDiv(size.width(), 2540, 96), MulDiv(size.height(), 2540, 96)};
    return true;
}

bool CPlennaProCntrItem::CreateStaticFromData(const COleDataObject& data)
{
    return data.HasImage() && CreateStaticFromImage(data.GetImage());
}

bool CPlennaProCntrItem::CreateStaticFromImage(const QImage& image)
{
    // The same limits as in ReadPictureHeader, so that a picture stored here can be decoded again
    // by Picture.
    if (image.isNull() || image.width() > kPictureMaxSide || image.height() > kPictureMaxSide ||
        int64_t{image.width()} * image.height() > kPictureMaxPixels)
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || static_cast<size_t>(png.size()) > kItemMaxBytes)
        return false;
    Storage storage;
    storage.SetClassId(PictureItemClassId());
    storage.WriteStream(kPictureStream, std::string(png.constData(), static_cast<size_t>(png.size())));
    SetStorage(std::move(storage));
    return true;
}

bool CPlennaProCntrItem::CreateFromFile(const std::string& path, bool link)
{
    const std::string name = SafeFileName(NativeToStoredPath(path));
    // The name is checked for links too, though a link stores the whole path: Draw later shows its
    // last component.
    if (name.empty() || !std::filesystem::is_regular_file(path))
        return false;
    Storage storage;
    if (link) {
        storage.SetClassId(LinkItemClassId());
        storage.WriteStream(kLinkPathStream, Utf8ToCp932(path));
        SetStorage(std::move(storage));
        return true;
    }
    std::string bytes;
    // The size is asked first to avoid reading a huge file, and checked again on the bytes because
    // the file can grow in between.
    if (FileTooLarge(path) || !ReadWholeFile(path, &bytes) || bytes.size() > kItemMaxBytes)
        return false;
    QSize size;
    // fromRawData does not copy, so bytes must stay in place until the header is read; it is moved
    // into the storage only afterwards. The picture keeps its original bytes without being encoded
    // again, and one beyond the limits is embedded as an ordinary file.
    if (ReadPictureHeader(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), &size)) {
        storage.SetClassId(PictureItemClassId());
        storage.WriteStream(kPictureStream, std::move(bytes));
    } else {
        storage.SetClassId(FileItemClassId());
        storage.WriteStream(kFileNameStream, Utf8ToCp932(name));
        storage.WriteStream(kFileDataStream, std::move(bytes));
    }
    SetStorage(std::move(storage));
    return true;
}

// Copies contents and aspect only. Number, document and drawing object stay this item's own, and
// the picture is decoded afresh when needed.
bool CPlennaProCntrItem::CreateCloneFrom(const CPlennaProCntrItem& other)
{
    if (other.GetItemState() == emptyState)
        return false;
    SetStorage(other.m_storage);
    m_nDrawAspect = other.m_nDrawAspect;
    return true;
}

bool CPlennaProCntrItem::Draw(CDC* dc, const CRect& rect)
{
    const int type = GetType();
    if (type == OT_STATIC) {
        const QImage& picture = Picture();
        if (picture.isNull())
            return false;
        BITMAPINFOHEADER header;
        header.biWidth = picture.width();
        header.biHeight = -picture.height();  // top-down rows
        header.biBitCount = 32;
        header.biSizeImage = static_cast<uint32_t>(picture.sizeInBytes());
        dc->StretchDIBits(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, picture.width(), picture.height(),
                          picture.constBits(), static_cast<size_t>(picture.sizeInBytes()), &header, nullptr, 0,
                          DIB_RGB_COLORS, SRCCOPY);
        return true;
    }
    if (type != OT_EMBEDDED && type != OT_LINK)
        return false;
    // A file is shown as a white box with its name.
    dc->FillSolidRect(rect, 0xFFFFFF);
    std::string name = GetFileName();
    // SafeFileName returns the native encoding, while TextOut is given CP932 as for an embedded
    // file's name.
    if (type == OT_LINK)
        name = Utf8ToCp932(SafeFileName(name));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(0x000000);
    // The clip is undone by RestoreDC. Text colour and background mode were changed before SaveDC,
    // so RestoreDC brings back the changed values and the old ones have to be set by hand after
    // it.
    dc->SaveDC();
    dc->IntersectClipRect(rect);
    dc->TextOut(rect.left + 4, rect.top + 4, name);
    dc->RestoreDC(-1);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    return true;
}

// The verb number and the view make no difference. An embedded file is opened as a copy, and
// nothing reads that copy back: edits made to it do not reach the item.
void CPlennaProCntrItem::DoVerb(int, CPlennaProView*)
{
    const int type = GetType();
    UiServices& ui = TheUiServices();
    if (type == OT_LINK) {
        const std::string path = StoredToNativePath(GetFileName());
        if (path.empty())
            return;
        if (WouldRunWhenOpened(path)) {
            AfxMessageBox(CP932("ﾘﾝｸされたﾌｧｲﾙはﾌﾟﾛｸﾞﾗﾑとして実行されるため開けません。\n") + GetFileName(), MB_ICONSTOP);
            return;
        }
        ui.OpenWithDesktop(DesktopOpenRequest{path, false, false});
        return;
    }
    if (type != OT_EMBEDDED)
        return;
    const std::string name = SafeFileName(GetFileName());
    const std::string* data = m_storage.Stream(kFileDataStream);
    // Without a usable name no folder is made, and the empty folder string leads to the message
    // below.
    const std::string folder = name.empty() ? std::string() : Copies().NewFolder();
    const std::string copy = folder + "/" + name;
    if (folder.empty() || !data || !WriteFileAtomic(copy, *data)) {
        AfxMessageBox(CP932("埋め込まれたﾌｧｲﾙを開けませんでした。\n") + GetFileName(), MB_ICONSTOP);
        return;
    }
    // Execute rights are taken away before WouldRunWhenOpened looks at the copy. If they cannot be
    // set, the copy is removed and refused as well.
    std::error_code ec;
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    if (ec || WouldRunWhenOpened(copy)) {
        std::filesystem::remove(copy, ec);
        AfxMessageBox(CP932("埋め込まれたﾌｧｲﾙはﾌﾟﾛｸﾞﾗﾑとして実行されるため開けません。\n") + GetFileName(),
                      MB_ICONSTOP);
        return;
    }
    ui.OpenWithDesktop(DesktopOpenRequest{copy, false, false});
}

// An embedded file or an unknown item adds nothing to the source.
void CPlennaProCntrItem::CopyToDataSource(COleDataSource* source) const
{
    switch (GetType()) {
    case OT_STATIC:
        if (!Picture().isNull())
            source->CacheImage(Picture());
        break;
    case OT_LINK: source->CacheLocalFiles({StoredToNativePath(GetFileName())}); break;
    default: break;
    }
}

// Frees the item, so it must come from new and no caller may use it afterwards; the destructor
// takes it out of the document's list.
void CPlennaProCntrItem::Delete()
{
    if (m_pDrawObj && m_pDrawObj->m_pClientItem == this)
        m_pDrawObj->m_pClientItem = nullptr;
    m_pDrawObj = nullptr;
    delete this;
}

void CPlennaProCntrItem::OnChange(int notification, uint32_t)
{
    if (!m_pDrawObj)
        return;
    if (notification == 0) {
        // UpdateExtent redraws only when the extent changed; new contents of the same size need
        // the Invalidate that follows.
        UpdateExtent();
        m_pDrawObj->Invalidate();
    } else if (notification == 4 || notification == 5) {
        m_pDrawObj->Invalidate();
    }
}

bool CPlennaProCntrItem::UpdateExtent()
{
    CSize size;
    if (!m_pDrawObj || !GetExtent(&size) || size == m_pDrawObj->m_extent)
        return false;
    CDrawOleObj& obj = *m_pDrawObj;
    CRect& pos = obj.m_position;
    const CSize old = obj.m_extent;
    // With a former extent the box is scaled, which keeps the user's own stretching: a box 300
    // wide whose item grows from 2540 to 5080 becomes 600 wide. Left and top stay put. Without one
    // the box is set from the item alone, an extent of 2540 giving a span of 720.
    if (old.cx != 0 && old.cy != 0) {
        if (!IsInPlaceActive()) {
            pos.right = Offset(pos.left, ScaledSpan(int64_t{pos.right} - pos.left, size.cx, old.cx));
            pos.bottom = Offset(pos.top, ScaledSpan(int64_t{pos.bottom} - pos.top, size.cy, old.cy));
        }
    } else {
        // HIMETRIC to points, taken as map units.
        pos.right = Offset(pos.left, MulDiv(size.cx, 72, 254));
        pos.bottom = Offset(pos.top, MulDiv(size.cy, 72, 254));
    }
    obj.m_extent = size;
    obj.Invalidate();
    return true;
}
