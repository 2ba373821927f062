// The dialogs of the antenna installation assessment: the station dialog
// and the three-page sheet of an assessment point.
#include "mapdoc/antennadlg.h"

#include <QComboBox>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/printlayout.h"
#include "mapdoc/tables/group.h"
#include "platform/base/paths.h"
#include "platform/framework/commandids.h"
#include "platform/framework/ddx.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

// The note of the station at the head of the last evaluation, empty when no station was listed.
// CSettingPage1::Evaluate writes it and CSettingPage2::TakeStationRecords reads it, which is how
// the first page hands the station's system and ch values to the second.
std::string theStationRecords;

namespace {

QString Q(const std::string& cp932) { return Cp932ToQString(cp932); }

QLineEdit* Edit(int width)
{
    auto* e = new QLineEdit;
    e->setFixedWidth(width);
    return e;
}

// A ":"-separated field refuses ":" (and line ends), which would shift the fields after it.
void DDX_Field(CDataExchange* pDX, unsigned id, std::string& value)
{
    DDX_Text(pDX, id, value);
    if (pDX->m_bSaveAndValidate && !IsFieldText(value)) {
        AfxMessageBox(CP932("\":\" は入力できません。"), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

// Exchanges a float through a double. When loading, float to double and back gives the same value,
// so the final assignment changes nothing then.
void DDX_Float(CDataExchange* pDX, unsigned id, float& value)
{
    double v = value;
    DDX_Text(pDX, id, v);
    value = static_cast<float>(v);
}

// Tells whether the icon's group has the kEdit flag, and shows a message when it does not. It
// reads the icon, so callers first make sure that the icon outlived their dialog.
bool MayEdit(const CIconObj* icon)
{
    if (theGroupTable.GetFlags(theGroupTable.EntryOf(icon->m_group)) & CGroup::kEdit)
        return true;
    AfxMessageBox(CP932("この情報は編集が許可されていないｸﾞﾙｰﾌﾟに属している為\r\n編集結果は保存されません。"), MB_OK);
    return false;
}

// An icon the list refers to, while it is still in the program-wide list:
// anything the modal loop runs may have deleted it.
CIconObj* LiveIcon(const void* item)
{
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        CObject* o = theCustomInfoList.GetNext(pos);
        // Only addresses are compared, so item may point to an object that is already deleted.
        if (o == item)
            return dynamic_cast<CIconObj*>(o);
    }
    return nullptr;
}

// Finishes an edit of an icon. The callers invalidate once before they change the fields and this
// does it again afterwards, so both the old and the new look are repainted. The cached extent is
// emptied first because it belongs to the old contents.
void Changed(CIconObj* icon)
{
    icon->m_extentCache = CRect{};
    icon->InvalidateInAllViews();
    icon->SetDocumentModified();
    theCustomInfoModified = true;
    TheMapDocHost().RefreshCustomInfoList();
}

}  // namespace

// ---- CStationDlg

CStationDlg::CStationDlg(CWnd* parent) : CDialog(parent) {}

void CStationDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Q(CP932("送信所情報")));
    auto* grid = new QGridLayout(w);
    auto* name = Edit(200);
    grid->addWidget(new QLabel(Q(CP932("局名"))), 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);
    AddControl(IDC_NAME, name);
    const char* heads[] = {"系統", "CH", "海抜高", "ERPW", "偏波", "世帯数"};
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(Q(Utf8ToCp932(heads[c]))), 1, c);
    const int widths[] = {90, 40, 70, 70, 0, 60};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c) {
            // Column 4 is the check box, so its width of 0 is not used. The id is IDC_ROW0 + row *
            // 10 + column, for example IDC_ROW0 + 23 for row 2, column 3; DoDataExchange computes
            // the same ids and the two must agree.
            QWidget* control = c == 4 ? static_cast<QWidget*>(new QCheckBox) : Edit(widths[c]);
            grid->addWidget(control, r + 2, c);
            AddControl(IDC_ROW0 + r * 10 + c, control);
        }
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(Q(CP932("ｷｬﾝｾﾙ")));
    grid->addWidget(ok, 10, 4);
    grid->addWidget(cancel, 10, 5);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
}

void CStationDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_name);
    for (int r = 0; r < 8; ++r) {
        StationRecord& rec = m_records[r];
        const unsigned id = IDC_ROW0 + r * 10;
        DDX_Field(pDX, id, rec.system);
        DDX_Field(pDX, id + 1, rec.ch);
        DDX_Text(pDX, id + 2, rec.height);
        DDX_Text(pDX, id + 3, rec.erp);
        DDX_Check(pDX, id + 4, rec.polarised);
        DDX_Text(pDX, id + 5, rec.households);
    }
}

// Edits a copy of the station's name and note and writes them back only after OK. Returns false
// with the icon's fields unwritten when the dialog is cancelled, the icon is gone or its group
// forbids editing.
bool EditStation(CIconObj* icon)
{
    CStationDlg dlg;
    dlg.m_name = icon->m_name;
    dlg.m_records = ReadStationNote(icon->m_note);
    // The watch is taken before the modal loop, which may delete the icon. Alive must be tested
    // before MayEdit, since MayEdit reads icon->m_group.
    const Lifeline::Watch alive = icon->Track();
    if (dlg.DoModal() != IDOK || !alive.Alive() || !MayEdit(icon))
        return false;
    icon->InvalidateInAllViews();
    icon->m_name = dlg.m_name;
    icon->m_note = StationNoteText(dlg.m_records);
    Changed(icon);
    return true;
}

// ---- CSettingPage1

CSettingPage1::CSettingPage1() : CPropertyPage(CP932("設置評価"))
{
    MapCommand(IDC_EVALUATE, [this] { Evaluate(); });
    MapCommand(IDC_PRINT, [this] { OnPrintReport(); });
    MapNotify(IDC_STATIONS, LBN_SELCHANGE, [this] { OnSelchangeStationList(); });
    MapNotify(IDC_STATIONS, LBN_DBLCLK, [this] { OnDblclkStationList(); });
}

CSettingPage1::~CSettingPage1() = default;

// The pointer is kept together with a watch on the document, so that Document() can give null once
// that document is gone. Other methods ask Document() and do not use m_pDocument directly.
void CSettingPage1::SetDocument(CPlennaProDoc* doc)
{
    m_pDocument = doc;
    m_documentAlive = doc ? doc->Track() : Lifeline::Watch();
}

CPlennaProDoc* CSettingPage1::Document() const { return m_pDocument && m_documentAlive.Alive() ? m_pDocument : nullptr; }

void CSettingPage1::CreateControls()
{
    QWidget* w = Widget();
    auto* grid = new QGridLayout(w);
    auto* name = Edit(220);
    auto* direction = Edit(50);
    auto* adjacency = new QComboBox;
    auto* environment = new QComboBox;
    grid->addWidget(new QLabel(Q(CP932("名称(&L)"))), 0, 0);
    grid->addWidget(name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(Q(CP932("設置方向(&D)"))), 1, 0);
    grid->addWidget(direction, 1, 1);
    grid->addWidget(new QLabel(Q(CP932("真北=0/時計周り)"))), 1, 2);
    grid->addWidget(new QLabel(Q(CP932("隣接条件(&N)"))), 2, 0);
    grid->addWidget(adjacency, 2, 1, 1, 2);
    grid->addWidget(new QLabel(Q(CP932("環境条件(&E)"))), 3, 0);
    grid->addWidget(environment, 3, 1, 1, 2);
    auto* best = new QCheckBox(Q(CP932("最適方向で評価(&B)")));
    auto* ignore = new QCheckBox(Q(CP932("高度を無視する(&I)")));
    grid->addWidget(best, 4, 0, 1, 2);
    grid->addWidget(ignore, 4, 2);
    auto* evaluate = new QPushButton(Q(CP932("再評価(&R)")));
    auto* print = new QPushButton(Q(CP932("印刷(&P)")));
    grid->addWidget(evaluate, 5, 0);
    grid->addWidget(print, 5, 1);
    grid->addWidget(new QLabel(Q(CP932(" 　評価値　角度　　距離(km)　 送信所名"))), 6, 0, 1, 3);
    auto* list = new QListWidget;
    list->setMinimumSize(380, 160);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSize(9);
    list->setFont(font);
    grid->addWidget(list, 7, 0, 1, 3);
    AddControl(IDC_NAME, name);
    AddControl(IDC_DIRECTION, direction);
    AddControl(IDC_ADJACENCY, adjacency);
    AddControl(IDC_ENVIRONMENT, environment);
    AddControl(IDC_BEST, best);
    AddControl(IDC_IGNORE_HEIGHT, ignore);
    AddControl(IDC_EVALUATE, evaluate);
    AddControl(IDC_PRINT, print);
    AddControl(IDC_STATIONS, list);
}

