#pragma once
#include <QImage>
#include <cstdint>
#include <string>

#include "platform/base/geometry.h"
#include "platform/persist/archive.h"
#include "platform/persist/object.h"
#include "platform/persist/storage.h"

class CDC;
class CDrawOleObj;
class COleDataObject;
class COleDataSource;
class CPlennaProDoc;
class CPlennaProView;

// Item types, with the class library's values; 0 for an item whose storage
// no kind of ours understands.
constexpr int OT_UNKNOWN = 0;
constexpr int OT_LINK = 1;
constexpr int OT_EMBEDDED = 2;
constexpr int OT_STATIC = 3;

// Verbs.
constexpr int OLEIVERB_PRIMARY = 0;
constexpr int OLEIVERB_SHOW = -1;
constexpr int OLEIVERB_OPEN = -2;
constexpr int OLEIVERB_HIDE = -3;

// An embedded item of a map document, shown by its CDrawOleObj. Objects of
// other programs cannot exist here; an item is one of three kinds of our
// own, each a storage with a class id of its own:
//   static picture  stream "Picture": a PNG or BMP file's bytes
//   embedded file   streams "FileName" (the name, CP932) and "FileData"
//   linked file     stream "LinkPath" (the path, CP932, either separator)
// A storage of any other class or shape is kept byte for byte and drawn as a
// placeholder.
//
// Archive form: DWORD item number (0 when flat), WORD draw aspect; the storage is the
// document's sub-storage "Embedding <number>" beside the document stream or,
// in a flat archive (the clipboard), follows inline: DWORD length, then the
// storage as a compound file of that many bytes.
class CPlennaProCntrItem : public CObject {
    DECLARE_SERIAL(CPlennaProCntrItem)

public:
    enum ItemState { emptyState = 0, loadedState = 1, openState = 2, activeState = 3, activeUIState = 4 };

    CPlennaProCntrItem() = default;
    // Joins the document's items (with a number of its own there) when one is given.
    CPlennaProCntrItem(CPlennaProDoc* doc, CDrawOleObj* drawObj);
    // Leaves the document's items and clears the drawing object's pointer.
    ~CPlennaProCntrItem() override;
    CPlennaProCntrItem(const CPlennaProCntrItem&) = delete;
    CPlennaProCntrItem& operator=(const CPlennaProCntrItem&) = delete;

    void Serialize(CArchive& ar) override;

    // Whether an item can be made from the data: local files or a picture.
    static bool CanCreateFromData(const COleDataObject& data);
    // The first local file embedded, else the picture as a static item.
    bool CreateFromData(const COleDataObject& data);
    // The extent an item made from the data would have, without making it.
    static bool GetDataExtent(const COleDataObject& data, CSize* extent);
    bool CreateStaticFromData(const COleDataObject& data);
    bool CreateStaticFromImage(const QImage& image);
    // A picture file becomes a static picture, any other file is embedded;
    // with link only its path is kept.
    bool CreateFromFile(const std::string& path, bool link);
    bool CreateCloneFrom(const CPlennaProCntrItem& other);

    int GetType() const;
    ItemState GetItemState() const { return m_storage.StreamNames().empty() && m_storage.StorageNames().empty() ? emptyState : loadedState; }
    bool IsInPlaceActive() const { return false; }
    // The extent in HIMETRIC; false when the item has none.
    bool GetExtent(CSize* extent) const;
    // Draws into a client rectangle; false when it cannot (the caller shows
    // the placeholder).
    bool Draw(CDC* dc, const CRect& rect);
    // Opens an embedded or linked file with the desktop's opener; a static
    // or unknown item does nothing.
    void DoVerb(int verb, CPlennaProView* view);
    // Adds the formats other programs read: the picture, the linked file.
    void CopyToDataSource(COleDataSource* source) const;
    // No item runs in place here, so there is no window to follow.
    void SetItemRects() {}
    // Leaves its document and frees itself (with its storage).
    void Delete();
    // Closes the item without saving; no server runs, so nothing is lost.
    void Release() {}

    // The item's data changed (0) or its state or aspect (4, 5).
    void OnChange(int notification, uint32_t param);
    // Sizes the drawing object from the item's extent; false when the
    // extent cannot be read or did not change.
    bool UpdateExtent();

    // The file name of an embedded file or the path of a link (CP932).
    std::string GetFileName() const;
    std::string StorageName() const;
    const Storage& GetStorage() const { return m_storage; }
    void SetDocument(CPlennaProDoc* doc);

    CDrawOleObj* m_pDrawObj = nullptr;
    CPlennaProDoc* m_pDocument = nullptr;
    uint32_t m_dwItemNumber = 0;
    uint16_t m_nDrawAspect = 1;  // DVASPECT_CONTENT

private:
    const QImage& Picture() const;
    void SetStorage(Storage storage);

    Storage m_storage;
    mutable QImage m_picture;
    mutable bool m_pictureRead = false;
};

// The class ids of the three kinds.
const Storage::ClassId& PictureItemClassId();
const Storage::ClassId& FileItemClassId();
const Storage::ClassId& LinkItemClassId();

// The largest file, picture file or inline storage an item takes (bytes).
constexpr size_t kItemMaxBytes = 64u << 20;
