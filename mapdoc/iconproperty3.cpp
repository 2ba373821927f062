#include "mapdoc/iconproperty3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "mapdoc/iconobj.h"
#include "mapdoc/iconpropsheet.h"
#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/dialogs/swatches.h"
#include "platform/base/numbers.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

const char* const kSizes[] = {"6", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "32", "36"};
constexpr int kDefaultSizeItem = 3;  // "10"

// The first item that begins with text, without regard to case; -1 for none.
int FindPrefix(const QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

}  // namespace

CIconProperty3::CIconProperty3() : CPropertyPage(CP932("表示"))
{
    MapCommand(IDC_COLOR, &CIconProperty3::OnColor);
    MapCommand(IDC_SHOW_ICON, &CIconProperty3::OnShowIcon);
    MapCommand(IDC_SHOW_TITLE, &CIconProperty3::OnShowTitle);
}

void CIconProperty3::CreateControls()
{
    QWidget* w = Widget();
    w->setMinimumSize(kIconPageWidth, kIconPageHeight);
    auto* layout = new QVBoxLayout(w);
    auto* grid = new QGridLayout;
    auto* face = new QComboBox;
    face->setEditable(true);
    face->setMinimumWidth(220);
    face->setMaxVisibleItems(16);
    auto* size = new QComboBox;
    size->setEditable(true);
    size->setMaximumWidth(80);
    auto* color = new QPushButton;
    color->setFixedSize(48, 24);
    color->setIconSize(QSize(48, 24));
    color->setFlat(true);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("書体(&F)"))), 0, 0);
    grid->addWidget(face, 0, 1, 1, 2);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("大きさ(&S)"))), 1, 0);
    grid->addWidget(size, 1, 1);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("ﾃｷｽﾄの色(&C)"))), 2, 0);
    grid->addWidget(color, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* checks = new QHBoxLayout;
    auto* showIcon = new QCheckBox(Cp932ToQString(CP932("ｱｲｺﾝを表示(&I)")));
    auto* showTitle = new QCheckBox(Cp932ToQString(CP932("ﾀｲﾄﾙを表示(&T)")));
    checks->addWidget(showIcon);
    checks->addWidget(showTitle);
    checks->addStretch();
    layout->addLayout(checks);

    auto* sides = new QGroupBox(Cp932ToQString(CP932("表示方向")));
    auto* sideRow = new QHBoxLayout(sides);
    const std::string sideNames[] = {CP932("右(&R)"), CP932("左(&L)"), CP932("上(&U)"), CP932("下(&D)")};
    for (unsigned i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(Cp932ToQString(sideNames[i]));
        sideRow->addWidget(radio);
        AddControl(IDC_SIDE_RIGHT + i, radio);
    }
    sideRow->addStretch();
    layout->addWidget(sides);
    layout->addStretch();

    AddControl(IDC_FACE, face);
    AddControl(IDC_SIZE, size);
    AddControl(IDC_COLOR, color);
    AddControl(IDC_SHOW_ICON, showIcon);
    AddControl(IDC_SHOW_TITLE, showTitle);
    PassDropsToSheet(w);
}

void CIconProperty3::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SHOW_ICON, m_bShowIcon);
    DDX_Check(pDX, IDC_SHOW_TITLE, m_bShowTitle);
}

void CIconProperty3::ShowSwatch()
{
    auto* button = Control<QPushButton>(IDC_COLOR);
    if (!button)
        return;
    std::unique_ptr<CBitmap> swatch = MakeColorSwatch(CSize{button->width(), button->height()}, m_pIcon->m_textColor);
    if (swatch)
        button->setIcon(QPixmap::fromImage(swatch->Image()));
    m_colorSwatch = std::move(swatch);
}

