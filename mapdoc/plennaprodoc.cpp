/*
 * Keeps a map document: the map's description, the raster image or vector index it names, and the
 * drawing objects and embedded items the document owns. LoadContents and StoreContents wrap
 * Serialize in a compound file and set m_pItemRoot while it runs, so that items can reach their
 * storages. OLE objects belong to the document, while other figures are added to the program-wide
 * custom-information list, which DrawObjects, ObjectAt and RemoveObject therefore handle beside
 * the document's own. m_bOwnModified marks changes that are saved on closing without a question;
 * the framework's flag alone leaves that to CDocument.
 */
#include "mapdoc/plennaprodoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "mapdoc/docpropertyhost.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/drawoleobj.h"
#include "mapdoc/plennaprocntritem.h"
#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/marker.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/dialogs/geopropaty.h"
#include "mapengine/dialogs/mapdefwizard.h"
#include "mapengine/mapsetfiles.h"
#include "mapengine/pathhistory.h"
#include "platform/base/fileset.h"
#include "platform/base/paths.h"
#include "platform/draw/dc.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/winapp.h"
#include "platform/persist/archive.h"
#include "platform/persist/compoundfile.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "platform/ui/uiservices.h"

namespace {

// The object classes archives name, kept so that a program linking the
// document links (and so registers) each of them.
[[gnu::used]] const CRuntimeClass* const kObjectClasses[] = {RUNTIME_CLASS(CDrawRect), RUNTIME_CLASS(CDrawPoly),
                                                            RUNTIME_CLASS(CIconObj), RUNTIME_CLASS(CMarker),
                                                            RUNTIME_CLASS(CDot), RUNTIME_CLASS(CDrawOleObj),
                                                            RUNTIME_CLASS(CPlennaProCntrItem)};

// Compared over its eight characters, without the closing zero.
constexpr char kDefinitionMagic[] = "RXFMODE2";
constexpr char kContentsStream[] = "Contents";

// Keeps the closing slash, so a file name can be appended directly: "/maps/town.rxf" gives
// "/maps/". A bare name gives an empty string.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file name and extension.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without folder and extension.
std::string FileTitleOf(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is no extension: "a.b.rxf" gives "a.b", and
    // ".rxf" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// A map set whose replacement by the installer was interrupted holds old and
// new files mixed: it is refused with a message rather than drawn.
bool RefuseInterruptedMapSet(const std::string& indexPath)
{
    const std::string folder = FolderOf(indexPath);
    const std::string title = FileTitleOf(indexPath);
    // The folder is passed without its closing slash: "/maps/" becomes "/maps". The minimum length
    // of 1 keeps the root "/" from becoming empty, and no folder at all means the current one.
    if (!FileSetPending(folder.empty() ? "." : folder.substr(0, std::max<size_t>(folder.size() - 1, 1)), title))
        return false;
    AfxMessageBox(Utf8ToCp932("地図ﾌｧｲﾙの入れ替えが途中で中断されています.\n"
                              "Tessariを起動して入れ替えを完了してから開いて下さい.\n") +
                      Utf8ToCp932(MapSetBase(indexPath)),
                  MB_ICONSTOP);
    return true;
}

// Returns a list of its own, so a caller can go through it even if the document's views change
// meanwhile; views of other classes are left out.
std::vector<CPlennaProView*> MapViewsOf(const CDocument* doc)
{
    std::vector<CPlennaProView*> views;
    for (CView* v : doc->Views())
        if (auto* view = dynamic_cast<CPlennaProView*>(v))
            views.push_back(view);
    return views;
}

// Every open document; only doc when there is no application.
std::vector<CDocument*> AllDocuments(CDocument* doc)
{
    if (CWinApp* app = AfxGetApp())
        return app->Documents();
    return {doc};
}

int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Seven fields parted by newlines, in the order of a framework document template: window title
// (empty here), document name, name for a new file, filter text, extension, registered type and
// its description. A field added or dropped shifts the ones after it.
const std::string& PlennaDocString()
{
    return CP932("\n地図\n地図\n地図定義ﾌｧｲﾙ (*.rxf)\n.rxf\nPlennaSys.Document\nPlenna地図定義ﾌｧｲﾙ");
}

// Extends the line through two reference points to the edges of the map picture, separately for
// each axis, so the map is taken as unrotated. *geo is written only on success.
bool RectFromTwoPoints(const MapReferencePoint& p, const MapReferencePoint& q, const CRect& pixelRect, CRect* geo)
{
    // A pixel of -1 or an angle of 0 marks a value that was not given, so a point lying exactly on
    // a zero meridian or the equator is refused too.
    if (p.px == -1 || p.py == -1 || q.px == -1 || q.py == -1)
        return false;
    if (p.lon == 0 || p.lat == 0 || q.lon == 0 || q.lat == 0)
        return false;
    // Points in one column or one row would make a span zero, and the division below needs both.
    if (p.px == q.px || p.py == q.py)
        return false;
    // Multiplies before dividing to keep the precision. With p at pixel 100 and longitude 1000,
    // and q at 300 and 1400, pixel 0 gives 1000 + (0 - 100) * 400 / 200 = 800 and pixel 500 gives
    // 1800.
    auto along = [](int64_t base, int64_t pixel, int64_t from, int64_t delta, int64_t span) {
        return Saturate(base + (pixel - from) * delta / span);
    };
    const int64_t dLon = int64_t{q.lon} - p.lon;
    const int64_t dLat = int64_t{q.lat} - p.lat;
    const int64_t spanX = int64_t{q.px} - p.px;
    const int64_t spanY = int64_t{q.py} - p.py;
    geo->left = along(p.lon, pixelRect.left, p.px, dLon, spanX);
    geo->right = along(p.lon, pixelRect.right, p.px, dLon, spanX);
    geo->top = along(p.lat, pixelRect.top, p.py, dLat, spanY);
    geo->bottom = along(p.lat, pixelRect.bottom, p.py, dLat, spanY);
    return true;
}

// The wizard object lives as long as the document; its window is made in OnRedefineMap and
// destroyed in OnFinishRedefineMap.
CPlennaProDoc::CPlennaProDoc() : m_pWizard(std::make_unique<CMapDefWizard>(this))
{
    MapCommand(ID_MAP_PROPERTIES, &CPlennaProDoc::OnMapProperties);
    MapCommand(ID_MAP_REDEFINE, &CPlennaProDoc::OnRedefineMap);
    MapUpdate(ID_MAP_REDEFINE, &CPlennaProDoc::OnUpdateRedefineMap);
    MapCommand(ID_MAP_REDEFINE_DONE, &CPlennaProDoc::OnFinishRedefineMap);
}

CPlennaProDoc::~CPlennaProDoc() { DeleteOwnObjects(); }

void CPlennaProDoc::DeleteOwnObjects()
{
    // Each pointer leaves the list before it is deleted, so an item's destructor no longer finds
    // itself there. Asking IsEmpty each time, instead of walking by position, stays valid when a
    // destructor takes out further entries.
    while (!m_objects.IsEmpty())
        delete m_objects.RemoveHead();
    while (!m_items.IsEmpty())
        delete m_items.RemoveHead();
}

bool CPlennaProDoc::OnNewDocument()
{
    m_bFromDefinitionFile = 0;
    if (!CDocument::OnNewDocument())
        return false;
    m_bOwnModified = 0;
    m_bShowCustomInfo = 1;
    return true;
}

// Two kinds of file arrive here. One that starts with the magic only names a map by its own file
// name; the rest goes to CDocument as a whole map document.
bool CPlennaProDoc::OnOpenDocument(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char head[11] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);

    // A file too short to hold the magic is never taken for a definition file.
    if (got >= 8 && std::memcmp(head, kDefinitionMagic, 8) == 0) {
        // Clears m_bFromDefinitionFile, which is why that flag is set only at the end of this
        // branch.
        OnNewDocument();
        const std::string title = FileTitleOf(path);
        m_geoInfo.m_nKind = kMapKindVector;
        // The index lies beside the definition file under the same title: "/maps/Town.rxf" leads
        // to "/maps/Town.mix", whatever the case of the letters on disk.
        const std::string mix = ResolvePathNoCase(FolderOf(path) + title + ".mix");
        if (RefuseInterruptedMapSet(mix))
            return false;
        m_geoInfo.m_strPath = mix;
        // Marked modified at once, so that closing makes SaveModified write a whole map document
        // in place of the definition file.
        SetModified(true);
        m_geoInfo.SetFile(mix);
        m_geoInfo.m_nKind = kMapKindVector;
        m_mapIndex.LoadMapped(mix);
        m_strOwnTitle = Utf8ToCp932(title);
        SetTitle(m_strOwnTitle);
        UpdateAllViews(nullptr, kHintMapLoaded, nullptr);
        m_bFromDefinitionFile = 1;
        return true;
    }

    m_bFromDefinitionFile = 0;
    if (!CDocument::OnOpenDocument(path))
        return false;
    m_bOwnModified = 0;
    // LocateAndLoadMap also returns false when the map was loaded before, hence the second test. A
    // document without its map is opened only while m_bMakeSpeg is set.
    if (!LocateAndLoadMap() && !IsMapLoaded() && !TheMapDocHost().m_bMakeSpeg)
        return false;
    m_strOwnTitle = Utf8ToCp932(FileTitleOf(path)) + (IsMapLoaded() ? CP932("(有効)") : CP932("(定義無し)"));
    SetTitle(m_strOwnTitle);
    // Only the first document opened this way is recorded; a later one leaves the entry alone.
    if (TheMapDocHost().m_strFirstOpenFile.empty())
        TheMapDocHost().m_strFirstOpenFile = path;
    return true;
}

void CPlennaProDoc::SetPathName(const std::string& path, bool addToRecentFiles)
{
    // Taken before the base call replaces it. When the old path is empty the title is kept:
    // SaveModified clears and restores the path around a save, and that must not count as a new
    // name.
    const std::string old = GetPathName();
    CDocument::SetPathName(path, addToRecentFiles);
    // Saved under another name: the title follows the new name.
    if (!m_strOwnTitle.empty() && !old.empty() && FileTitleOf(GetPathName()) != FileTitleOf(old))
        m_strOwnTitle = Utf8ToCp932(FileTitleOf(path)) + (IsMapLoaded() ? CP932("(有効)") : CP932("(定義無し)"));
    // Puts the document's own title back in case the base class derived one from the path.
    if (!m_strOwnTitle.empty())
        SetTitle(m_strOwnTitle);
}

bool CPlennaProDoc::LoadContents(const std::string& bytes)
{
    Storage root;
    if (!LoadCompoundFileBytes(bytes, &root))
        return false;
    const std::string* contents = root.Stream(kContentsStream);
    if (!contents)
        return false;
    // The contents are taken out of the root because StoreContents writes a fresh stream; the root
    // then holds only the items' storages and whatever else the file had.
    std::string stream = *contents;
    root.Remove(kContentsStream);
    // The items take their storages out of the root; what is left is kept as read.
    m_pItemRoot = &root;
    try {
        CArchive ar(CArchive::load, std::move(stream));
        ar.m_pDocument = this;
        Serialize(ar);
    } catch (const CArchiveException&) {
        // The root is local, so the pointer to it must be cleared on this path as well as on the
        // normal one. The objects read so far are deleted, and m_root keeps its former value.
        m_pItemRoot = nullptr;
        DeleteOwnObjects();
        return false;
    }
    m_pItemRoot = nullptr;
    m_root = std::move(root);
    return true;
}

bool CPlennaProDoc::StoreContents(std::string* bytes)
{
    // Works on a copy: items add their storages to it and m_root stays without them, so an item
    // deleted since does not come back in the next file. Foreign streams and storages kept in
    // m_root are written again unchanged.
    Storage root = m_root;
    CArchive ar(CArchive::store);
    ar.m_pDocument = this;
    m_pItemRoot = &root;
    Serialize(ar);
    m_pItemRoot = nullptr;
    if (!root.WriteStream(kContentsStream, ar.Data()))
        return false;
    return SaveCompoundFileBytes(root, bytes);
}

// A number is taken when an item has it, when m_root keeps an entry of that name, or when, during
// loading, a storage still waits in the root for its item. Without the last test a newly numbered
// item could claim the storage of one not yet read.
bool CPlennaProDoc::IsItemNumberFree(uint32_t number) const
{
    for (POSITION pos = m_items.GetHeadPosition(); pos;)
        if (static_cast<const CPlennaProCntrItem*>(m_items.GetNext(pos))->m_dwItemNumber == number)
            return false;
    const std::string name = "Embedding " + std::to_string(number);
    return !m_root.SubStorage(name) && !m_root.Stream(name) && !(m_pItemRoot && m_pItemRoot->SubStorage(name));
}

// The lowest free number: with 1 and 3 taken it gives 2. Counting starts at 1 because 0 means an
// item has no number.
uint32_t CPlennaProDoc::NewItemNumber() const
{
    uint32_t number = 1;
    while (!IsItemNumberFree(number))
        ++number;
    return number;
}

void CPlennaProDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order and width of these fields are the file format; the reading half below must
        // match it step by step. The two reserved fields are carried through as read.
        ar << static_cast<uint16_t>(m_bShowCustomInfo) << m_wReserved << m_dwReserved;
        m_geoInfo.Serialize(ar);
        // The objects use the archive's own count form, the items further down a plain 32-bit
        // count. The two are not interchangeable.
        ar.WriteCount(static_cast<uint32_t>(m_objects.GetCount()));
        for (POSITION pos = m_objects.GetHeadPosition(); pos;)
            ar.WriteObject(m_objects.GetNext(pos));
        ar << static_cast<uint32_t>(m_items.GetCount());
        for (POSITION pos = m_items.GetHeadPosition(); pos;)
            ar.WriteObject(m_items.GetNext(pos));
        m_bOwnModified = 0;
        return;
    }
    uint16_t showCustomInfo = 1;
    ar >> showCustomInfo >> m_wReserved >> m_dwReserved;
    m_bShowCustomInfo = showCustomInfo;
    m_geoInfo.Serialize(ar);

    const uint32_t objectCount = ar.ReadCount(2);  // a class or object tag each
    for (uint32_t i = 0; i < objectCount; ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CDrawObj));
        // An archive can refer to an object it already delivered, so the same pointer may come
        // twice. Listed twice, it would be deleted twice.
        if (object && !m_objects.Find(object))
            m_objects.AddTail(object);
    }
    uint32_t itemCount = 0;
    ar >> itemCount;
    // Each item needs at least two bytes, so a count the rest of the archive cannot hold is
    // rejected before the loop starts.
    ar.CheckAvailable(itemCount, 2);
    for (uint32_t i = 0; i < itemCount; ++i) {
        // Only items: a drawing object in their place would be owned twice.
        CObject* item = ar.ReadObject(RUNTIME_CLASS(CPlennaProCntrItem));
        // An item read with this document joins the list in its own Serialize, through
        // SetDocument, so finding it here is the normal case.
        if (!item || m_items.Find(item))
            continue;
        m_items.AddTail(item);
    }
    m_bOwnModified = 0;
}

