/*
 * Keeps one map window's zoom level, ratio and centre, and converts between its client pixels and
 * map coordinates. The centre is held in zoomed picture pixels, and the client and map conversions
 * derive their offset from it and the client rectangle, so a change of ratio needs a new centre
 * and extent as well. OnInitialUpdate loads the map and restores the saved state. After that,
 * OnUpdate turns the document's hints into repaints, recentring or selection changes. The level
 * itself is also pushed into the document's raster image or map index, and activation pushes it
 * again along with the status text and the auto-scroll timer.
 */
#include "mapdoc/plennaproview.h"

#include <cmath>
#include <cstdlib>

#include "mapdoc/customexport.h"
#include "mapdoc/customimport.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/rectops.h"
#include "platform/framework/oledroptarget.h"
#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/filedialog.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QWidget>

// One flag for the whole program, set when an activated view starts its auto-scroll timer and
// cleared on deactivation.
bool theViewTimerRunning = false;

namespace {

constexpr unsigned kAutoScrollTimer = 1;

}  // namespace

CPlennaProView::CPlennaProView()
{
    // Each zoom direction has two command numbers, which share a handler here and an update
    // handler below, so both are enabled and disabled together.
    MapCommand(ID_ZOOM_IN, [this] { OnZoom(+1); });
    MapCommand(ID_ZOOM_IN_KEY, [this] { OnZoom(+1); });
    MapCommand(ID_ZOOM_OUT, [this] { OnZoom(-1); });
    MapCommand(ID_ZOOM_OUT_KEY, [this] { OnZoom(-1); });
    // The command's distance from ID_LEVEL_FIRST is the zero-based level: ID_LEVEL_FIRST itself
    // selects level 0, which the status text shows as 1.
    MapCommandRange(ID_LEVEL_FIRST, ID_LEVEL_LAST,
                    std::function<void(unsigned)>([this](unsigned id) { SetLevel(int(id - ID_LEVEL_FIRST)); }));
    MapCommand(ID_SCROLL_UP, [this] { MoveCenter(0, -ScrollStep(96)); });
    MapCommand(ID_SCROLL_DOWN, [this] { MoveCenter(0, ScrollStep(96)); });
    MapCommand(ID_SCROLL_LEFT, [this] { MoveCenter(-ScrollStep(128), 0); });
    MapCommand(ID_SCROLL_RIGHT, [this] { MoveCenter(ScrollStep(128), 0); });
    MapCommand(ID_HALF_LEFT, [this] { MoveCenter(-(ScrollStep(128) / 2), 0); });
    MapCommand(ID_HALF_RIGHT, [this] { MoveCenter(ScrollStep(128) / 2, 0); });
    MapCommand(ID_HALF_UP, [this] { MoveCenter(0, -(ScrollStep(96) / 2)); });
    MapCommand(ID_HALF_DOWN, [this] { MoveCenter(0, ScrollStep(96) / 2); });
    MapCommand(ID_CENTER_HERE, &CPlennaProView::OnCenterHere);
    MapCommand(ID_MOVE_TO_MARK, &CPlennaProView::OnMoveToMark);
    MapCommand(ID_EXPORT_CUSTOM_INFO, &CPlennaProView::OnExportCustomInfo);
    MapUpdate(ID_EXPORT_CUSTOM_INFO, [this](CCmdUI* ui) { ui->Enable(!m_selection.IsEmpty()); });
    // The handler's bool result decides the routing: false passes the command on, which lets the
    // document open the map's own property sheet when no object takes it. That is also why its
    // update handler enables it unconditionally.
    MapCommandEx(ID_MAP_PROPERTIES, [this](unsigned) { return OnEditProperties(); });
    MapUpdate(ID_ZOOM_IN, &CPlennaProView::OnUpdateZoomIn);
    MapUpdate(ID_ZOOM_IN_KEY, &CPlennaProView::OnUpdateZoomIn);
    MapUpdate(ID_ZOOM_OUT, &CPlennaProView::OnUpdateZoomOut);
    MapUpdate(ID_ZOOM_OUT_KEY, &CPlennaProView::OnUpdateZoomOut);
    // The range registrations rely on the command numbers being consecutive from the first to the
    // last name given; a number inserted between them would get the same update handler.
    MapUpdateRange(ID_SCROLL_UP, ID_SCROLL_RIGHT, &CPlennaProView::OnUpdateScroll);
    MapUpdateRange(ID_HALF_LEFT, ID_HALF_DOWN, &CPlennaProView::OnUpdateScroll);
    MapUpdate(ID_MOVE_TO_MARK, &CPlennaProView::OnUpdateMoveToMark);
    MapUpdate(ID_MAP_PROPERTIES, [](CCmdUI* ui) { ui->Enable(true); });
    MapInputCommands();
    MapAreaCommands();
    MapClipboardCommands();
}