bool CSettingPage1::OnInitDialog()
{
    // The combo boxes need their items before the base call loads the data, as an index can only
    // be selected when its item exists. Evaluate comes last because it reads the controls back.
    auto* adjacency = Control<QComboBox>(IDC_ADJACENCY);
    auto* environment = Control<QComboBox>(IDC_ENVIRONMENT);
    for (int i = 0; i < 5; ++i) {
        adjacency->addItem(Q(Utf8ToCp932(kAdjacencyTexts[i])));
        environment->addItem(Q(Utf8ToCp932(kEnvironmentTexts[i])));
    }
    CPropertyPage::OnInitDialog();
    Evaluate();
    return true;
}

void CSettingPage1::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_name);
    DDX_Text(pDX, IDC_DIRECTION, m_direction);
    DDV_MinMaxInt(pDX, m_direction, 0, 359);
    DDX_CBIndex(pDX, IDC_ADJACENCY, m_adjacency);
    DDX_CBIndex(pDX, IDC_ENVIRONMENT, m_environment);
    DDX_Check(pDX, IDC_BEST, m_best);
    DDX_Check(pDX, IDC_IGNORE_HEIGHT, m_ignoreHeight);
}

// Rebuilds m_lines, the list box and theStationRecords from the icons now in theCustomInfoList.
// List rows and m_lines share one order, so a row number is an index into m_lines; both have to be
// filled together.
void CSettingPage1::Evaluate()
{
    // Before the page has a window the members are used as they stand; afterwards, refused input
    // leaves the previous lines in place.
    if (IsCreated() && !UpdateData(true))
        return;
    std::vector<StationPlace> stations;
    const std::string& stationGroup = CP932("!送信所");
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        auto* icon = dynamic_cast<CIconObj*>(theCustomInfoList.GetNext(pos));
        if (!icon || theGroupTable.GetName(theGroupTable.EntryOf(icon->m_group)) != stationGroup)
            continue;
        // The left and bottom of m_position serve as the station's point, the same corner that
        // EditAssessmentPoint takes for m_point. The icon's address goes along so that a line can
        // be traced back to its station.
        stations.push_back({icon->m_name, {icon->m_position.left, icon->m_position.bottom}, icon->m_note, icon});
    }
    m_lines = EvaluateStations(m_point, {m_direction, m_adjacency, m_environment, m_best, m_ignoreHeight}, stations);
    if (auto* list = Control<QListWidget>(IDC_STATIONS)) {
        list->clear();
        for (const EvaluatedLine& line : m_lines)
            list->addItem(Q(line.text));
    }
    theStationRecords.clear();
    // item comes from the walk over the list just above, with no modal loop in between, so it can
    // be used here without LiveIcon.
    if (!m_lines.empty())
        theStationRecords = static_cast<const CIconObj*>(m_lines.front().item)->m_note;
}

// Takes the line drawn for the selected station off the map. m_pLine is cleared first, so a second
// call does nothing.
void CSettingPage1::DropLine()
{
    CDrawRect* line = m_pLine;
    m_pLine = nullptr;
    // A line something else has taken out of the list is no longer ours.
    if (!line || !theCustomInfoList.Find(line))
        return;
    if (CPlennaProDoc* doc = Document())
        doc->RemoveObject(line);
    else
        theCustomInfoList.RemoveObject(line);
    line->Invalidate();
    line->Remove();
}

// Draws a line from the assessment point to the selected station. The previous line is dropped
// before the checks, so an invalid row or a vanished station leaves no line at all.
void CSettingPage1::OnSelchangeStationList()
{
    auto* list = Control<QListWidget>(IDC_STATIONS);
    const int row = list ? list->currentRow() : -1;
    DropLine();
    CPlennaProDoc* doc = Document();
    if (row < 0 || row >= static_cast<int>(m_lines.size()) || !doc)
        return;
    const CIconObj* station = LiveIcon(m_lines[row].item);
    if (!station)
        return;
    static const COLORREF kColors[] = {0x0000FF, 0xFF0000, 0x00FF00};
    auto* line = new CDrawRect(CRect{m_point.x, m_point.y, station->m_position.left, station->m_position.bottom},
                               kShapeLine);
    // A COLORREF has red in its low byte, so the first three rows get red, blue and green; from
    // the fourth on the line is grey.
    line->SetLineColor(row < 3 ? kColors[row] : 0x808080);
    line->SetLineStyle(0, 3);
    doc->AddObject(line);
    line->Invalidate();
    m_pLine = line;
}

