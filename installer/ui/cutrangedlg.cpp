/*
 * Lets the user edit a range as degrees, minutes and seconds and choose a definition file. The
 * range is split into twelve numbers when the dialog opens, DoDataExchange moves them to and from
 * the fields, and OnOK joins them again. Range returns the initial selection until OnOK has
 * succeeded.
 */
#include "installer/ui/cutrangedlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "installer/installfolder.h"
#include "installer/statustexts.h"
#include "mapengine/workdir.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CCutRangeDlg::CCutRangeDlg(const CRect& selection, CWnd* parent) : CDialog(parent), range_(selection)
{
    MapCommand(IDC_BROWSE, &CCutRangeDlg::OnBrowse);
}

void CCutRangeDlg::CreateControls()
{
    Widget()->setWindowTitle(QString::fromUtf8("切出し範囲の設定"));
    auto* grid = new QGridLayout(Widget());
    grid->addWidget(new QLabel(QString::fromUtf8("定義ﾌｧｲﾙ名(&N):")), 0, 0);
    auto* name = new QLineEdit;
    grid->addWidget(name, 0, 1, 1, 3);
    AddControl(IDC_DEFINITION_NAME, name);
    auto* browse = new QPushButton(QString::fromUtf8("参照(&R)"));
    grid->addWidget(browse, 0, 4);
    AddControl(IDC_BROWSE, browse);
    const char* const labels[4] = {"左側経度(&L):", "上側緯度(&T):", "右側経度(&R):", "下側緯度(&B):"};
    for (int edge = 0; edge < 4; ++edge) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[edge])), edge + 1, 0);
        for (int part = 0; part < 3; ++part) {
            auto* field = new QLineEdit;
            grid->addWidget(field, edge + 1, part + 1);
            // The ids run edge by edge in the order of m_nEdge, which DoDataExchange relies on.
            // Edge 2, part 1 (the minutes of the right longitude) is 1014 + 7 = 1021.
            AddControl(IDC_EDGE_FIRST + static_cast<unsigned>(edge * 3 + part), field);
        }
    }
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"));
    grid->addWidget(ok, 5, 3);
    grid->addWidget(cancel, 5, 4);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
}

bool CCutRangeDlg::OnInitDialog()
{
    // This order must match the one in which OnOK rebuilds the rectangle. The array is filled
    // before the base call so that the values are ready for the controls.
    const int32_t edges[4] = {range_.left, range_.top, range_.right, range_.bottom};
    for (int e = 0; e < 4; ++e) {
        const DmsFields d = SplitDms(edges[e]);
        m_nEdge[e * 3] = d.degrees;
        m_nEdge[e * 3 + 1] = d.minutes;
        m_nEdge[e * 3 + 2] = d.seconds;
    }
    return CDialog::OnInitDialog();
}

void CCutRangeDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DEFINITION_NAME, m_strFileName);
    for (unsigned i = 0; i < 12; ++i)
        DDX_Text(pDX, IDC_EDGE_FIRST + i, m_nEdge[i]);
}

void CCutRangeDlg::OnOK()
{
    // When the exchange fails, the dialog stays open and range_ keeps its value.
    if (!UpdateData(true))
        return;
    int32_t edges[4];
    for (int e = 0; e < 4; ++e)
        edges[e] = JoinDms({m_nEdge[e * 3], m_nEdge[e * 3 + 1], m_nEdge[e * 3 + 2]});
    // Fractions of a second are lost even if nothing was edited. Minutes above 59 carry over: 10
    // degrees 61 minutes becomes 3,966,000, the same as 11 degrees 1 minute.
    range_ = {edges[0], edges[1], edges[2], edges[3]};
    EndDialog(IDOK);
}

void CCutRangeDlg::OnBrowse()
{
    CWorkDir workDir("Map");
    // This changes just the control; m_strFileName follows at the next UpdateData(true). A
    // cancelled file dialog leaves the field alone.
    if (const std::optional<std::string> path = TheUiServices().FileDialog(InstallFileDialog(InstallMapFolder())))
        SetDlgItemText(IDC_DEFINITION_NAME, Utf8ToCp932(*path));
}