CPlennaProView::~CPlennaProView()
{
    // A view that goes without its window being destroyed is forgotten too.
    if (!goneReported_)
        TheMapDocHost().OnMapViewGone(this);
    // The flag is shared, so only the active view may clear it; an inactive one would wipe out the
    // state of the view whose timer is running.
    if (m_bActive && theViewTimerRunning)
        theViewTimerRunning = false;
    if (m_pMeasureObj)
        m_pMeasureObj->Remove();
}

void CPlennaProView::OnDestroy()
{
    // Set so that the destructor does not report the same view to the host a second time.
    goneReported_ = true;
    TheMapDocHost().OnMapViewGone(this);
    CView::OnDestroy();
}

// The cast is not checked at run time, so this view may only be attached to a CPlennaProDoc.
// Without a document the result is null.
CPlennaProDoc* CPlennaProView::GetDocument() const { return static_cast<CPlennaProDoc*>(CView::GetDocument()); }

QWidget* CPlennaProView::MakeViewWidget(QWidget* parent)
{
    // No background brush: every paint covers the whole clip box.
    QWidget* widget = CView::MakeViewWidget(parent);
    widget->setAutoFillBackground(false);
    // Qt then skips erasing before a paint, so any pixel a paint leaves out would keep its old
    // content.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    return widget;
}

// The null test lets the coordinate conversions be called before a document is attached; they then
// return their zero results.
bool CPlennaProView::IsMapLoaded() const { return GetDocument() && GetDocument()->IsMapLoaded(); }

// Works from the stored m_rectClient, not from the window, so that rectangle must be current
// before any conversion.
CPoint CPlennaProView::ClientCenter() const
{
    return {(m_rectClient.left + m_rectClient.right) / 2, (m_rectClient.top + m_rectClient.bottom) / 2};
}

// Besides returning the ratio, this switches the document's raster image or map index to the
// level, so it is also called just for that effect. Other map kinds get 1:1 and nothing is
// switched. It needs an attached document.
void CPlennaProView::LevelZoom(int level, int* num, int* den)
{
    CPlennaProDoc* doc = GetDocument();
    *num = 1;
    *den = 1;
    if (doc->GetMapKind() == kMapKindRaster) {
        CRasterImage::GetZoomRatio(level, num, den);
        doc->m_rasterImage.SetZoom(level);
    } else if (doc->GetMapKind() == kMapKindVector) {
        CMapIndex::GetVectorLevelZoom(level, num, den);
        doc->m_mapIndex.SetLevel(level);
    }
}

