// Map-area pictures and map commands of the map view: the measuring range
// rendered as a picture (copied to the clipboard or cut out to a grey bitmap
// with its companion file) and the conversion of a JPEG map to a split JPEG.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <numeric>
#include <system_error>

#include "mapdoc/drawobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapcutout.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapengine/dialogs/jpegsplitdlg.h"
#include "mapengine/geodesy.h"
#include "mapengine/styletable.h"
#include "mapengine/workdir.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/draw/dc.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/filedialog.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace fs = std::filesystem;

namespace {

// The largest picture made: beyond it the bitmap, the paint's own
// off-screen bitmap and the packed copy would not fit a working memory.
constexpr int64_t kMaxAreaPixels = 40'000'000;

void ReportNoMemory()
{
    AfxMessageBox(CP932("イメージ作成に必要なメモリ領域の確保が出来ませんでした。"), MB_ICONSTOP);
}

// Upright in map terms: left west of right, top north of bottom.
CRect MapOrientedRect(const CRect& r)
{
    return {std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right),
            std::min(r.top, r.bottom)};
}

size_t ColorTableEntries(const BITMAPINFOHEADER& h)
{
    if (h.biClrUsed)
        return h.biClrUsed;
    switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 32: return 3;
    default: return 0;
    }
}

// A packed device-independent bitmap of 24 bits per pixel: information
// header, colour table, bottom-up rows. Empty when it cannot be made.
std::unique_ptr<uint8_t[]> PackedDib(const CBitmap& picture, size_t* bytes)
{
    CDC screen;
    BITMAPINFOHEADER header;
    header.biBitCount = 24;
    const CSize size = picture.GetBitmapDimension();
    if (screen.GetDIBits(&picture, 0, unsigned(size.cy), nullptr, 0, &header, DIB_RGB_COLORS) != size.cy)
        return nullptr;
    const size_t offset = sizeof header + 4 * ColorTableEntries(header);
    *bytes = offset + header.biSizeImage;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[*bytes]);
    if (!block)
        return nullptr;
    std::memset(block.get(), 0, offset);
    std::memcpy(block.get(), &header, sizeof header);
    if (screen.GetDIBits(&picture, 0, unsigned(size.cy), block.get() + offset, header.biSizeImage, &header,
                         DIB_RGB_COLORS) != size.cy)
        return nullptr;
    return block;
}

}  // namespace

void CPlennaProView::MapAreaCommands()
{
    MapCommand(ID_MAP_CUTOUT, &CPlennaProView::OnMapCutout);
    MapUpdate(ID_MAP_CUTOUT,
              [this](CCmdUI* ui) { ui->Enable(m_nEditMode == kEditNormal && m_pMeasureObj != nullptr); });
    MapCommand(ID_SPLIT_JPEG, &CPlennaProView::OnSplitJpeg);
    MapUpdate(ID_SPLIT_JPEG, [this](CCmdUI* ui) {
        const CPlennaProDoc* doc = GetDocument();
        ui->Enable(doc && doc->IsMapLoaded() &&
                   (doc->GetMapKind() == kMapKindRaster || doc->m_rasterImage.GetType() == CRasterImage::kJpeg));
    });
}