void CSettingPage1::OnDblclkStationList()
{
    auto* list = Control<QListWidget>(IDC_STATIONS);
    const int row = list ? list->currentRow() : -1;
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    // The station may go while its dialog runs: the list is evaluated again after it.
    if (CIconObj* station = LiveIcon(m_lines[row].item)) {
        EditStation(station);
        Evaluate();
    }
}

// Cancelling the sheet removes the line; OnApply only forgets the pointer, so a later DropLine
// leaves the line in the document.
void CSettingPage1::OnReset() { DropLine(); }

bool CSettingPage1::OnApply()
{
    m_pLine = nullptr;  // kept as an ordinary line
    return CPropertyPage::OnApply();
}

// Collects the first two pages into report lines and starts printing. The station lines are those
// of the last evaluation, while the settings are read from the controls now.
void CSettingPage1::OnPrintReport()
{
    if (!UpdateData(true))
        return;
    ReportInput in;
    in.name = m_name;
    in.direction = m_direction;
    in.adjacencyText = Utf8ToCp932(Control<QComboBox>(IDC_ADJACENCY)->currentText().toStdString());
    in.environmentText = Utf8ToCp932(Control<QComboBox>(IDC_ENVIRONMENT)->currentText().toStdString());
    in.best = m_best;
    in.ignoreHeight = m_ignoreHeight;
    for (const EvaluatedLine& line : m_lines)
        in.stationLines.push_back(line.text);
    if (m_pPage2) {
        // Without a window the page has no controls to read, and m_rows still holds what
        // EditAssessmentPoint took from the note.
        if (m_pPage2->IsCreated())
            m_pPage2->UpdateData(true);
        in.measured = m_pPage2->m_rows;
    }
    thePrintReportLines = ReportLines(in);
    if (CWnd* main = AfxGetMainWnd())
        main->OnCommand(ID_FILE_PRINT);
}

// ---- CSettingPage2

CSettingPage2::CSettingPage2() : CPropertyPage(CP932("実測値記入/その他")) {}

void CSettingPage2::CreateControls()
{
    auto* grid = new QGridLayout(Widget());
    const char* heads[] = {"系統", "CH", "値(dB)"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(Q(Utf8ToCp932(heads[c]))), 0, c);
    const int widths[] = {100, 50, 60};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* e = Edit(widths[c]);
            grid->addWidget(e, r + 1, c);
            AddControl(IDC_ROW0 + r * 10 + c, e);
        }
    grid->setRowStretch(9, 1);
}

// Fills the system and ch columns from the station at the head of the evaluation, as long as no
// level has been entered. One level other than 0 is enough to keep all rows as they are, so the
// texts beside measured values are not replaced; a level of 0 counts as not entered.
void CSettingPage2::TakeStationRecords()
{
    for (const MeasuredRow& r : m_rows)
        if (r.level != 0)
            return;
    if (theStationRecords.empty())
        return;
    const StationRecords records = ReadStationNote(theStationRecords);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].system = records[i].system;
        m_rows[i].ch = records[i].ch;
    }
}

bool CSettingPage2::OnInitDialog()
{
    TakeStationRecords();
    return CPropertyPage::OnInitDialog();
}

bool CSettingPage2::OnSetActive()
{
    // The first page may have evaluated again since this one was last shown, so the station is
    // taken again and the controls are reloaded from m_rows.
    TakeStationRecords();
    UpdateData(false);
    return true;
}

void CSettingPage2::DoDataExchange(CDataExchange* pDX)
{
    for (int r = 0; r < 8; ++r) {
        const unsigned id = IDC_ROW0 + r * 10;
        DDX_Field(pDX, id, m_rows[r].system);
        DDX_Field(pDX, id + 1, m_rows[r].ch);
        DDX_Float(pDX, id + 2, m_rows[r].level);
    }
}

// ---- CSettingPage3

CSettingPage3::CSettingPage3() : CPropertyPage(CP932("気象情報"))
{
    MapCommand(IDC_WIND, [this] { OnStrongWind(); });
}