void CPlennaProView::OnInitialUpdate()
{
    CPlennaProDoc* doc = GetDocument();
    // The result is not used because IsMapLoaded decides below. Without a map the ratio stays 0:0,
    // which the conversions test for before dividing.
    doc->LocateAndLoadMap();
    m_nEditMode = 9;
    m_nNum = m_nDen = m_nLevel = 0;
    GetClientRect(&m_rectClient);
    if (doc->IsMapLoaded()) {
        int level = 3;
        if (doc->GetMapKind() == kMapKindRaster)
            level = CRasterImage::GetZoomRange(&m_nMinLevel, &m_nMaxLevel);
        else if (doc->GetMapKind() == kMapKindVector)
            level = CMapIndex::GetVectorZoomRange(&m_nMinLevel, &m_nMaxLevel);
        int num = 1, den = 1;
        // This first call supplies the ratio that serves as the default for the profile reads
        // below.
        LevelZoom(level, &num, &den);
        m_ptAnchor = {-1, -1};

        // The document's path names the profile section, so each saved file keeps its own view
        // state, while documents without a path share the section of the untitled name.
        const std::string section = doc->GetPathName().empty() ? CP932("名称未設定") : doc->GetPathName();
        CWinApp* app = AfxGetApp();
        int viewX = 0, viewY = 0;
        if (app) {
            num = app->GetProfileInt(section, "num", num);
            den = app->GetProfileInt(section, "denom", den);
            level = app->GetProfileInt(section, "factor", level);
            viewX = app->GetProfileInt(section, "viewx", 0);
            viewY = app->GetProfileInt(section, "viewy", 0);
        }
        // A hand-edited profile must not divide by zero or name a level the map lacks.
        if (num <= 0 || den <= 0 || level < m_nMinLevel || level > m_nMaxLevel) {
            // One bad value discards level and ratio together, since they belong to each other.
            // The saved centre is still used. Null pointers ask only for the default level and
            // leave the limits read above alone.
            level = doc->GetMapKind() == kMapKindRaster   ? CRasterImage::GetZoomRange(nullptr, nullptr)
                    : doc->GetMapKind() == kMapKindVector ? CMapIndex::GetVectorZoomRange(nullptr, nullptr)
                                                          : 3;
            LevelZoom(level, &num, &den);
        }
        m_nNum = num;
        m_nDen = den;
        m_nLevel = level;
        int ignoredNum, ignoredDen;
        // The level may have come from the profile, so the map has to be switched to it. The ratio
        // returned is dropped in favour of the one already stored.
        LevelZoom(level, &ignoredNum, &ignoredDen);

        const CRect& pixel = doc->m_geoInfo.m_rectPixel;
        // The pixel rectangle's right and bottom are the last pixels, hence the + 1: a right edge
        // of 799 at ratio 1:2 gives an extent of 400.
        m_rectExtent = {0, 0, MulDiv(pixel.right + 1, num, den), MulDiv(pixel.bottom + 1, num, den)};
        CPoint mapPixel;
        // Zero stands for "not saved", so both values must be nonzero to count; otherwise the view
        // starts at the middle of the geographic rectangle.
        if (viewX != 0 && viewY != 0) {
            mapPixel = doc->m_geoInfo.GeoToPixel(viewX, viewY);
        } else {
            const CRect& geo = doc->m_geoInfo.m_rectGeo;
            mapPixel = doc->m_geoInfo.GeoToPixel((geo.left + geo.right) / 2, (geo.top + geo.bottom) / 2);
        }
        m_ptCenter = {MulDiv(mapPixel.x, num, den), MulDiv(mapPixel.y, num, den)};
        UpdateLevelText();
    }
    CView::OnInitialUpdate();
}

// The offset passed on is the client position of zoomed pixel (0, 0). With a client centre of
// (400, 300) and m_ptCenter (1000, 500) it is (-600, -200), so zoomed pixel 1000 appears at client
// x 400. The other three conversions use the same offset. Without a map the result is (0, 0),
// which is also a valid map point, so callers that care must check IsMapLoaded first.
CPoint CPlennaProView::ClientToMap(const CPoint& client) const
{
    if (!IsMapLoaded() || m_nNum == 0 || m_nDen == 0)
        return {0, 0};
    const CPoint c = ClientCenter();
    CPoint p = client;
    GetDocument()->m_geoInfo.PixelToGeoScaled(p, m_nNum, m_nDen, c.x - m_ptCenter.x, c.y - m_ptCenter.y);
    return p;
}

CRect CPlennaProView::ClientToMapRect(const CRect& client) const
{
    if (!IsMapLoaded() || m_nNum == 0 || m_nDen == 0)
        return {};
    const CPoint c = ClientCenter();
    CRect r = client;
    GetDocument()->m_geoInfo.PixelRectToGeoRect(r, m_nNum, m_nDen, c.x - m_ptCenter.x, c.y - m_ptCenter.y);
    return r;
}

CPoint CPlennaProView::MapToClient(const CPoint& map) const
{
    if (!IsMapLoaded() || m_nNum == 0 || m_nDen == 0)
        return {0, 0};
    const CPoint c = ClientCenter();
    CPoint p = map;
    GetDocument()->m_geoInfo.GeoToPixelScaled(p, m_nNum, m_nDen, c.x - m_ptCenter.x, c.y - m_ptCenter.y);
    return p;
}

