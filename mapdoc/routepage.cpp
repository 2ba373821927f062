/*
 * Runs a property page that turns a base point and a speed into four read-only travel texts and
 * can write the route to a file. Typing in a field and stepping an arrow box lead to the same
 * recomputation: the arrow handler writes its number into the field, and the field's change
 * notification parses it and refreshes the texts. m_bInitialised stays off until the dialog is
 * filled and is switched off again during bulk writes, so the page does not react to its own
 * updates. The speed being edited is a working value that reaches m_speed only in OnOK.
 */
#include "mapdoc/routepage.h"

#include "mapdoc/mapdochost.h"
#include "mapdoc/routetexts.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/framework/controlnotify.h"
#include "platform/framework/ddx.h"
#include "platform/framework/filedialog.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <charconv>
#include <utility>

namespace {

QString Q(const std::string& cp932) { return Cp932ToQString(cp932); }

// A whole number with surrounding spaces, as the field's exchange reads it.
bool ParseField(const std::string& text, int* value)
{
    // For " +12 " b ends on the 1 and e on the 2, so exactly "12" is parsed. An empty or blank
    // text has no first character and is refused before text[b] is read.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    // std::from_chars does not accept a leading plus sign, so it is stepped over here. A lone "+"
    // then leaves an empty range, which from_chars reports as an error.
    if (text[b] == '+')
        ++b;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    const auto r = std::from_chars(first, last, *value);
    // Requiring the parse to stop at last refuses trailing characters such as "12a"; a number too
    // large for int fails through r.ec.
    return r.ec == std::errc() && r.ptr == last;
}

}  // namespace

CRoutePage::CRoutePage() : CPropertyPage(CP932("ﾙｰﾄｼｭﾐﾚｰｼｮﾝ"))
{
    MapNotify(IDC_BASE_POINT, EN_CHANGE, &CRoutePage::OnChangeBasePoint);
    MapNotify(IDC_SPEED, EN_CHANGE, &CRoutePage::OnChangeSpeed);
    MapNotify(IDC_BASE_POINT_SPIN, EN_CHANGE, &CRoutePage::OnBasePointSpin);
    MapNotify(IDC_SPEED_SPIN, EN_CHANGE, &CRoutePage::OnSpeedSpin);
    MapCommand(IDC_EXPORT, &CRoutePage::OnExport);
}

void CRoutePage::CreateControls()
{
    QWidget* w = Widget();
    auto* grid = new QGridLayout(w);
    // The boxes are so narrow that just their arrows serve the user; the number itself is shown
    // and typed in the line edit beside each.
    auto upDown = [] {
        auto* spin = new QSpinBox;
        spin->setFixedWidth(18);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        return spin;
    };
    auto* base = new QLineEdit;
    base->setFixedWidth(60);
    auto* baseSpin = upDown();
    auto* speed = new QLineEdit;
    speed->setFixedWidth(60);
    auto* speedSpin = upDown();
    auto* baseLabel = new QLabel(Q(CP932("基準点(&P)")));
    baseLabel->setBuddy(base);
    auto* speedLabel = new QLabel(Q(CP932("予定速度(&V)")));
    speedLabel->setBuddy(speed);
    grid->addWidget(baseLabel, 0, 0);
    grid->addWidget(base, 0, 1);
    grid->addWidget(baseSpin, 0, 2);
    grid->addWidget(speedLabel, 1, 0);
    grid->addWidget(speed, 1, 1);
    grid->addWidget(speedSpin, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("km/h")), 1, 3);
    struct Row {
        unsigned id;
        const char* label;
    };
    const Row rows[] = {{IDC_NEXT, "次のﾎﾟｲﾝﾄまで"}, {IDC_SOFAR, "ここまで"}, {IDC_REST, "残り"}, {IDC_TOTAL, "全部で"}};
    int row = 2;
    for (const Row& r : rows) {
        auto* text = new QLineEdit;
        text->setReadOnly(true);
        text->setMinimumWidth(260);
        grid->addWidget(new QLabel(Q(Utf8ToCp932(r.label))), row, 0);
        grid->addWidget(text, row, 1, 1, 4);
        AddControl(r.id, text);
        ++row;
    }
    auto* file = new QPushButton(Q(CP932("ﾌｧｲﾙ(&F)")));
    grid->addWidget(file, row, 0);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row + 1, 1);
    AddControl(IDC_BASE_POINT, base);
    AddControl(IDC_BASE_POINT_SPIN, baseSpin);
    AddControl(IDC_SPEED, speed);
    AddControl(IDC_SPEED_SPIN, speedSpin);
    AddControl(IDC_EXPORT, file);
}

// Moves values between members and controls, in the direction pDX carries. Each range check stands
// right after the exchange of its own field, the order MFC asks for.
void CRoutePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_BASE_POINT, m_basePoint);
    DDV_MinMaxInt(pDX, m_basePoint, 0, kMaxBasePoint);
    DDX_Text(pDX, IDC_SPEED, m_speedValue);
    DDV_MinMaxInt(pDX, m_speedValue, kMinSpeed, kMaxSpeed);
    DDX_Text(pDX, IDC_NEXT, m_nextText);
    DDX_Text(pDX, IDC_SOFAR, m_sofarText);
    DDX_Text(pDX, IDC_REST, m_restText);
    DDX_Text(pDX, IDC_TOTAL, m_totalText);
}