void CSettingPage3::CreateControls()
{
    auto* grid = new QGridLayout(Widget());
    auto* snow = Edit(320);
    auto* cold = Edit(320);
    snow->setReadOnly(true);
    cold->setReadOnly(true);
    grid->addWidget(new QLabel(Q(CP932("積雪の情報"))), 0, 0);
    grid->addWidget(snow, 1, 0);
    grid->addWidget(new QLabel(Q(CP932("寒冷地情報"))), 2, 0);
    grid->addWidget(cold, 3, 0);
    auto* wind = new QPushButton(Q(CP932("強風情報(&W)")));
    grid->addWidget(wind, 4, 0, Qt::AlignLeft);
    grid->setRowStretch(5, 1);
    AddControl(IDC_SNOW, snow);
    AddControl(IDC_COLD, cold);
    AddControl(IDC_WIND, wind);
}

namespace {

// The colour of the weather map under the point; false when the map did not open.
bool WeatherColor(const std::string& utf8Name, const CPoint& point, COLORREF* color)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return false;
    auto* doc = dynamic_cast<CPlennaProDoc*>(app->OpenDocumentFile(ProgramFolder() + "/map/" + utf8Name));
    if (!doc)
        return false;
    // The window that is active after the map has opened is minimised. The test against frame
    // keeps the main window from being minimised when it is itself the active frame.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CFrameWnd* active = frame->GetActiveFrame(); active && active != frame)
            active->ShowWindow(SW_SHOWMINIMIZED);
    // The lookup is relative to this pixel: an offset of (1, 0) asks for the pixel one further
    // along x, and FirstNonBlack chooses the colour to return.
    const CPoint pixel = doc->GeoToMapPixel(point);
    *color = FirstNonBlack([&](int dx, int dy) { return doc->GetMapPixelColor({pixel.x + dx, pixel.y + dy}); });
    return true;
}

}  // namespace

bool CSettingPage3::OnInitDialog()
{
    // These texts stand unless the matching map opens. The base call comes last because it loads
    // both texts into the controls.
    m_snow = CP932("積雪情報は不明です。");
    m_cold = CP932("寒冷地情報は不明です。");
    COLORREF color = 0;
    if (WeatherColor("積雪情報.rxf", m_point, &color))
        m_snow = SnowText(color);
    if (WeatherColor("寒冷情報.rxf", m_point, &color))
        m_cold = ColdText(color);
    return CPropertyPage::OnInitDialog();
}

void CSettingPage3::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SNOW, m_snow);
    DDX_Text(pDX, IDC_COLD, m_cold);
}

void CSettingPage3::OnStrongWind()
{
    DesktopOpenRequest request;
    request.target = ProgramFolder() + "/対風屋根補強.mdb";
    TheUiServices().OpenWithDesktop(request);
}

// ---- CSettingSheet

CSettingSheet::CSettingSheet(std::string_view caption, CWnd* parent, unsigned selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    // Printing from page 1 needs the rows of page 2. Both pages are members of the sheet, so the
    // pointer is valid as long as the sheet.
    m_page1.m_pPage2 = &m_page2;
}

// Opens the sheet on an assessment point and writes the result back after OK. m_text holds the
// settings of page 1 and m_note the measured rows of page 2, while page 3 only looks up the
// weather at the icon's centre. As in EditStation, the fields are written only when the icon is
// still alive and its group allows editing.
bool EditAssessmentPoint(CIconObj* icon)
{
    CSettingSheet sheet(CP932("設置箇所情報/評価"));
    CSettingPage1& p1 = sheet.m_page1;
    p1.m_name = icon->m_name;
    p1.m_point = {icon->m_position.left, icon->m_position.bottom};
    p1.SetDocument(theActiveDocument);
    const PointSettings s = ReadPointText(icon->m_text);
    p1.m_direction = s.direction;
    p1.m_adjacency = s.adjacency;
    p1.m_environment = s.environment;
    p1.m_best = s.best;
    p1.m_ignoreHeight = s.ignoreHeight;
    sheet.m_page2.m_rows = ReadMeasuredNote(icon->m_note);
    sheet.m_page3.m_point = icon->m_centre;
    const Lifeline::Watch alive = icon->Track();
    if (sheet.DoModal() != IDOK || !alive.Alive() || !MayEdit(icon))
        return false;
    icon->InvalidateInAllViews();
    icon->m_name = p1.m_name;
    icon->m_text = PointText({p1.m_direction, p1.m_adjacency, p1.m_environment, p1.m_best, p1.m_ignoreHeight});
    icon->m_note = MeasuredNoteText(sheet.m_page2.m_rows);
    Changed(icon);
    return true;
}