// Only the holder that fits the current kind counts, and a document of no known kind has no map.
bool CPlennaProDoc::IsMapLoaded() const
{
    switch (m_geoInfo.m_nKind) {
    case kMapKindRaster: return m_rasterImage.IsLoaded();
    case kMapKindVector: return m_mapIndex.IsLoaded();
    default: return false;
    }
}

// True only when this call loaded the map; false covers both a map that was already there and one
// that could not be loaded.
bool CPlennaProDoc::LocateAndLoadMap()
{
    if (IsMapLoaded())
        return false;
    const int kind = m_geoInfo.m_nKind;
    if (kind != kMapKindRaster && kind != kMapKindVector)
        return false;
    // The search works on a copy, so m_strPath changes only after the map has really been loaded
    // from the place found.
    std::string path = m_geoInfo.m_strPath;
    if (thePathHistory.FindDataFile("map", path) == kDataFileNotFound)
        return false;
    if (kind == kMapKindRaster) {
        if (!m_rasterImage.Load(path))
            return false;
    } else if (RefuseInterruptedMapSet(path) || m_mapIndex.LoadMapped(path) <= 0) {
        return false;
    }
    m_geoInfo.m_strPath = path;
    return true;
}

bool CPlennaProDoc::OnSaveDocument(const std::string& path)
{
    // Serialize clears the flag while writing, and the save can still fail after that; the old
    // value is put back so that the change is not forgotten.
    const int ownModified = m_bOwnModified;
    m_bOwnModified = 0;
    if (CDocument::OnSaveDocument(path))
        return true;
    m_bOwnModified = ownModified;  // nothing was saved
    return false;
}