CRect CPlennaProView::MapToClientRect(const CRect& map) const
{
    if (!IsMapLoaded() || m_nNum == 0 || m_nDen == 0)
        return {};
    const CPoint c = ClientCenter();
    CRect r = map;
    GetDocument()->m_geoInfo.GeoRectToPixelRect(r, m_nNum, m_nDen, c.x - m_ptCenter.x, c.y - m_ptCenter.y);
    // Latitude grows northward while client y grows downward, so the converted edges can come out
    // swapped; callers get them in order.
    return NormalizedRect(r);
}

CPoint CPlennaProView::GetCenterGeoPoint() const { return ClientToMap(ClientCenter()); }

// Undoes the zoom on m_ptCenter directly, without the client rectangle, so the window size has no
// influence. At ratio 1:2 a centre x of 1000 is map pixel 2000.
CPoint CPlennaProView::GetViewCenterGeo() const
{
    if (!IsMapLoaded() || m_nNum == 0 || m_nDen == 0)
        return {0, 0};
    return GetDocument()->m_geoInfo.PixelToGeo(MulDiv(m_ptCenter.x, m_nDen, m_nNum),
                                               MulDiv(m_ptCenter.y, m_nDen, m_nNum));
}

void CPlennaProView::OnUpdate(CView*, intptr_t hint, CObject* hintObject)
{
    // Hints outside 0 to 9 are ignored, and without a loaded map all hints are, including those
    // that would change the selection.
    if (!IsMapLoaded() || hint < 0 || hint >= 10)
        return;
    CPlennaProDoc* doc = GetDocument();
    // Shared by the two centring hints. The anchor is dropped even when the centre stays the same,
    // but the repaint and the pointer coordinates are only renewed on a real move.
    auto centreOnMapPoint = [this, doc](const CPoint& map) {
        const CPoint pixel = doc->m_geoInfo.GeoToPixel(map.x, map.y);
        const CPoint centre{MulDiv(pixel.x, m_nNum, m_nDen), MulDiv(pixel.y, m_nNum, m_nDen)};
        m_ptAnchor = {-1, -1};
        if (centre == m_ptCenter)
            return;
        m_ptCenter = centre;
        Invalidate(true);
        RefreshPointerCoordinates();
    };
    switch (hint) {
    case kHintRepaint: Invalidate(false); break;
    case kHintObject:
        if (auto* obj = dynamic_cast<CDrawObj*>(hintObject))
            InvalObj(obj);
        break;
    case kHintObjectList: {
        auto* list = dynamic_cast<CObjectList*>(hintObject);
        if (!list)
            list = &m_selection;
        for (POSITION pos = list->GetHeadPosition(); pos;)
            InvalObj(static_cast<CDrawObj*>(list->GetNext(pos)));
        break;
    }
    case kHintDeleted: {
        auto* list = dynamic_cast<CObjectList*>(hintObject);
        // RemoveFromSelection changes m_selection inside the loop, so the selection itself must
        // not be the list being walked.
        if (!list || list == &m_selection)
            break;
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            auto* obj = static_cast<CDrawObj*>(list->GetNext(pos));
            InvalObj(obj, true);
            RemoveFromSelection(obj);
        }
        break;
    }
    case kHintOleObjects: {
        CObjectList* list = doc->GetToolList();
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            auto* obj = static_cast<CDrawObj*>(list->GetNext(pos));
            if (obj->GetKind() == kDrawOle)
                InvalObj(obj, true);
        }
        break;
    }
    case kHintCenterRequest: centreOnMapPoint(doc->m_ptCenterRequest); break;
    case kHintResetAnchor:
        m_ptAnchor = {-1, -1};
        Invalidate(true);
        break;
    case kHintMapLoaded: {
        int level = 3;
        if (doc->GetMapKind() == kMapKindRaster)
            level = CRasterImage::GetZoomRange(&m_nMinLevel, &m_nMaxLevel);
        else if (doc->GetMapKind() == kMapKindVector)
            level = CMapIndex::GetVectorZoomRange(&m_nMinLevel, &m_nMaxLevel);
        // A newly loaded map starts at its kind's default level and the middle of its picture;
        // unlike the first update, the profile is not consulted. The ratio must be set before the
        // extent and centre, which are computed from it.
        if (doc->GetMapKind() == kMapKindRaster || doc->GetMapKind() == kMapKindVector) {
            m_nLevel = level;
            LevelZoom(level, &m_nNum, &m_nDen);
        }
        m_ptAnchor = {-1, -1};
        const CRect& pixel = doc->m_geoInfo.m_rectPixel;
        m_rectExtent = {0, 0, MulDiv(pixel.right + 1, m_nNum, m_nDen), MulDiv(pixel.bottom + 1, m_nNum, m_nDen)};
        m_ptCenter = {m_rectExtent.right / 2, m_rectExtent.bottom / 2};
        Invalidate(true);
        break;
    }
    case kHintCenterOn:
        if (auto* point = dynamic_cast<CHintPoint*>(hintObject))
            centreOnMapPoint(point->m_point);
        break;
    case kHintDropSelection:
        // The areas have to be invalidated before RemoveAll, as afterwards nothing tells which
        // objects were selected.
        for (POSITION pos = m_selection.GetHeadPosition(); pos;)
            InvalObj(static_cast<CDrawObj*>(m_selection.GetNext(pos)), true);
        m_selection.RemoveAll();
        break;
    }
}