bool CPlennaProView::RenderMapArea(CBitmap* picture)
{
    if (!m_pMeasureObj || !IsMapLoaded() || m_nNum <= 0 || m_nDen <= 0)
        return false;
    const CRect r = MapToClientRect(m_pMeasureObj->m_position);
    const int64_t width = int64_t{r.right} - r.left;
    const int64_t height = int64_t{r.bottom} - r.top;
    if (width <= 0 || height <= 0) {
        AfxMessageBox(CP932("選択範囲に幅か高さがないので、地図面のイメージを作れません。"), MB_ICONSTOP);
        return false;
    }
    // A picture map is stretched from whole picture pixels: the drawing
    // starts in the same phase of the pixel grid as the window's (q display
    // pixels make whole picture pixels) and spans whole picture pixels, up
    // to q - 1 pixels before and after the range, which are cut off.
    const CPoint oldCentre = ClientCenter();
    const int64_t q = m_nNum / std::gcd(m_nNum, m_nDen);
    struct Span {
        int64_t before = 0;
        int64_t length = 0;
    };
    // start and length of the range and the window's start, in display pixels.
    auto span = [q](int64_t start, int64_t length, int64_t windowStart) {
        Span s;
        // From the map's edge, as a window that shows the edge.
        if (start > 0)
            s.before = ((start - std::max<int64_t>(windowStart, 0)) % q + q) % q;
        const int64_t visibleStart = std::max<int64_t>(start - s.before, 0);
        const int64_t end = start + length;
        s.length = s.before + length + ((visibleStart - end) % q + q) % q;
        return s;
    };
    const Span spanX = span(int64_t{m_ptCenter.x} - oldCentre.x + r.left, width,
                            int64_t{m_ptCenter.x} - oldCentre.x + m_rectClient.left);
    const Span spanY = span(int64_t{m_ptCenter.y} - oldCentre.y + r.top, height,
                            int64_t{m_ptCenter.y} - oldCentre.y + m_rectClient.top);
    const int64_t padX = spanX.before, padY = spanY.before;
    const int64_t fullWidth = spanX.length, fullHeight = spanY.length;
    // The centre that puts the drawing's top-left corner at (0, 0).
    const int64_t centreX = int64_t{m_ptCenter.x} + r.left - padX + fullWidth / 2 - oldCentre.x;
    const int64_t centreY = int64_t{m_ptCenter.y} + r.top - padY + fullHeight / 2 - oldCentre.y;
    const bool representable =
        centreX >= INT32_MIN && centreX <= INT32_MAX && centreY >= INT32_MIN && centreY <= INT32_MAX;
    CDC screen;
    CDC memDC;
    CBitmap full;
    if (fullWidth * fullHeight > kMaxAreaPixels || !representable || !memDC.CreateCompatibleDC(&screen) ||
        !full.CreateCompatibleBitmap(&screen, int(fullWidth), int(fullHeight))) {
        ReportNoMemory();
        return false;
    }

    const CRect savedClient = m_rectClient;
    const CPoint savedCentre = m_ptCenter;
    // The paint's own off-screen bitmap of the window is kept.
    const CBitmap savedOffscreen = m_offscreen;
    const CRect area{0, 0, int(fullWidth), int(fullHeight)};
    m_rectClient = area;
    m_ptCenter = CPoint{int(centreX), int(centreY)};

    CBitmap* oldBitmap = memDC.SelectObject(&full);
    // Patterns drawn straight into the context fall as they fall in the window.
    auto phase = [](int64_t v) { return int(((v % 8) + 8) % 8); };
    memDC.SetBrushOrg(phase(padX - r.left), phase(padY - r.top));
    memDC.IntersectClipRect(area);
    memDC.FillSolidRect(area, TheStyleTable().Entry(4).color);
    // As the window paints: the map and what lies on it only within the map's extent.
    const CPoint cc = ClientCenter();
    const CRect map = IntersectRects(OffsetRect(m_rectExtent, cc.x - m_ptCenter.x, cc.y - m_ptCenter.y), area);
    if (!map.IsRectEmpty()) {
        memDC.IntersectClipRect(map);
        CDrawObj* range = m_pMeasureObj;
        m_pMeasureObj = nullptr;
        OnPrepareDC(&memDC);
        OnDraw(&memDC);
        m_pMeasureObj = range;
    }
    memDC.SetViewportOrg(0, 0);
    memDC.SetWindowOrg(0, 0);
    memDC.SetMapMode(MM_TEXT);
    memDC.SelectObject(oldBitmap);

    m_offscreen = savedOffscreen;
    m_rectClient = savedClient;
    m_ptCenter = savedCentre;

    if (fullWidth == width && fullHeight == height) {
        *picture = full;
        return true;
    }
    const QImage range = full.Image().copy(int(padX), int(padY), int(width), int(height));
    full.DeleteObject();
    if (!picture->CreateFromImage(range)) {
        ReportNoMemory();
        return false;
    }
    return true;
}

bool CPlennaProView::CopyMapArea()
{
    if (!m_pMeasureObj || !qGuiApp)
        return false;
    CBitmap picture;
    if (!RenderMapArea(&picture))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setImage(picture.Image());
    theCopiedAreaRect = MapOrientedRect(m_pMeasureObj->m_position);
    return true;
}