// The document's own changes are saved without asking, and only a failed save brings up a
// question. Without such changes, or without a path to save to, CDocument decides.
bool CPlennaProDoc::SaveModified()
{
    // A copy, because the path name is cleared before the save in the case of a definition file.
    const std::string path = GetPathName();
    if (!m_bOwnModified || path.empty())
        return CDocument::SaveModified();
    // A definition file is replaced by a whole map document naming the same index.
    if (m_bFromDefinitionFile)
        ClearPathName();
    const bool saved = OnSaveDocument(path);
    if (m_bFromDefinitionFile)
        SetPathName(path, false);
    if (saved) {
        m_bFromDefinitionFile = 0;
        return true;
    }
    // Yes closes and loses the changes; the default button is No, which keeps the document open.
    return AfxMessageBox(CP932("地図の変更を保存できませんでした。\r\n保存せずに閉じますか?"),
                         MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES;
}

// Saves scale and centre under the document's path as the section name. The active view is used,
// otherwise the last one in the list; without a view or an application nothing is written.
void CPlennaProDoc::WriteViewState()
{
    CPlennaProView* source = nullptr;
    for (CPlennaProView* view : MapViewsOf(this))
        if (view->m_bActive)
            source = view;
    if (!source && !MapViewsOf(this).empty())
        source = MapViewsOf(this).back();
    CWinApp* app = AfxGetApp();
    if (!source || !app)
        return;
    const std::string& section = GetPathName();
    const CPoint centre = source->GetViewCenterGeo();
    // A scale part of 0 is stored as 1, so that the saved ratio has no zero in it.
    app->WriteProfileInt(section, "num", source->m_nNum == 0 ? 1 : source->m_nNum);
    app->WriteProfileInt(section, "denom", source->m_nDen == 0 ? 1 : source->m_nDen);
    app->WriteProfileInt(section, "factor", source->m_nLevel);
    app->WriteProfileInt(section, "viewx", centre.x);
    app->WriteProfileInt(section, "viewy", centre.y);
}

void CPlennaProDoc::OnCloseDocument()
{
    // Closing can lead back here while the views go down; the second call must do nothing.
    if (IsClosing())
        return;
    // Done before the base call, while the views still exist to be asked.
    if (!GetPathName().empty())
        WriteViewState();
    if (m_geoInfo.m_nKind != 0)
        m_rasterImage.Clear();
    CDocument::OnCloseDocument();
}

// Sets both flags. Code that calls SetModifiedFlag alone, as ApplyRedefinition does, leaves
// m_bOwnModified untouched, so SaveModified passes that change to CDocument instead of saving it
// silently.
void CPlennaProDoc::SetModified(bool modified)
{
    m_bOwnModified = modified ? 1 : 0;
    SetModifiedFlag(modified);
}

// The list an object joins also decides its m_pDocument: an OLE object points to this document,
// while a figure in the program-wide list belongs to none and has null.
void CPlennaProDoc::AddObject(CDrawObj* object)
{
    if (object->GetKind() == kDrawOle) {
        m_objects.AddTail(object);
        object->m_pDocument = this;
        SetModified(true);
        return;
    }
    theCustomInfoList.AddTail(object);
    object->m_pDocument = nullptr;
    theCustomInfoModified = true;
    // An empty result list means there is no search to add to; otherwise the new object is
    // appended so that it shows up among the results.
    if (!theSearchResultList.IsEmpty())
        theSearchResultList.AddTail(object);
    TheMapDocHost().CustomInfoAdded(object);
}

// Takes the object out of lists and selections but does not delete it; that is left to the caller.
void CPlennaProDoc::RemoveObject(CDrawObj* object)
{
    auto dropFromViews = [object](const CDocument* doc) {
        for (CPlennaProView* view : MapViewsOf(doc))
            view->RemoveFromSelection(object);
    };
    if (object->GetKind() == kDrawOle) {
        if (m_objects.RemoveObject(object))
            SetModified(true);
        dropFromViews(this);
        return;
    }
    // The program-wide list is tried first, and the document's own only when the object was not
    // there. Just the second case changes the document.
    if (!theCustomInfoList.RemoveObject(object) && m_objects.RemoveObject(object)) {
        SetModified(true);
        dropFromViews(this);
    }
    // The result list holds the same pointers, so an entry left behind would dangle once the
    // object is freed.
    theSearchResultList.RemoveObject(object);
    theCustomInfoModified = true;
    // A custom-information object is drawn in every open map, so all documents redraw and drop it
    // from their selections.
    const std::vector<CDocument*> docs = AllDocuments(this);
    for (CDocument* doc : docs)
        doc->UpdateAllViews(nullptr, kHintObject, object);
    for (CDocument* doc : docs)
        dropFromViews(doc);
    TheMapDocHost().RefreshCustomInfoList();
}

// Finds the topmost object by searching against the drawing order: DrawObjects paints m_objects
// first and the custom information over it, each from head to tail, so the tail of the latter lies
// on top. With reverse the search runs from the bottom up.
CDrawObj* CPlennaProDoc::ObjectAt(const CPoint& point, bool reverse)
{
    const CRect probe{point.x, point.y, point.x + 1, point.y + 1};
    auto hit = [&probe](CObject* o) { return static_cast<CDrawObj*>(o)->Intersects(probe); };
    if (!reverse) {
        for (CObjectList* list : {&theCustomInfoList, &m_objects})
            for (POSITION pos = list->GetTailPosition(); pos;)
                if (CObject* o = list->GetPrev(pos); hit(o))
                    return static_cast<CDrawObj*>(o);
    } else {
        for (CObjectList* list : {&m_objects, &theCustomInfoList})
            for (POSITION pos = list->GetHeadPosition(); pos;)
                if (CObject* o = list->GetNext(pos); hit(o))
                    return static_cast<CDrawObj*>(o);
    }
    return nullptr;
}

void CPlennaProDoc::DrawObjects(CDC* dc, CPlennaProView* view)
{
    auto drawSelected = [&](CDrawObj* obj, bool own) {
        obj->Draw(dc, view, true);
        if (own || obj->GetKind() == kDrawFigure)
            obj->DrawTracker(dc, kTrackerSelected, view);
    };
    // Selection marks appear only in the active view and never on paper; view may be null.
    const bool canSelect = view && view->m_bActive && !dc->IsPrinting();
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        auto* obj = static_cast<CDrawObj*>(m_objects.GetNext(pos));
        if (canSelect && view->IsSelected(obj))
            drawSelected(obj, true);
        else
            obj->Draw(dc, view, false);
    }
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        auto* obj = static_cast<CDrawObj*>(theCustomInfoList.GetNext(pos));
        // A selected object is drawn even while custom information is switched off. Its tracker
        // appears only for kDrawFigure, whereas the document's own objects get one whatever their
        // kind.
        if (canSelect && view->IsSelected(obj))
            drawSelected(obj, false);
        else if (m_bShowCustomInfo)
            obj->Draw(dc, view, false);
    }
}

