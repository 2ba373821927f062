/*
 * Runs the basic page of a map's properties: its file, grey display, pixel size and the position
 * of its four edges. Values go from the host's GeoInfo into members and on to the controls through
 * DoDataExchange; OnOK carries them back, and m_bChanged records whether the map itself was
 * altered. Browsing fills only the page, from a temporary GeoInfo, whereas recompressing and
 * joining rewrite the split-JPEG file at once and have the host reload its picture. m_pHost must
 * be set before the page opens, as the handlers use it unchecked.
 */
#include "mapengine/dialogs/genpropaty.h"

#include "mapengine/dialogs/jpegsplitdlg.h"
#include "mapengine/dialogs/mapmergedlg.h"
#include "mapengine/dialogs/mappropertyhost.h"
#include "mapengine/geoinfo.h"
#include "mapengine/pathhistory.h"
#include "mapengine/rasterimage.h"
#include "mapengine/splitjpeg.h"
#include "mapengine/textfields.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"
#include "platform/ui/uiservices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

const char* const kResolveFailed = "ｲﾒｰｼﾞ文書の参照解決に失敗しました";  // UTF-8

// The four characters of a description that say whether a JPEG map is grey:
// lower case colour, upper case grey; other kinds have no grey display.
enum class GreyBox { Disabled, Unchecked, Checked };

// The match is exact, so mixed case such as ".Jpg" leaves the box disabled.
GreyBox GreyBoxOf(const std::string& description)
{
    const std::string head = description.substr(0, 4);
    if (head == ".jpg" || head == ".spg")
        return GreyBox::Unchecked;
    if (head == ".JPG" || head == ".SPG")
        return GreyBox::Checked;
    return GreyBox::Disabled;
}

// The description without the extension and semicolon that begin it.
std::string TypeText(const std::string& description)
{
    // Four characters of extension and one semicolon make five; a description of just those gives
    // an empty text.
    return description.size() > 5 ? description.substr(5) : std::string();
}

// File name and extension of a native path, as the fields show it (CP932).
std::string NamePart(const std::string& path) { return GetFileNamePart(Utf8ToCp932(path)); }

// Needs the ids to run on without gaps, three per edge: edge 2, field 1 is IDC_LEFT_DEG + 7.
unsigned EdgeControl(int edge, int field) { return CGenPropaty::IDC_LEFT_DEG + unsigned(edge * 3 + field); }

}  // namespace

CGenPropaty::CGenPropaty() : CPropertyPage(CP932("基本"))
{
    MapCommand(IDC_BROWSE, &CGenPropaty::OnBrowse);
    MapCommand(IDC_RECOMPRESS, &CGenPropaty::OnRecompress);
    MapCommand(IDC_UNIFY, &CGenPropaty::OnUnify);
}