// Starts at the first point with the stored speed. The arrow ranges are set up only when there is
// a route; the texts are computed in either case, since the computation copes with an empty one.
bool CRoutePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_basePoint = 0;
    m_speedValue = m_speed;
    if (m_pointCount > 0 && m_pPoints) {
        auto* baseSpin = Control<QSpinBox>(IDC_BASE_POINT_SPIN);
        auto* speedSpin = Control<QSpinBox>(IDC_SPEED_SPIN);
        const QSignalBlocker quietBase(baseSpin);
        const QSignalBlocker quietSpeed(speedSpin);
        // The range has to be set before the value, because QSpinBox clamps to its current range:
        // with the default 0 to 99, a speed of 120 would become 99. Five points give base points 0
        // to 4.
        baseSpin->setRange(0, m_pointCount - 1);
        speedSpin->setRange(kMinSpeed, kMaxSpeed);
        baseSpin->setValue(m_basePoint);
        speedSpin->setValue(m_speedValue);
    }
    ShowDlgItem(IDC_EXPORT, TheMapDocHost().m_bMakeSpeg);
    ShowTexts();
    // Set last, so that notifications raised while the page was being filled are ignored by
    // Recompute and the arrow handlers.
    m_bInitialised = true;
    return true;
}

// Computes the four texts from the members and pushes all members, the two input fields included,
// to the controls. Recompute does not use it, because that would rewrite the field the user is
// typing in.
void CRoutePage::ShowTexts()
{
    const RouteTimeTexts t = ComputeRouteTimeTexts(m_pointCount, m_pPoints, m_basePoint, m_speedValue);
    m_nextText = t.next;
    m_sofarText = t.sofar;
    m_restText = t.rest;
    m_totalText = t.total;
    // Setting the fields notifies their changes; those come back here unheard.
    const bool was = m_bInitialised;
    m_bInitialised = false;
    const QSignalBlocker quietBase(GetDlgItem(IDC_BASE_POINT));
    const QSignalBlocker quietSpeed(GetDlgItem(IDC_SPEED));
    UpdateData(false);
    // Restores the earlier state instead of setting true, since OnInitDialog calls this before the
    // page counts as initialised.
    m_bInitialised = was;
}

// Reads both input fields, realigns the arrow boxes and refreshes the four texts. Each field is
// taken on its own, so an unusable speed does not hold back a valid base point.
void CRoutePage::Recompute()
{
    if (!m_bInitialised)
        return;
    // A field that is not a number in its range leaves the values last
    // accepted; its message comes when the page is left.
    int base = 0;
    int speed = 0;
    if (ParseField(GetDlgItemText(IDC_BASE_POINT), &base) && base >= 0 && base <= kMaxBasePoint)
        m_basePoint = base;
    if (ParseField(GetDlgItemText(IDC_SPEED), &speed) && speed >= kMinSpeed && speed <= kMaxSpeed)
        m_speedValue = speed;
    // The arrows step on from what was typed.
    for (auto [spin, value] : {std::pair{IDC_BASE_POINT_SPIN, m_basePoint}, std::pair{IDC_SPEED_SPIN, m_speedValue}}) {
        auto* box = Control<QSpinBox>(spin);
        const QSignalBlocker quiet(box);
        // The box clamps to its own range. With five points a typed 7 leaves the arrow at 4 while
        // m_basePoint stays 7, and the text computation then treats 7 as the last point.
        box->setValue(value);
    }
    const RouteTimeTexts t = ComputeRouteTimeTexts(m_pointCount, m_pPoints, m_basePoint, m_speedValue);
    m_nextText = t.next;
    m_sofarText = t.sofar;
    m_restText = t.rest;
    m_totalText = t.total;
    SetDlgItemText(IDC_NEXT, m_nextText);
    SetDlgItemText(IDC_SOFAR, m_sofarText);
    SetDlgItemText(IDC_REST, m_restText);
    SetDlgItemText(IDC_TOTAL, m_totalText);
}

void CRoutePage::OnChangeBasePoint() { Recompute(); }

void CRoutePage::OnChangeSpeed() { Recompute(); }

// Only writes the field; the change notification of that field does the recomputing. The arrow box
// is updated there with its signals blocked, so the two handlers do not call each other in a
// circle.
void CRoutePage::OnBasePointSpin()
{
    if (m_bInitialised)
        SetDlgItemInt(IDC_BASE_POINT, Control<QSpinBox>(IDC_BASE_POINT_SPIN)->value());
}

void CRoutePage::OnSpeedSpin()
{
    if (m_bInitialised)
        SetDlgItemInt(IDC_SPEED, Control<QSpinBox>(IDC_SPEED_SPIN)->value());
}

bool CRoutePage::OnApply()
{
    // Reads the fields back through DoDataExchange with its range checks; a failed check ends the
    // apply here, before the base class is reached.
    if (!UpdateData(true))
        return false;
    return CPropertyPage::OnApply();
}

// The only place where the edited speed is stored in m_speed; leaving the page without OK keeps
// the old one.
void CRoutePage::OnOK() { m_speed = m_speedValue; }

void CRoutePage::OnExport()
{
    // The initial name is a native (UTF-8) name.
    CFileDialog dialog(false, "csv", "名称未設定", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       CP932("ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv;*.txt) | *.csv; *.txt | 全ての形式 (*.*) | *.* ||"), this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    AtomicFile file(path);
    // The steps run in order and stop at the first failure, so opening, writing and committing
    // share one error message. Without points the export text is empty.
    if (file.Open() && file.Write(RouteExportText(m_pointCount, m_pPoints)) && file.Commit())
        return;
    AfxMessageBox(CFormat(CP932("ﾌｧｲﾙ %s に書き込めませんでした。").c_str(), Utf8ToCp932(path).c_str()),
                  MB_ICONSTOP);
}