// Must agree with AddObject, which puts OLE objects in the document's list and the others in the
// program-wide one.
CObjectList* CPlennaProDoc::GetToolList() { return theCurrentShape == 9 ? &m_objects : &theCustomInfoList; }

// Keeps the old rectangle and the flag when the points cannot be used.
bool CPlennaProDoc::ApplyRedefinition(const MapReferencePoint& p, const MapReferencePoint& q)
{
    CRect geo;
    if (!RectFromTwoPoints(p, q, m_geoInfo.m_rectPixel, &geo))
        return false;
    m_geoInfo.m_rectGeo = geo;
    SetModifiedFlag(true);
    return true;
}

void CPlennaProDoc::OnMapProperties()
{
    const int kind = m_geoInfo.m_nKind;
    CGeoPropaty sheet(CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), kind != kMapKindVector, AfxGetMainWnd());
    CDocPropertyHost host(*this);
    sheet.m_genPage.m_pHost = &host;
    sheet.m_impPage.m_pHost = &host;
    const std::string& first = TheMapDocHost().m_strFirstOpenFile;
    sheet.m_genPage.m_bFirstShow =
        !GetPathName().empty() && MbcsCompareNoCase(Utf8ToCp932(GetPathName()), Utf8ToCp932(first)) == 0;
    // Kept from before the dialog, since the pages work on this document through the host and may
    // change the path.
    const std::string formerName = NameOf(m_geoInfo.m_strPath);
    if (sheet.DoModal() != IDOK)
        return;
    if (sheet.m_genPage.m_bChanged) {
        SetModifiedFlag(true);
        const std::string& path = m_geoInfo.m_strPath;
        // Only file names are compared, without regard to case: the same file name in another
        // folder does not reload the map.
        const bool otherFile = MbcsCompareNoCase(Utf8ToCp932(formerName), Utf8ToCp932(NameOf(path))) != 0;
        if ((kind == kMapKindRaster || kind == kMapKindVector) && otherFile) {
            if (kind == kMapKindRaster)
                m_rasterImage.Load(path);
            else
                m_mapIndex.LoadMapped(path);
            m_strOwnTitle = Utf8ToCp932(FileTitleOf(path));
            SetTitle(m_strOwnTitle);
            UpdateAllViews(nullptr, kHintMapLoaded, nullptr);
        } else {
            UpdateAllViews(nullptr, kHintResetAnchor, nullptr);
        }
    }
    if (sheet.m_genPage.m_bFirstShow)
        TheMapDocHost().m_strFirstOpenFile = GetPathName();
    if (sheet.m_impPage.m_bChanged)
        SetModifiedFlag(true);
    // A change on the style page repaints the views but does not mark the document as modified.
    if (sheet.m_genPage.m_bChanged || sheet.m_impPage.m_bChanged || sheet.m_stylePage.m_bChanged)
        UpdateAllViews(nullptr, kHintResetAnchor, nullptr);
}

