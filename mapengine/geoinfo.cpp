/*
 * Ties a map picture's pixels to geographic coordinates, keeps the list of linked maps and saves
 * both to an archive. SetFile fills the pixel rectangle, and for a map index the geographic one,
 * from the file; the conversions then interpolate linearly between the two. Link names, link
 * rectangles and the link count run in parallel and must change together. Loading a stored
 * reference ends by calling SetFile again, so that the map file's present size wins over the
 * stored one.
 */
#include "mapengine/geoinfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapengine/mapindex.h"
#include "mapengine/rastersize.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

IMPLEMENT_SERIAL(GeoInfo, CObject, 0)

namespace {

constexpr int kCellPixelWidth = 640;
constexpr int kCellPixelHeight = 480;

struct Extension {
    const char* lower;
    const char* upper;
    const char* text;  // UTF-8
};
// A path's last four characters must equal one of the two spellings, so ".Bmp" matches neither.
const Extension kRasterExtensions[] = {
    {".bmp", ".BMP", ".bmp;ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞ"},
    {".jpg", ".JPG", ".jpg;JPEGｲﾒｰｼﾞ"},
    {".gif", ".GIF", ".gif;GIFｲﾒｰｼﾞ"},
    {".spg", ".SPG", ".spg;分割JPEGｲﾒｰｼﾞ"},
};

int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

// trunc(a * b / c) in double precision, then the integer offset.
int32_t Linear(double a, double b, double c, int64_t offset) { return ClampToInt(TruncToInt(a * b / c) + offset); }

}  // namespace

std::string MapKindText(int kind)
{
    switch (kind) {
    case 1: return CP932(".bmp;ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞ");
    case 2: return CP932(".jpg;JPEGｲﾒｰｼﾞ");
    case 3: return CP932(".gif;GIFｲﾒｰｼﾞ");
    case 4: return CP932(".mix;ﾌﾟﾚﾝﾅ1.0地図情報ﾞ");
    case 5: return CP932(".mix;ﾌﾟﾚﾝﾅ2.0地図情報ﾞ");
    case 6: return CP932(".idx;Zorvi索引ﾌｧｲﾙ");
    case 7: return CP932(".idx;住宅地図索引ﾌｧｲﾙ");
    case 8: return CP932(".???;未定義の形式");
    default: return {};
    }
}

GeoInfo::GeoInfo() : m_strDescription(MapKindText(kMapKindUndefined)) {}

GeoInfo::~GeoInfo() { DeleteObjects(); }

// Objects read into the array belong to the geo-reference; one read twice by
// reference is deleted once.
void GeoInfo::DeleteObjects()
{
    std::vector<CObject*> objects = m_objects.Items();
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    // Emptied before the first delete, so the array does not hold dangling pointers while
    // destructors run.
    m_objects.RemoveAll();
    for (CObject* object : objects)
        delete object;
}

bool GeoInfo::SetFile(const std::string& path)
{
    const std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (const Extension& e : kRasterExtensions) {
        if (ext != e.lower && ext != e.upper)
            continue;
        // The four picture types share this kind and differ only in the description. Kind and
        // description are set before the size is read, so they have changed even when an
        // unreadable picture returns false; the pixel rectangle then keeps its old value.
        m_nKind = kMapKindRaster;
        m_strDescription = Utf8ToCp932(e.text);
        int width = 0;
        int height = 0;
        if (!ReadRasterImageSize(path, &width, &height))
            return false;
        // The rectangle names the last pixel, not one past it: 800 x 600 gives (0, 0, 799, 599).
        m_rectPixel = {0, 0, width - 1, height - 1};
        return true;
    }
    if (ext != ".mix" && ext != ".MIX")
        return false;
    CMapIndex index;
    if (index.Load(path) != 1 || !index.IsLoaded()) {
        index.Close();
        return false;
    }
    // Counts whole 640 x 480 cells and drops a partial one: an extent of 1999 holds 3 columns, so
    // the right edge is 1919.
    const int64_t columns = index.GetExtent().right / kCellPixelWidth;
    const int64_t rows = index.GetExtent().bottom / kCellPixelHeight;
    m_rectPixel = {0, 0, ClampToInt(columns * kCellPixelWidth - 1), ClampToInt(rows * kCellPixelHeight - 1)};
    m_nKind = kMapKindVector;
    m_strDescription = MapKindText(kMapKindVector);
    m_rectGeo = index.GetBounds();
    index.Close();
    return true;
}