void CGenPropaty::CreateControls()
{
    QWidget* w = Widget();
    auto* layout = new QVBoxLayout(w);

    auto* fileRow = new QHBoxLayout;
    auto* file = new QLineEdit;
    file->setMinimumWidth(240);
    auto* browse = new QPushButton(Cp932ToQString(CP932("参照(&R)")));
    fileRow->addWidget(new QLabel(Cp932ToQString(CP932("地図格納ﾌｧｲﾙ"))));
    fileRow->addWidget(file, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    AddControl(IDC_MAP_FILE, file);
    AddControl(IDC_BROWSE, browse);

    auto* boxes = new QHBoxLayout;
    auto* firstShow = new QCheckBox(Cp932ToQString(CP932("最初に表示(&F)")));
    auto* showCustom = new QCheckBox(Cp932ToQString(CP932("ｶｽﾀﾑ情報を表示(&C)")));
    boxes->addWidget(firstShow);
    boxes->addWidget(showCustom);
    boxes->addStretch();
    layout->addLayout(boxes);
    AddControl(IDC_FIRST_SHOW, firstShow);
    AddControl(IDC_SHOW_CUSTOM, showCustom);

    // Takes UTF-8, unlike the neighbouring labels, which go through CP932. The text passed in only
    // stands until the first UpdateData(false).
    auto sunken = [](const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(160);
        return label;
    };
    auto* typeRow = new QHBoxLayout;
    auto* type = sunken("BMP");
    auto* grey = new QCheckBox(Cp932ToQString(CP932("ｸﾞﾚｰｽｹｰﾙ表示(&G)")));
    typeRow->addWidget(new QLabel(Cp932ToQString(CP932("ﾌｧｲﾙ種別"))));
    typeRow->addWidget(type, 1);
    typeRow->addWidget(grey);
    layout->addLayout(typeRow);
    AddControl(IDC_TYPE, type);
    AddControl(IDC_GREY, grey);

    auto* sizeRow = new QHBoxLayout;
    auto* size = sunken("(0,0)-(0,0)");
    sizeRow->addWidget(new QLabel(Cp932ToQString(CP932("物理ｻｲｽﾞ"))));
    sizeRow->addWidget(size, 1);
    layout->addLayout(sizeRow);
    AddControl(IDC_PIXEL_SIZE, size);

    layout->addWidget(new QLabel(Cp932ToQString(CP932("緯度と経度"))));
    auto* grid = new QGridLayout;
    // The labels must follow the order of the edge indexes, left, top, right, bottom, because the
    // row number also selects the controls.
    static const char* const rows[] = {"左端経度 (", "上端緯度 (", "右端経度 (", "下端緯度 ("};
    static const char* const units[] = {"度", "分", "秒)"};
    for (int edge = 0; edge < 4; ++edge) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[edge])), edge, 0);
        auto* sign = new QPushButton(QStringLiteral("-"));
        sign->setCheckable(true);
        sign->setMaximumWidth(28);
        grid->addWidget(sign, edge, 1);
        AddControl(IDC_LEFT_SIGN + unsigned(edge), sign);
        for (int field = 0; field < 3; ++field) {
            auto* edit = new QLineEdit;
            edit->setMaximumWidth(52);
            // Edits take columns 2, 4 and 6 and their units 3, 5 and 7, after the label and the
            // sign button.
            grid->addWidget(edit, edge, 2 + field * 2);
            grid->addWidget(new QLabel(QString::fromUtf8(units[field])), edge, 3 + field * 2);
            AddControl(EdgeControl(edge, field), edit);
        }
    }
    layout->addLayout(grid);

    auto* speg = new QHBoxLayout;
    auto* recompress = new QPushButton(Cp932ToQString(CP932("再圧縮(&S)")));
    auto* unify = new QPushButton(Cp932ToQString(CP932("統合(&U)")));
    speg->addStretch();
    speg->addWidget(recompress);
    speg->addWidget(unify);
    layout->addLayout(speg);
    layout->addStretch();
    AddControl(IDC_RECOMPRESS, recompress);
    AddControl(IDC_UNIFY, unify);
}

void CGenPropaty::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_MAP_FILE, m_strMapFile);
    DDX_Text(pDX, IDC_TYPE, m_strType);
    DDX_Text(pDX, IDC_PIXEL_SIZE, m_strPixelSize);
    for (int edge = 0; edge < 4; ++edge) {
        // Left and right are longitudes, up to 180 degrees; top and bottom are latitudes, up to
        // 90.
        const int limit = edge == kLeft || edge == kRight ? 180 : 90;
        DDX_Text(pDX, EdgeControl(edge, 0), m_edges[edge].degrees);
        // Each range check directly follows the exchange of its field, the order MFC asks for, so
        // that a failed check can be tied to that field.
        DDV_MinMaxInt(pDX, m_edges[edge].degrees, -limit, limit);
        DDX_Text(pDX, EdgeControl(edge, 1), m_edges[edge].minutes);
        DDV_MinMaxInt(pDX, m_edges[edge].minutes, 0, 59);
        DDX_Text(pDX, EdgeControl(edge, 2), m_edges[edge].seconds);
        DDV_MinMaxInt(pDX, m_edges[edge].seconds, 0, 59);
    }
    DDX_Check(pDX, IDC_FIRST_SHOW, m_bFirstShowBox);
    DDX_Check(pDX, IDC_SHOW_CUSTOM, m_bShowCustomBox);
    DDX_Check(pDX, IDC_GREY, m_bGreyBox);
    for (int edge = 0; edge < 4; ++edge)
        DDX_Check(pDX, IDC_LEFT_SIGN + unsigned(edge), m_edges[edge].negative);
}