bool CPlennaProDoc::IsWizardOpen() const { return m_pWizard && m_pWizard->IsWindow(); }

void CPlennaProDoc::OnUpdateRedefineMap(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_geoInfo.m_nKind == kMapKindRaster && m_rasterImage.IsLoaded());
}

// Repeats the test of OnUpdateRedefineMap for calls that do not come from an enabled menu entry,
// and does nothing while the wizard is already open.
void CPlennaProDoc::OnRedefineMap()
{
    if (m_geoInfo.m_nKind != kMapKindRaster || !m_rasterImage.IsLoaded() || IsWizardOpen())
        return;
    m_pWizard->Create();
}

void CPlennaProDoc::OnFinishRedefineMap()
{
    // The command reaches the active document; only the one whose wizard
    // ended takes it.
    if (!IsWizardOpen() || !m_pWizard->HasEnded())
        return;
    const CMapDefWizard& w = *m_pWizard;
    const int result = w.m_nResult;
    // Angles 0 and 1 belong to the first point, 2 and 3 to the second. The values are copied
    // before the window is destroyed, and a result other than 1 leaves the map as it was.
    const MapReferencePoint p{w.m_nFirstX, w.m_nFirstY, ReferenceAngle(w.m_angles[0]), ReferenceAngle(w.m_angles[1])};
    const MapReferencePoint q{w.m_nSecondX, w.m_nSecondY, ReferenceAngle(w.m_angles[2]),
                              ReferenceAngle(w.m_angles[3])};
    m_pWizard->DestroyWindow();
    if (result == 1 && ApplyRedefinition(p, q))
        UpdateAllViews(nullptr, kHintRepaint, nullptr);
}

CPoint CPlennaProDoc::GeoToMapPixel(const CPoint& point) const { return m_geoInfo.GeoToPixel(point.x, point.y); }

// Asks the raster image whatever the kind of the map, so the colour has a meaning only for a
// raster map.
COLORREF CPlennaProDoc::GetMapPixelColor(const CPoint& pixel) const
{
    return m_rasterImage.GetPixelColor(pixel.x, pixel.y);
}