void CPlennaProView::OnActivateView(bool activate, CView* activateView, CView* deactiveView)
{
    if (activate) {
        theActiveDocument = GetDocument();
        TheMapDocHost().SetStatusPaneText(1, ActivationLevelText());
    }
    CView::OnActivateView(activate, activateView, deactiveView);
    // The handles go with the activation: their area while still drawn.
    if (!activate && m_bActive && !m_selection.IsEmpty())
        OnUpdate(nullptr, kHintObjectList, &m_selection);
    // A drag other than a pan is cancelled through OnCaptureLost while the view still counts as
    // active. A pan is simply ended further down, by releasing the capture.
    if (!activate && m_bActive && GetCapture() == this && !m_bPanning)
        OnCaptureLost();
    m_bActive = activate;
    if (activate) {
        if (TheMapDocHost().m_bAutoScroll) {
            SetTimer(kAutoScrollTimer, TheMapDocHost().m_nAutoScrollInterval);
            theViewTimerRunning = true;
        }
        m_nStillTicks = 0;
    } else {
        KillTimer(kAutoScrollTimer);
        theViewTimerRunning = false;
        if (GetCapture() == this) {
            ReleaseCapture();
            m_bPanning = false;
        }
    }
    // Repeated now that m_bActive has its new value, so that the objects are redrawn with or
    // without their handles to match.
    if (!m_selection.IsEmpty())
        OnUpdate(nullptr, kHintObjectList, &m_selection);
    if (activate)
        TheMapDocHost().SetSelectionSource(this, &m_selection);
}

// Map coordinates count hundredths of an arc second: 360000 to a degree, 6000 to a minute, 100 to
// a second. The split works on the absolute value and cuts off fractions of a second; the sign
// survives only as the east/west and north/south words.
std::string CPlennaProView::CoordinateText(const CPoint& mapPoint)
{
    auto dms = [](int v, int* d, int* m, int* s) {
        const int64_t a = std::llabs(int64_t{v});
        *d = static_cast<int>(a / 360000);
        *m = static_cast<int>((a % 360000) / 6000);
        *s = static_cast<int>((a % 6000) / 100);
    };
    int xd, xm, xs, yd, ym, ys;
    dms(mapPoint.x, &xd, &xm, &xs);
    dms(mapPoint.y, &yd, &ym, &ys);

    // Maidenhead locator: field, square and sub-square, longitude first.
    const double L = (mapPoint.x / 360000.0 + 180.0) / 20.0;
    // Each step takes the fraction left by the one before and scales it to the next division: 10
    // squares, then 24 sub-squares. Longitude 139.76 gives 15.988, 9.88 and 21.12, so P, 9 and V;
    // latitude 35.6875 gives 12.56875, 5.6875 and 16.5, so M, 5 and Q. The locator is [PM95VQ].
    const double B = (mapPoint.y / 360000.0 + 90.0) / 10.0;
    const double L1 = (L - std::floor(L)) * 10.0;
    const double B1 = (B - std::floor(B)) * 10.0;
    const double L2 = (L1 - std::floor(L1)) * 24.0;
    const double B2 = (B1 - std::floor(B1)) * 24.0;
    const char locator[] = {'[',
                            static_cast<char>('A' + static_cast<int>(std::floor(L))),
                            static_cast<char>('A' + static_cast<int>(std::floor(B))),
                            static_cast<char>('0' + static_cast<int>(std::floor(L1))),
                            static_cast<char>('0' + static_cast<int>(std::floor(B1))),
                            static_cast<char>('A' + static_cast<int>(std::floor(L2))),
                            static_cast<char>('A' + static_cast<int>(std::floor(B2))),
                            ']',
                            '\0'};
    return CFormat(CP932("%s %d度%02d分%02d秒 %s %d度%02d分%02d秒 %s").c_str(),
                   (mapPoint.x >= 0 ? CP932("東経") : CP932("西経")).c_str(), xd, xm, xs,
                   (mapPoint.y >= 0 ? CP932("北緯") : CP932("南緯")).c_str(), yd, ym, ys, locator);
}