// Changes only the members; the caller must follow with UpdateData(false) to make them visible.
void CGenPropaty::ShowEdges(const CRect& geo)
{
    m_edges[kLeft] = SplitReferenceAngle(geo.left);
    m_edges[kTop] = SplitReferenceAngle(geo.top);
    m_edges[kRight] = SplitReferenceAngle(geo.right);
    m_edges[kBottom] = SplitReferenceAngle(geo.bottom);
}

void CGenPropaty::ShowPixelSize(const CRect& pixel)
{
    // Four ints of at most 11 characters, 7 characters of punctuation and the final zero need 52
    // bytes, so 64 are enough.
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", pixel.left, pixel.top, pixel.right, pixel.bottom);
    m_strPixelSize = text;
}

bool CGenPropaty::IsSplitJpegMap() const
{
    // Case is ignored because a grey map carries ".SPG". The answer is about the host's current
    // map, not about a file just browsed for.
    return MbcsCompareNoCase(m_pHost->GetGeoInfo().m_strDescription.substr(0, 4), ".spg") == 0;
}

bool CGenPropaty::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_bChanged = false;
    const GeoInfo& geo = m_pHost->GetGeoInfo();
    m_strMapFile = NamePart(geo.m_strPath);
    // Remembered so that OnOK can tell an untouched field from a new name; the field lacks the
    // folder and cannot be compared with the full path.
    m_strShownMapFile = m_strMapFile;
    m_strType = TypeText(geo.m_strDescription);
    const GreyBox grey = GreyBoxOf(geo.m_strDescription);
    GetDlgItem(IDC_GREY)->setEnabled(grey != GreyBox::Disabled);
    m_bGreyBox = grey == GreyBox::Checked;
    ShowPixelSize(geo.m_rectPixel);
    ShowEdges(geo.m_rectGeo);
    // The box works on a copy, so m_bFirstShow keeps its old value unless OnOK runs.
    m_bFirstShowBox = m_bFirstShow;
    m_bShowCustomBox = m_pHost->GetShowCustomInfo();
    // Recompression and joining are for split-JPEG maps, and offered only
    // with "MAKESPEG".
    const bool speg = m_pHost->IsMakeSpeg();
    GetDlgItem(IDC_RECOMPRESS)->setVisible(speg);
    GetDlgItem(IDC_UNIFY)->setVisible(speg);
    GetDlgItem(IDC_RECOMPRESS)->setEnabled(speg && IsSplitJpegMap());
    GetDlgItem(IDC_UNIFY)->setEnabled(speg && IsSplitJpegMap());
    // Comes last, after the members have been filled, to bring them into the controls.
    UpdateData(false);
    return true;
}

