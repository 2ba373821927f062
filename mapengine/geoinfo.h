#pragma once
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/persist/archive.h"
#include "platform/persist/collections.h"
#include "platform/persist/object.h"

// Map kinds of a document's map.
enum MapKind {
    kMapKindRaster = 1,
    kMapKindJpeg = 2,
    kMapKindGif = 3,
    kMapKindPlenna1 = 4,
    kMapKindVector = 5,
    kMapKindZorviIndex = 6,
    kMapKindHouseIndex = 7,
    kMapKindUndefined = 8,
    kMapKindSplitJpeg = 9,
};

// The kind-name text of a kind (".mix;ﾌﾟﾚﾝﾅ2.0地図情報ﾞ", ...), CP932; empty for
// kinds without one. Kind 1 gives the bitmap text.
std::string MapKindText(int kind);

// The geo-reference of one map document: what kind of file the map is, its
// pixel extent at zoom 1 and the geographic rectangle that covers, the map
// file's path and linked map files with their rectangles. Converts linearly
// between pixels and map coordinates, truncating toward zero.
class GeoInfo : public CObject {
    DECLARE_SERIAL(GeoInfo)

public:
    GeoInfo();
    ~GeoInfo() override;

    // Kind, description, pixel rectangle and (for a map index) geographic
    // rectangle from the file; the path itself is the caller's to store.
    bool SetFile(const std::string& path);

    CPoint PixelToGeo(int px, int py) const;
    CPoint GeoToPixel(int lon, int lat) const;
    // At zoom num/den with the view offset (dx, dy) in device pixels, in place.
    void GeoToPixelScaled(CPoint& point, int num, int den, int dx, int dy) const;
    void PixelToGeoScaled(CPoint& point, int num, int den, int dx, int dy) const;
    void GeoRectToPixelRect(CRect& rect, int num, int den, int dx, int dy) const;
    void PixelRectToGeoRect(CRect& rect, int num, int den, int dx, int dy) const;

    bool AddLink(const std::string& name, const CRect& rect);
    // Removes the first link whose file name and extension equal title exactly.
    bool RemoveLink(const std::string& title);
    void BeginHitTest(int x, int y);
    // The next link whose rectangle holds the hit point, or -1.
    int NextHit();

    void Serialize(CArchive& ar) override;

    void DeleteObjects();

    int GetKind() const { return m_nKind; }
    const CRect& GetPixelRect() const { return m_rectPixel; }
    const CRect& GetGeoRect() const { return m_rectGeo; }

    bool m_bGrayscale = false;
    int m_nKind = kMapKindUndefined;
    std::string m_strDescription;  // CP932
    CRect m_rectPixel;             // (0, 0, width-1, height-1)
    CRect m_rectGeo;               // west, north, east, south
    std::string m_strPath;         // native path
    CObArray m_objects;  // stored empty; a file that fills it is refused
    int m_nLinkCount = 0;
    CStringArray m_linkNames;      // native paths
    std::vector<CRect> m_linkRects;
    CPoint m_ptHit;
    int m_nHitIndex = 0;
};