std::string CPlennaProView::LevelText() const
{
    const CPlennaProDoc* doc = GetDocument();
    // The ratio is zero until a map has been set up; 1 keeps the divisions below valid.
    const int num = m_nNum == 0 ? 1 : m_nNum;
    const int den = m_nDen == 0 ? 1 : m_nDen;
    // A geographic left edge of 0 is taken as having no geo-reference, so a zoom percentage
    // replaces the scale: 1:2 shows as 50%.
    if (doc->m_geoInfo.m_rectGeo.left == 0)
        return CFormat(CP932("ﾚﾍﾞﾙ%d:%d%%").c_str(), m_nLevel + 1, num * 100 / den);
    // Zooming out enlarges the denominator: a 1/25000 map at ratio 1:2 becomes 50000. Exact
    // multiples of 10000 are shortened with the Japanese unit for ten thousand, here 1/5万.
    const int scale = MulDiv(ScaleDenominator(doc->m_geoInfo), den, num);
    if (scale % 10000 == 0)
        return CFormat(CP932("ﾚﾍﾞﾙ%d:1/%d万").c_str(), m_nLevel + 1, scale / 10000);
    return CFormat(CP932("ﾚﾍﾞﾙ%d:1/%d").c_str(), m_nLevel + 1, scale);
}

std::string CPlennaProView::ActivationLevelText()
{
    CPlennaProDoc* doc = GetDocument();
    if (doc->GetMapKind() != kMapKindRaster && doc->GetMapKind() != kMapKindVector)
        return CP932("不明");
    int num = 1, den = 1;
    // Called mainly to put the document's map back on this view's level, as the level is kept in
    // the document and not per view. The ratio it returns serves only the text for a map that is
    // not loaded.
    LevelZoom(m_nLevel, &num, &den);
    if (doc->IsMapLoaded())
        return LevelText();
    return CFormat(CP932("ﾚﾍﾞﾙ%d:%d%%").c_str(), m_nLevel + 1, num * 100 / den);
}

void CPlennaProView::UpdateLevelText() { TheMapDocHost().SetStatusPaneText(1, LevelText()); }

void CPlennaProView::OnExportCustomInfo()
{
    if (m_selection.IsEmpty())
        return;
    // The first selected object stands for the whole selection: only when it is an icon are the
    // text formats offered, and the same flag goes into the choice of export kind.
    const auto* first = static_cast<const CDrawObj*>(m_selection.GetHead());
    const bool firstIsIcon = first && first->GetKind() == kDrawIcon;
    const std::string& filter = firstIsIcon
                                    ? CP932("ｶｽﾀﾑ情報ﾌｧｲﾙ (*.cdb) | *.cdb|ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv, *.txt) | *.csv; *.txt||")
                                    : CP932("ｶｽﾀﾑ情報ﾌｧｲﾙ (*.cdb) | *.cdb||");
    // A save dialog, so that a new file can be named and an old one is asked about.
    CFileDialog dlg(false, "cdb", "名称未設定", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_LONGNAMES,
                    filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName();
    const ExportKind kind = ExportKindOf(path, firstIsIcon);
    // ExportKind::None ends the command without writing or reporting anything; the message appears
    // only when an export was tried and failed.
    if (kind != ExportKind::None && !ExportCustomInfo(path, kind, m_selection))
        AfxMessageBox(ExportFailureText(path), MB_ICONSTOP);
}