// Reads the members only, so the controls must have been exchanged into them beforehand.
void CGenPropaty::OnOK()
{
    GeoInfo& geo = m_pHost->GetGeoInfo();
    const CRect edges{ReferenceAngle(m_edges[kLeft]), ReferenceAngle(m_edges[kTop]), ReferenceAngle(m_edges[kRight]),
                      ReferenceAngle(m_edges[kBottom])};
    // The field shows the map file's name; it names another file only when
    // the user typed or browsed one.
    const std::string mapFile = m_strMapFile == m_strShownMapFile ? geo.m_strPath : Cp932ToUtf8(m_strMapFile);
    if (mapFile != geo.m_strPath || edges != geo.m_rectGeo || m_bShowCustomBox != m_pHost->GetShowCustomInfo()) {
        m_bChanged = true;
        geo.m_strPath = mapFile;
        geo.SetFile(mapFile);
        // Set after SetFile, which fills in a GeoInfo's own edges, as OnBrowse relies on; the
        // other way round the entered values could be lost.
        geo.m_rectGeo = edges;
        m_pHost->SetShowCustomInfo(m_bShowCustomBox);
    }
    // The case of the description's extension is how the grey flag is stored.
    const bool wasGrey = geo.m_bGrayscale;
    geo.m_bGrayscale = m_bGreyBox;
    // Must follow SetFile, which supplies the description. The whole text changes case, not just
    // the extension, and without the box it becomes lower case for other kinds of map too. The
    // conversion has to know double-byte text, since the second byte of a CP932 character can
    // equal an ASCII letter.
    geo.m_strDescription = m_bGreyBox ? MbcsUpper(geo.m_strDescription) : MbcsLower(geo.m_strDescription);
    if (wasGrey != geo.m_bGrayscale)
        m_bChanged = true;
    // Does not touch m_bChanged, so a caller interested in this box has to read m_bFirstShow
    // itself.
    m_bFirstShow = m_bFirstShowBox;
}

void CGenPropaty::OnBrowse()
{
    // Saves what has been typed in the other fields; the UpdateData(false) further down would
    // otherwise overwrite it with old values.
    UpdateData(true);
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "bmp";
    request.initialName = Cp932ToUtf8(m_strMapFile);
    request.filter = CP932(
        "ﾗｽﾀｲﾒｰｼﾞﾌｧｲﾙ (*.bmp;*.jpg;*.gif;*.spg) | *.bmp; *.jpg; *.gif; *.spg|BMPﾌｧｲﾙ (*.bmp) | *.bmp|"
        "JPEGﾌｧｲﾙ (*.jpg) | *.jpg|GIFﾌｧｲﾙ (*.gif) | *.gif|分割JPGﾌｧｲﾙ (*.spg) | *.spg|"
        "ﾌﾟﾚﾝﾅ地図情報 (*.mix) | *.mix|全てのﾌｧｲﾙ (*.*) | *.*||");
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES;
    const std::optional<std::string> chosen = TheUiServices().FileDialog(request);
    if (!chosen)
        return;
    // The chosen folder is dropped here, and the bare name is looked up again among the data files
    // of kind "map".
    m_strMapFile = NamePart(*chosen);
    std::string path = Cp932ToUtf8(m_strMapFile);
    if (thePathHistory.FindDataFile("map", path) == kDataFileNotFound) {
        AfxMessageBox(Utf8ToCp932(kResolveFailed), MB_OK | MB_ICONSTOP);
        UpdateData(false);
        return;
    }
    m_strMapFile = Utf8ToCp932(path);
    // A temporary object is used for reading the new file, so the host's map stays as it is until
    // OnOK.
    GeoInfo probe;
    if (!probe.SetFile(path)) {
        UpdateData(false);
        return;
    }
    m_strType = TypeText(probe.m_strDescription);
    GetDlgItem(IDC_GREY)->setEnabled(GreyBoxOf(probe.m_strDescription) != GreyBox::Disabled);
    ShowPixelSize(probe.m_rectPixel);
    // The new file's own edges are taken only while every field is zero; a single number other
    // than zero keeps the user's entries. The sign buttons do not count.
    bool allZero = true;
    for (const DmsAngle& e : m_edges)
        allZero = allZero && e.degrees == 0 && e.minutes == 0 && e.seconds == 0;
    if (allZero)
        ShowEdges(probe.m_rectGeo);
    m_bChanged = true;
    UpdateData(false);
}

