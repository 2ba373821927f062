#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "mapdoc/objectlist.h"
#include "mapengine/dmsangle.h"
#include "mapengine/geoinfo.h"
#include "mapengine/mapindex.h"
#include "mapengine/rasterimage.h"
#include "platform/base/geometry.h"
#include "platform/draw/colorref.h"
#include "platform/framework/document.h"
#include "platform/persist/storage.h"

class CArchive;
class CCmdUI;
class CMapDefWizard;
class CDC;
class CDrawObj;
class CPlennaProView;
struct MapReferencePoint;

// Commands of the map document.
constexpr unsigned ID_MAP_REDEFINE = 32789;
constexpr unsigned ID_MAP_REDEFINE_DONE = 32790;
constexpr unsigned ID_MAP_PROPERTIES = 32849;

// The document string of the map document template (resource 129), CP932.
const std::string& PlennaDocString();

// One map window's model: a raster picture or vector map set with its
// geo-reference, the document's embedded objects and the map document file,
// an OLE compound file whose stream "Contents" holds the archive. Every
// other map object lives in the program-wide list; the document adds,
// removes, hits and draws both lists for its views.
class CPlennaProDoc : public CDocument {
public:
    CPlennaProDoc();
    ~CPlennaProDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    void SetPathName(const std::string& path, bool addToRecentFiles = true) override;
    bool LoadContents(const std::string& bytes) override;
    bool StoreContents(std::string* bytes) override;
    // The document stream: the settings words, the geo-reference, the
    // document's objects and the container's item list.
    void Serialize(CArchive& ar);

    // Kind 1 with its picture or kind 5 with its map index loaded.
    bool IsMapLoaded() const;
    // Loads the map the geo-reference names, through the data-file locator.
    bool LocateAndLoadMap();

    void AddObject(CDrawObj* object);
    void RemoveObject(CDrawObj* object);
    CDrawObj* ObjectAt(const CPoint& point, bool reverse);
    void DrawObjects(CDC* dc, CPlennaProView* view);
    CObjectList* GetToolList();
    void SetModified(bool modified);

    // The redefinition from two points: the new geographic rectangle, the
    // document marked modified; false when the points define none.
    bool ApplyRedefinition(const MapReferencePoint& p, const MapReferencePoint& q);

    // The map property sheet; the properties command when nothing is selected.
    void OnMapProperties();
    // The redefinition wizard: opened for a loaded raster map, read and
    // closed when it reports its end (command 32790).
    void OnRedefineMap();
    void OnUpdateRedefineMap(CCmdUI* cmdUI);
    void OnFinishRedefineMap();
    CMapDefWizard* GetWizard() const { return m_pWizard.get(); }
    bool IsWizardOpen() const;

    CPoint GeoToMapPixel(const CPoint& point) const;
    COLORREF GetMapPixelColor(const CPoint& pixel) const;

    int GetMapKind() const { return m_geoInfo.m_nKind; }
    bool IsFromDefinitionFile() const { return m_bFromDefinitionFile != 0; }
    bool IsOwnModified() const { return m_bOwnModified != 0; }
    // The storages of embedded items, kept as they were read.
    const Storage& GetRootStorage() const { return m_root; }

    CPoint m_ptCenterRequest{-1, -1};
    CRasterImage m_rasterImage;
    CMapIndex m_mapIndex;
    GeoInfo m_geoInfo;
    int m_bShowCustomInfo = 1;
    uint16_t m_wReserved = 0;
    uint32_t m_dwReserved = 0;
    int m_bOwnModified = 0;
    int m_bFromDefinitionFile = 0;
    CObjectList m_objects{10};  // embedded OLE objects, owned
    // The container's items: each owned by its drawing object, those without one by the document.
    CObList m_items{10};
    // Embedded items: a number no item and no kept storage uses ("Embedding <n>").
    bool IsItemNumberFree(uint32_t number) const;
    uint32_t NewItemNumber() const;
    // The root storage a load or save is working on, where items find or put theirs.
    Storage* m_pItemRoot = nullptr;

private:
    void WriteViewState();
    void DeleteOwnObjects();

    std::string m_strOwnTitle;  // the title the open gave, CP932
    Storage m_root;
    std::unique_ptr<CMapDefWizard> m_pWizard;
};

// One reference point of the redefinition from two points: an image pixel
// and its longitude and latitude in map coordinates.
struct MapReferencePoint {
    int px = -1;
    int py = -1;
    int lon = 0;
    int lat = 0;
};

// The geographic rectangle of pixelRect extrapolated linearly from two
// reference points, in 64 bits and truncated toward zero; false (geo
// untouched) for an unset pixel, a zero angle or equal pixel coordinates.
bool RectFromTwoPoints(const MapReferencePoint& p, const MapReferencePoint& q, const CRect& pixelRect, CRect* geo);