CPoint GeoInfo::PixelToGeo(int px, int py) const
{
    const CRect& p = m_rectPixel;
    const CRect& g = m_rectGeo;
    if (p.right == p.left || p.bottom == p.top)
        return {0, 0};
    // Differences are taken in 64 bits because two int edges can lie further apart than an int
    // holds. Truncation acts on the distance from the edge, before the edge is added. With pixels
    // 0 to 799 and longitudes 1000 to 8990, px = 100 gives 7990 x 100 / 799 = 1000, plus 1000 is
    // 2000.
    return {Linear(double(int64_t{g.right} - g.left), double(int64_t{px} - p.left), double(int64_t{p.right} - p.left), g.left),
            Linear(double(int64_t{g.bottom} - g.top), double(int64_t{py} - p.top), double(int64_t{p.bottom} - p.top), g.top)};
}

CPoint GeoInfo::GeoToPixel(int lon, int lat) const
{
    const CRect& p = m_rectPixel;
    const CRect& g = m_rectGeo;
    if (g.right == g.left || g.bottom == g.top)
        return {0, 0};
    return {Linear(double(int64_t{p.right} - p.left), double(int64_t{lon} - g.left), double(int64_t{g.right} - g.left), p.left),
            Linear(double(int64_t{p.bottom} - p.top), double(int64_t{lat} - g.top), double(int64_t{g.bottom} - g.top), p.top)};
}

void GeoInfo::GeoToPixelScaled(CPoint& pt, int num, int den, int dx, int dy) const
{
    const CRect& p = m_rectPixel;
    const CRect& g = m_rectGeo;
    if (g.right == g.left || g.bottom == g.top || num == 0 || den == 0) {
        pt = {0, 0};
        return;
    }
    // The zoom scales the distance from the map's edge, while the view offset is added unscaled.
    // With 799 pixels over 7990 units, a point 1000 units from the west edge at zoom 2/1 and dx =
    // -50 lands at 200 - 50 = 150.
    pt = {Linear(double(int64_t{p.right} - p.left) * num, double(int64_t{pt.x} - g.left),
                 double(int64_t{g.right} - g.left) * den, int64_t{p.left} + dx),
          Linear(double(int64_t{p.bottom} - p.top) * num, double(int64_t{pt.y} - g.top),
                 double(int64_t{g.bottom} - g.top) * den, int64_t{p.top} + dy)};
}

void GeoInfo::PixelToGeoScaled(CPoint& pt, int num, int den, int dx, int dy) const
{
    const CRect& p = m_rectPixel;
    const CRect& g = m_rectGeo;
    if (p.right == p.left || p.bottom == p.top || num == 0 || den == 0) {
        pt = {0, 0};
        return;
    }
    // Inverse of GeoToPixelScaled: the offset comes off first, then the zoom is divided out. Pixel
    // 150 with dx = -50 at zoom 2/1 becomes 200, and 7990 x 200 / (799 x 2) is 1000 units from the
    // west edge.
    pt = {Linear(double(int64_t{g.right} - g.left) * den, double(int64_t{pt.x} - p.left - dx),
                 double(int64_t{p.right} - p.left) * num, g.left),
          Linear(double(int64_t{g.bottom} - g.top) * den, double(int64_t{pt.y} - p.top - dy),
                 double(int64_t{p.bottom} - p.top) * num, g.top)};
}

namespace {

// Both corners through the point conversion, which gives (0, 0) for a
// degenerate reference, so such a rect comes out empty.
template <class Convert>
void ConvertCorners(CRect& r, Convert convert)
{
    CPoint a{r.left, r.top};
    CPoint b{r.right, r.bottom};
    convert(a);
    convert(b);
    // The corners are not sorted, so a geographic rectangle keeps north as top even though its
    // value is the larger one.
    r = {a.x, a.y, b.x, b.y};
}

}  // namespace

void GeoInfo::GeoRectToPixelRect(CRect& r, int num, int den, int dx, int dy) const
{
    ConvertCorners(r, [&](CPoint& pt) { GeoToPixelScaled(pt, num, den, dx, dy); });
}

void GeoInfo::PixelRectToGeoRect(CRect& r, int num, int den, int dx, int dy) const
{
    ConvertCorners(r, [&](CPoint& pt) { PixelToGeoScaled(pt, num, den, dx, dy); });
}

// Appends to both lists and raises the count, so that index i means the same link in each;
// duplicate names are accepted.
bool GeoInfo::AddLink(const std::string& name, const CRect& rect)
{
    m_linkNames.Add(name);
    m_linkRects.push_back(rect);
    m_linkRects.shrink_to_fit();
    ++m_nLinkCount;
    return true;
}

