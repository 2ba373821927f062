#include "mapengine/dialogs/mapdefwizard.h"

#include "platform/framework/ddx.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

const char* const kFirstPrompt = "最初の座標を地図上でｸﾘｯｸして緯度と経度を入力してください";
const char* const kNextPrompt = "次の座標を地図上でｸﾘｯｸして緯度と経度を入力してください";

unsigned AngleControl(int angle, int field) { return CMapDefWizard::IDC_P1_LON_DEG + unsigned(angle * 3 + field); }

std::string PointText(int x, int y)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%d,%d)", x, y);
    return text;
}

}  // namespace

CMapDefWizard::CMapDefWizard(const void* owner) : CDialog(nullptr), m_pOwner(owner)
{
    MapCommand(IDC_NEXT, &CMapDefWizard::OnNext);
    MapCommand(IDC_BACK, &CMapDefWizard::OnBack);
}

bool CMapDefWizard::Create()
{
    m_bEnded = false;
    return CDialog::Create(AfxGetMainWnd());
}

void CMapDefWizard::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("地図定義ｳｨｻﾞｰﾄﾞ")));
    auto* layout = new QVBoxLayout(w);
    auto* prompt = new QLabel;
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    AddControl(IDC_PROMPT, prompt);

    auto* grid = new QGridLayout;
    static const char* const rows[] = {"基準点1の経度(", "緯度(", "基準点2の経度(", "緯度("};
    static const char* const units[] = {"度", "分", "秒)"};
    for (int angle = 0; angle < 4; ++angle) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[angle])), angle, 0);
        auto* sign = new QPushButton(QStringLiteral("-"));
        sign->setCheckable(true);
        sign->setMaximumWidth(28);
        grid->addWidget(sign, angle, 1);
        AddControl(IDC_P1_LON_SIGN + unsigned(angle), sign);
        for (int field = 0; field < 3; ++field) {
            auto* edit = new QLineEdit;
            edit->setMaximumWidth(52);
            grid->addWidget(edit, angle, 2 + field * 2);
            grid->addWidget(new QLabel(QString::fromUtf8(units[field])), angle, 3 + field * 2);
            AddControl(AngleControl(angle, field), edit);
        }
    }
    for (int point = 0; point < 2; ++point) {
        auto* text = new QLineEdit;
        text->setReadOnly(true);
        text->setMaximumWidth(110);
        grid->addWidget(text, point * 2, 8, 2, 1);
        AddControl(point == 0 ? IDC_P1_TEXT : IDC_P2_TEXT, text);
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(Cp932ToQString(CP932("ｷｬﾝｾﾙ")));
    auto* back = new QPushButton(Cp932ToQString(CP932("<< 戻る(&B)")));
    auto* next = new QPushButton(Cp932ToQString(CP932("次へ(&N)>>")));
    auto* finish = new QPushButton(Cp932ToQString(CP932("完了")));
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(finish);
    layout->addLayout(buttons);
    AddControl(IDCANCEL, cancel);
    AddControl(IDC_BACK, back);
    AddControl(IDC_NEXT, next);
    AddControl(IDOK, finish);
}

void CMapDefWizard::DoDataExchange(CDataExchange* pDX)
{
    for (int angle = 0; angle < 4; ++angle) {
        DDX_Text(pDX, AngleControl(angle, 0), m_angles[angle].degrees);
        DDX_Text(pDX, AngleControl(angle, 1), m_angles[angle].minutes);
        DDX_Text(pDX, AngleControl(angle, 2), m_angles[angle].seconds);
    }
    DDX_Text(pDX, IDC_P1_TEXT, m_strFirstPoint);
    DDX_Text(pDX, IDC_P2_TEXT, m_strSecondPoint);
    DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
    for (int angle = 0; angle < 4; ++angle)
        DDX_Check(pDX, IDC_P1_LON_SIGN + unsigned(angle), m_angles[angle].negative);
}

bool CMapDefWizard::OnInitDialog()
{
    for (DmsAngle& a : m_angles)
        a = DmsAngle{};
    m_nStep = 0;
    m_nFirstX = m_nFirstY = m_nSecondX = m_nSecondY = -1;
    m_strFirstPoint.clear();
    m_strSecondPoint.clear();
    m_strPrompt = Utf8ToCp932(kFirstPrompt);
    m_nResult = 0;
    UpdateData(false);
    SetStep(0);
    return false;
}

void CMapDefWizard::SetStep(int step)
{
    m_nStep = step;
    const bool first = step == 0;
    for (int angle = 0; angle < 4; ++angle)
        for (int field = 0; field < 3; ++field)
            GetDlgItem(AngleControl(angle, field))->setEnabled((angle < 2) == first);
    auto* finish = Control<QPushButton>(IDOK);
    auto* next = Control<QPushButton>(IDC_NEXT);
    finish->setEnabled(!first);
    GetDlgItem(IDC_BACK)->setEnabled(!first);
    next->setEnabled(first);
    next->setDefault(first);
    finish->setDefault(!first);
    GetDlgItem(first ? IDC_P1_LON_DEG : IDC_P2_LON_DEG)->setFocus();
}

void CMapDefWizard::OnMapClick(int x, int y)
{
    ShowWindow(SW_SHOW);
    // Values typed but not valid as numbers are kept as they are.
    UpdateData(true);
    if (m_nStep == 0) {
        m_nFirstX = x;
        m_nFirstY = y;
        m_strFirstPoint = PointText(x, y);
    } else {
        m_nSecondX = x;
        m_nSecondY = y;
        m_strSecondPoint = PointText(x, y);
    }
    UpdateData(false);
    GetDlgItem(m_nStep == 0 ? IDC_P1_LON_DEG : IDC_P2_LON_DEG)->setFocus();
}

void CMapDefWizard::ShowPrompt(const char* utf8)
{
    m_strPrompt = Utf8ToCp932(utf8);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
}

void CMapDefWizard::OnNext()
{
    ShowPrompt(kNextPrompt);
    SetStep(1);
}

void CMapDefWizard::OnBack()
{
    ShowPrompt(kFirstPrompt);
    SetStep(0);
}

void CMapDefWizard::Ended(int result)
{
    m_nResult = result;
    m_bEnded = true;
    if (CWnd* main = AfxGetMainWnd())
        main->PostCommand(kFinishedCommand);
}

void CMapDefWizard::OnOK()
{
    UpdateData(true);
    Ended(1);
}

void CMapDefWizard::OnCancel() { Ended(0); }