void CGenPropaty::OnRecompress()
{
    if (!IsSplitJpegMap())
        return;
    GeoInfo& geo = m_pHost->GetGeoInfo();
    CJpegSplitDlg dlg(this);
    dlg.m_strName = Utf8ToCp932(geo.m_strPath);
    // Only the value the dialog starts with; the one used below is what the user leaves there.
    dlg.m_nQuality = 85;
    if (dlg.DoModal() != IDOK)
        return;
    CRasterImage target;
    // Writes to a temporary name because the picture being read comes from the map file itself. A
    // failure here leaves that file as it was.
    if (!target.RecompressJpeg(SpgTempName(geo.m_strPath), m_pHost->GetPicture(), dlg.m_nQuality))
        return;
    // The map file is replaced only by a complete new file, and reloaded only when it was.
    if (!ReplaceSpgFile(geo.m_strPath))
        return;
    // The loaded picture still belongs to the replaced file. All this takes effect at once, and
    // cancelling the page later does not undo it.
    m_pHost->ReloadPicture();
    m_pHost->SetModified();
}

void CGenPropaty::OnUnify()
{
    if (!IsSplitJpegMap())
        return;
    CMapMergeDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    GeoInfo& geo = m_pHost->GetGeoInfo();
    const std::string ownDocument = m_pHost->GetDocumentPath();
    const std::string& kSameFile = CP932("同一のﾌｧｲﾙを結合しようとしました。");
    // Compares with both the map file and the document that describes it, since the dialog may
    // name either one. An unsaved document has an empty path and is left out.
    if (dlg.m_strCoreFile == geo.m_strPath || (!ownDocument.empty() && dlg.m_strCoreFile == ownDocument)) {
        AfxMessageBox(kSameFile, MB_OK | MB_ICONSTOP);
        return;
    }
    CMapPropertyHost::OpenedMap other;
    if (!m_pHost->OpenMapDocument(dlg.m_strCoreFile, &other) || !other.picture)
        return;
    // A different document can still refer to the same map file, which shows only once it has been
    // opened.
    if (other.mapPath == geo.m_strPath) {
        AfxMessageBox(kSameFile, MB_OK | MB_ICONSTOP);
        return;
    }
    const CRect own = geo.m_rectGeo;
    // The smallest frame around both maps. Latitude grows northwards, so the top is the larger
    // value and the bottom the smaller.
    CRect frame{std::min(own.left, other.geoRect.left), std::max(own.top, other.geoRect.top),
                std::max(own.right, other.geoRect.right), std::min(own.bottom, other.geoRect.bottom)};
    // The frame is measured with this map's scale, so the joined picture keeps its resolution. If
    // the other map reaches further west, p1.x is negative: with p1.x = -500 and p2.x = 1000 the
    // result is 1500 pixels wide.
    const CPoint p1 = geo.GeoToPixel(frame.left, frame.top);
    const CPoint p2 = geo.GeoToPixel(frame.right, frame.bottom);
    GeoInfo joined;
    joined.m_rectGeo = frame;
    joined.m_rectPixel = CRect{0, 0, p2.x - p1.x, p2.y - p1.y};
    // The upper left corners of both maps as pixels of the joined picture, which is where their
    // images are placed.
    const CPoint a = joined.GeoToPixel(own.left, own.top);
    const CPoint b = joined.GeoToPixel(other.geoRect.left, other.geoRect.top);
    CRasterImage target;
    if (!target.JoinSpeg(SpgTempName(geo.m_strPath), joined.m_rectPixel, m_pHost->GetPicture(), *other.picture, a.x,
                         a.y, b.x, b.y))
        return;
    if (!ReplaceSpgFile(geo.m_strPath)) {
        AfxMessageBox(CP932("ﾌｧｲﾙ名を変更出来ません。"), MB_OK | MB_ICONSTOP);
        return;
    }
    // Changed only after the file has been replaced, so a failure above leaves edges and pixel
    // size matching the old file. The two must change together, as positions are converted between
    // them.
    geo.m_rectGeo = frame;
    geo.m_rectPixel = joined.m_rectPixel;
    m_pHost->ReloadPicture();
    m_pHost->SetModified();
    ShowPixelSize(geo.m_rectPixel);
    // Without this the page would still hold the old edges, and OnOK would see a difference and
    // write them back over the joined frame.
    ShowEdges(geo.m_rectGeo);
    UpdateData(false);
}