bool GeoInfo::RemoveLink(const std::string& title)
{
    for (int i = 0; i < m_nLinkCount && i < m_linkNames.GetSize(); ++i) {
        const std::string& name = m_linkNames[i];
        // Names are native paths, so the part after the last slash is compared: "maps/a.mix" is
        // found by "a.mix".
        const size_t slash = name.find_last_of('/');
        const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
        if (fileName != title)
            continue;
        m_linkNames.RemoveAt(i);
        m_linkRects.erase(m_linkRects.begin() + i);
        m_linkRects.shrink_to_fit();
        --m_nLinkCount;
        return true;
    }
    return false;
}

// Starts a search that NextHit continues; call it before each new round of hits.
void GeoInfo::BeginHitTest(int x, int y)
{
    m_ptHit = {x, y};
    m_nHitIndex = 0;
}

// Resumes behind the previous hit: if links 0 and 2 hold the point, successive calls return 0, 2
// and -1.
int GeoInfo::NextHit()
{
    const int count = std::min<int>(m_nLinkCount, static_cast<int>(m_linkRects.size()));
    for (int i = std::max(m_nHitIndex, 0); i < count; ++i) {
        const CRect& r = m_linkRects[i];
        // Top is north and so the larger value. West and north edges count as inside, east and
        // south do not, so a point on the border of two adjoining rectangles hits one of them.
        if (r.left <= m_ptHit.x && m_ptHit.x < r.right && r.bottom < m_ptHit.y && m_ptHit.y <= r.top) {
            m_nHitIndex = i + 1;
            return i;
        }
    }
    m_nHitIndex = count;
    return -1;
}

void GeoInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The load branch reads the fields in this same order, so a change here needs its
        // counterpart there.
        ar << static_cast<int32_t>(m_nKind) << m_strDescription << m_rectPixel << m_rectGeo
           << NativeToStoredPath(m_strPath);
        m_objects.Serialize(ar);
        ar << static_cast<uint32_t>(m_nLinkCount);
        CStringArray stored;
        for (const std::string& name : m_linkNames.Items())
            stored.Add(NativeToStoredPath(name));
        stored.Serialize(ar);
        for (int i = 0; i < m_nLinkCount; ++i)
            ar << m_linkRects[i];
        return;
    }
    // Values go into locals, and the members are assigned after the last read. An exception
    // therefore leaves them as they were, apart from the object array, which is emptied earlier.
    int32_t kind = 0;
    std::string description;
    CRect pixel;
    CRect geo;
    std::string path;
    ar >> kind >> description >> pixel >> geo >> path;
    // The object array is stored but never filled. Objects in it would be
    // owned here while back-references can share them with other owners, so
    // a file that fills it is refused before anything is created.
    if (ar.ReadCount() != 0)
        throw CArchiveException(CArchiveException::generic);
    DeleteObjects();
    uint32_t linkCount = 0;
    ar >> linkCount;
    CStringArray names;
    names.Serialize(ar);
    // The names and the rectangles must agree with the count.
    if (linkCount != static_cast<uint32_t>(names.GetSize()))
        throw CArchiveException(CArchiveException::generic);
    // The count comes from the file, so it is checked at 16 bytes a rectangle before the vector is
    // sized by it.
    ar.CheckAvailable(linkCount, 16);
    std::vector<CRect> rects(linkCount);
    for (CRect& r : rects)
        ar >> r;

    m_nKind = kind;
    m_strDescription = description;
    m_rectPixel = pixel;
    m_rectGeo = geo;
    m_strPath = StoredToNativePath(path);
    m_nLinkCount = static_cast<int>(linkCount);
    m_linkNames.RemoveAll();
    for (const std::string& name : names.Items())
        m_linkNames.Add(StoredToNativePath(name));
    m_linkRects = std::move(rects);
    // A hit search begun on the old links would be meaningless for the new ones.
    m_ptHit = {0, 0};
    m_nHitIndex = 0;

    // An upper-case extension at the start of the description marks a grayscale picture. It has to
    // be read before SetFile, which replaces the description with the lower-case text of the
    // table.
    const std::string head = m_strDescription.substr(0, 4);
    m_bGrayscale = head == ".JPG" || head == ".SPG";
    // The result is ignored: when the map file cannot be read, the stored rectangles remain in
    // use.
    SetFile(m_strPath);
    if (m_bGrayscale)
        m_strDescription = MbcsUpper(m_strDescription);
}