void CPlennaProView::OnMapCutout()
{
    if (m_nEditMode != kEditNormal || !m_pMeasureObj)
        return;
    CPlennaProDoc* doc = GetDocument();
    // What the files record, taken before the dialog's modal loop.
    int num = 1, den = 1;
    LevelZoom(m_nLevel, &num, &den);
    const std::string companion =
        CutOutCompanionBytes(m_pMeasureObj->m_position, MulDiv(ScaleDenominator(doc->m_geoInfo), den, num));
    size_t bytes = 0;
    std::unique_ptr<uint8_t[]> dib;
    {
        CBitmap picture;
        if (!RenderMapArea(&picture))
            return;
        dib = PackedDib(picture, &bytes);
    }
    if (!dib) {
        ReportNoMemory();
        return;
    }

    // The dialog opens in "MapPool" under the program folder, made when missing.
    const std::string pool = ResolvePathNoCase(JoinPath(ProgramFolder(), "MapPool"));
    std::error_code ec;
    if (!FindPathNoCase(pool))
        fs::create_directories(pool, ec);
    CWorkDir work("MapPool");
    CFileDialog dlg(false, "bmp", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_LONGNAMES,
                    CP932("BMPﾌｧｲﾙ (*.bmp) | *.bmp| 全てのﾌｧｲﾙ (*.*) | *.*||"), this);
    // Named too, so that a dialog that remembers the last folder still starts there.
    if (work.Switched())
        dlg.m_ofn.initialName = work.Folder() + "/";
    if (dlg.DoModal() != IDOK)
        return;
    // The view may have gone in the dialog's loop: from here on only what was taken.
    const std::string chosen = dlg.GetPathName();
    const std::string bitmapPath = chosen.empty() ? chosen : fs::absolute(chosen, ec).lexically_normal().string();
    const std::string companionPath = CutOutCompanionPath(bitmapPath);
    if (bitmapPath.empty() || companionPath.empty()) {
        AfxMessageBox(CFormat(CP932("%s\n\nこの名前では範囲を記録するﾌｧｲﾙ(.def)がﾋﾞｯﾄﾏｯﾌﾟと同じ名前になります。"
                                    "\n別の名前を指定して下さい。")
                                  .c_str(),
                              Utf8ToCp932(chosen).c_str()),
                      MB_ICONSTOP);
        return;
    }
    for (const std::string& path : {bitmapPath, companionPath})
        if (fs::is_directory(path, ec)) {
            AfxMessageBox(CFormat(CP932("%s\n\nﾌｫﾙﾀﾞと同じ名前なので保存できません。\n別の名前を指定して下さい。").c_str(),
                                  Utf8ToCp932(path).c_str()),
                          MB_ICONSTOP);
            return;
        }
    switch (WriteCutOutFiles(bitmapPath, companionPath, dib.get(), bytes, companion)) {
    case CutOutWrite::Written:
    case CutOutWrite::NoBitmap: break;
    case CutOutWrite::Failed:
        AfxMessageBox(CFormat(CP932("次のﾌｧｲﾙに書き込めませんでした。\n元のﾌｧｲﾙはそのまま残っています。\n\n%s\n%s").c_str(),
                              Utf8ToCp932(bitmapPath).c_str(), Utf8ToCp932(companionPath).c_str()),
                      MB_ICONSTOP);
        break;
    case CutOutWrite::Pending:
        AfxMessageBox(CFormat(CP932("次のﾌｧｲﾙの書き込みが途中で止まりました。\nこのﾌｫﾙﾀﾞに次に切り出すときに完了します。\n\n%s\n%s").c_str(),
                              Utf8ToCp932(bitmapPath).c_str(), Utf8ToCp932(companionPath).c_str()),
                      MB_ICONSTOP);
        break;
    }
}

void CPlennaProView::OnSplitJpeg()
{
    CPlennaProDoc* doc = GetDocument();
    if (!doc || !doc->IsMapLoaded() ||
        (doc->GetMapKind() != kMapKindRaster && doc->m_rasterImage.GetType() != CRasterImage::kJpeg))
        return;
    CRasterImage& image = doc->m_rasterImage;
    if (image.GetType() != CRasterImage::kJpeg) {
        AfxMessageBox(CP932("この地図はJPEGｲﾒｰｼﾞではないので、分割変換できません。"), MB_ICONSTOP);
        return;
    }
    const std::string jpeg = image.GetFileName();
    CJpegSplitDlg dlg(this);
    dlg.m_strName = Utf8ToCp932(doc->m_geoInfo.m_strPath);
    dlg.m_nQuality = TheMapDocHost().GetSplitQuality();
    const Lifeline::Watch alive = doc->Track();
    if (dlg.DoModal() != IDOK)
        return;
    TheMapDocHost().SetSplitQuality(dlg.m_nQuality);
    // The document may have closed or changed its map in the dialog's loop.
    if (!alive.Alive() || image.GetType() != CRasterImage::kJpeg || image.GetFileName() != jpeg)
        return;
    if (!image.SplitToSpeg(dlg.m_nQuality)) {
        // The engine has said why; the document keeps its JPEG map.
        if (!image.IsLoaded())
            image.Load(jpeg);
        return;
    }
    doc->m_geoInfo.m_strPath = image.GetFileName();
    doc->m_geoInfo.m_nKind = kMapKindSplitJpeg;
    doc->m_geoInfo.m_strDescription = CP932(".spg;分割JPEGｲﾒｰｼﾞ");
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, kHintMapLoaded);
    // The views ignore hints without a map: each shows that it has none.
    for (CView* view : doc->Views())
        view->Invalidate(true);
    AfxMessageBox(CP932("変換が終了しました。"), MB_ICONINFORMATION);
}