bool CIconProperty3::OnInitDialog()
{
    auto* face = Control<QComboBox>(IDC_FACE);
    face->clear();
    QStringList faces;
    std::string name;
    if (theFontList.BeginEnum())
        while (theFontList.GetNextFaceName(&name))
            if (!name.empty() && name[0] != '@')
                faces << Cp932ToQString(name);
    faces.sort(Qt::CaseInsensitive);
    face->addItems(faces);
    // A face that is not installed stays in the field, so that OK keeps it
    // rather than taking the first face of the list.
    const QString stored = Cp932ToQString(m_pIcon->m_fontFace);
    const int faceItem = stored.isEmpty() ? -1 : FindPrefix(face, stored);
    face->setCurrentIndex(faceItem);
    if (faceItem < 0)
        face->setEditText(stored);

    auto* size = Control<QComboBox>(IDC_SIZE);
    size->clear();
    for (const char* s : kSizes)
        size->addItem(QString::fromLatin1(s));
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_pIcon->m_fontSize / 10);
    const int sizeItem = FindPrefix(size, QString::fromLatin1(text));
    size->setCurrentIndex(sizeItem >= 0 ? sizeItem : kDefaultSizeItem);

    ShowSwatch();
    m_bShowIcon = m_pIcon->m_showIcon != 0;
    m_bShowTitle = m_pIcon->m_showTitle != 0;
    m_nSide = m_pIcon->m_titleSide >= 0 && m_pIcon->m_titleSide <= 3 ? m_pIcon->m_titleSide : -1;
    for (unsigned i = 0; i < 4; ++i)
        if (auto* radio = Control<QRadioButton>(IDC_SIDE_RIGHT + i)) {
            // Unchecking the group's only checked radio needs it non-exclusive for a moment.
            radio->setAutoExclusive(false);
            radio->setChecked(static_cast<int>(i) == m_nSide);
            radio->setAutoExclusive(true);
        }
    UpdateData(false);
    return true;
}

void CIconProperty3::OnColor()
{
    CColorPopup popup(this);
    popup.SetColor(m_pIcon->m_textColor);
    if (const QWidget* b = GetDlgItem(IDC_COLOR)) {
        const QPoint at = b->mapToGlobal(QPoint(0, 0));
        popup.m_anchorRect = CRect{at.x(), at.y(), at.x() + b->width(), at.y() + b->height()};
    }
    if (popup.DoModal() != IDOK)
        return;
    const COLORREF chosen = popup.GetColor();
    if (chosen != m_pIcon->m_textColor) {
        m_pIcon->m_textColor = chosen;
        m_bModified = true;
    }
    ShowSwatch();
}

void CIconProperty3::OnShowIcon()
{
    if (!IsDlgButtonChecked(IDC_SHOW_ICON) && !IsDlgButtonChecked(IDC_SHOW_TITLE))
        CheckDlgButton(IDC_SHOW_TITLE, 1);
}

void CIconProperty3::OnShowTitle()
{
    if (!IsDlgButtonChecked(IDC_SHOW_ICON) && !IsDlgButtonChecked(IDC_SHOW_TITLE))
        CheckDlgButton(IDC_SHOW_ICON, 1);
}

void CIconProperty3::OnOK()
{
    // A face typed into the field counts when it names a listed face;
    // otherwise the face stays as it was.
    const auto* face = Control<QComboBox>(IDC_FACE);
    const int faceItem = face->findText(face->currentText(), Qt::MatchFixedString);
    if (faceItem >= 0) {
        const std::string chosen = QStringToCp932(face->itemText(faceItem));
        if (chosen != m_pIcon->m_fontFace) {
            m_pIcon->m_fontFace = chosen;
            m_bModified = true;
        }
    }
    const int size = CAtoi(QStringToCp932(Control<QComboBox>(IDC_SIZE)->currentText())) * 10;
    if (size != m_pIcon->m_fontSize) {
        m_pIcon->m_fontSize = size;
        m_bModified = true;
    }
    // Loaded data may hold any non-zero value for on.
    if (m_bShowIcon != (m_pIcon->m_showIcon != 0) || m_bShowTitle != (m_pIcon->m_showTitle != 0)) {
        m_pIcon->m_showIcon = m_bShowIcon ? 1 : 0;
        m_pIcon->m_showTitle = m_bShowTitle ? 1 : 0;
        m_bModified = true;
    }
    for (int i = 0; i < 4; ++i)
        if (IsDlgButtonChecked(IDC_SIDE_RIGHT + static_cast<unsigned>(i)) && i != m_pIcon->m_titleSide) {
            m_pIcon->m_titleSide = i;
            m_bModified = true;
        }
}

void CIconProperty3::OnCancel() { m_bModified = false; }
