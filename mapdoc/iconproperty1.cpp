#include "mapdoc/iconproperty1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "mapdoc/iconobj.h"
#include "mapdoc/iconpropsheet.h"
#include "mapdoc/iconopen.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "platform/draw/dc.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

constexpr int kPictureSize = 32;

}  // namespace

CIconProperty1::CIconProperty1() : CPropertyPage(CP932("一般"))
{
    MapNotify(IDC_SPIN, EN_CHANGE, &CIconProperty1::OnChangeSpin);
    MapNotify(IDC_ICON_NUMBER, EN_CHANGE, &CIconProperty1::OnChangeIconNumber);
    MapNotify(IDC_FILE, EN_CHANGE, &CIconProperty1::OnChangeFile);
    MapCommand(IDC_RUN, &CIconProperty1::OnRun);
    MapCommand(IDC_CLEAR_FILE, &CIconProperty1::OnClearFile);
    MapCommand(IDC_BROWSE_FILE, &CIconProperty1::OnBrowseFile);
}

void CIconProperty1::CreateControls()
{
    QWidget* w = Widget();
    w->setMinimumSize(kIconPageWidth, kIconPageHeight);
    auto* layout = new QVBoxLayout(w);

    auto* top = new QHBoxLayout;
    auto* picture = new QLabel;
    picture->setFixedSize(kPictureSize + 4, kPictureSize + 4);
    picture->setAlignment(Qt::AlignCenter);
    auto* number = new QLineEdit;
    number->setVisible(false);
    auto* spin = new QSpinBox;
    spin->setWrapping(true);
    spin->setMinimumWidth(56);
    top->addWidget(picture);
    top->addWidget(spin);
    top->addWidget(number);
    top->addStretch();
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    auto* title = new QLineEdit;
    auto* group = new QComboBox;
    group->setMaxVisibleItems(12);
    auto* text = new QLineEdit;
    title->setMinimumWidth(260);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("ﾀｲﾄﾙ:"))), 0, 0);
    grid->addWidget(title, 0, 1, 1, 3);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("ｸﾞﾙｰﾌﾟ名:"))), 1, 0);
    grid->addWidget(group, 1, 1, 1, 3);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("ﾃｷｽﾄ:"))), 2, 0);
    grid->addWidget(text, 2, 1, 1, 3);
    auto* file = new QLineEdit;
    auto* clear = new QPushButton(Cp932ToQString(CP932("消")));
    auto* browse = new QPushButton(Cp932ToQString(CP932("参")));
    for (QPushButton* b : {clear, browse})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("関連ﾌｧｲﾙ:"))), 3, 0);
    grid->addWidget(file, 3, 1);
    grid->addWidget(clear, 3, 2);
    grid->addWidget(browse, 3, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto* runRow = new QHBoxLayout;
    auto* direct = new QCheckBox(Cp932ToQString(CP932("ﾀﾞﾌﾞﾙｸﾘｯｸ時にﾌｧｲﾙを直接開く(&Q)")));
    auto* run = new QPushButton(Cp932ToQString(CP932("起動(&X)")));
    runRow->addWidget(direct);
    runRow->addStretch();
    runRow->addWidget(run);
    layout->addLayout(runRow);
    layout->addWidget(new QLabel(Cp932ToQString(CP932("ﾌｧｲﾙはﾄﾞﾗｯｸﾄﾞﾛｯﾌﾟでも指定できます。"))));
    layout->addStretch();

    AddControl(IDC_PICTURE, picture);
    AddControl(IDC_ICON_NUMBER, number);
    AddControl(IDC_SPIN, spin);
    AddControl(IDC_TITLE, title);
    AddControl(IDC_GROUP, group);
    AddControl(IDC_TEXT, text);
    AddControl(IDC_FILE, file);
    AddControl(IDC_CLEAR_FILE, clear);
    AddControl(IDC_BROWSE_FILE, browse);
    AddControl(IDC_RUN, run);
    AddControl(IDC_OPEN_DIRECT, direct);
    PassDropsToSheet(w);
}

void CIconProperty1::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ICON_NUMBER, m_nIcon);
    DDX_Text(pDX, IDC_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    DDX_Text(pDX, IDC_FILE, m_strFile);
    DDX_Check(pDX, IDC_OPEN_DIRECT, m_bOpenDirect);
}

void CIconProperty1::ShowIcon(int number)
{
    auto* picture = Control<QLabel>(IDC_PICTURE);
    if (!picture)
        return;
    const CIcon* icon = theIconLib.GetIcon(number);
    if (!icon) {
        picture->clear();
        return;
    }
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    {
        CDC dc(image);
        dc.FillSolidRect(CRect{0, 0, kPictureSize, kPictureSize}, GetSysColor(COLOR_BTNFACE));
        dc.DrawIconEx(0, 0, icon, kPictureSize, kPictureSize);
        dc.Flush();
    }
    picture->setPixmap(QPixmap::fromImage(image));
}

bool CIconProperty1::OnInitDialog()
{
    m_nIcon = m_pIcon->m_iconIndex;
    if (auto* spin = Control<QSpinBox>(IDC_SPIN)) {
        const QSignalBlocker quiet(spin);
        spin->setRange(0, std::max(0, theIconLib.GetCount() - 1));
        spin->setValue(m_nIcon);
    }
    ShowIcon(m_nIcon);
    m_strTitle = m_pIcon->m_name;
    m_strText = m_pIcon->m_text;
    m_strFile = m_pIcon->m_relatedFile;
    m_bOpenDirect = (m_pIcon->m_flags & 0x01) != 0;
    auto* group = Control<QComboBox>(IDC_GROUP);
    group->clear();
    for (int e = 1; e < theGroupTable.GetCount(); ++e)
        group->addItem(Cp932ToQString(theGroupTable.GetName(e)));
    const int current = m_pIcon->m_group;
    group->setCurrentIndex(current >= 0 && current < group->count() ? current : -1);
    {
        const QSignalBlocker quietNumber(GetDlgItem(IDC_ICON_NUMBER));
        UpdateData(false);
    }
    if (m_bMultiple)
        for (unsigned id : {unsigned(IDC_FILE), unsigned(IDC_TITLE), unsigned(IDC_TEXT), unsigned(IDC_RUN),
                            unsigned(IDC_CLEAR_FILE), unsigned(IDC_BROWSE_FILE)})
            EnableDlgItem(id, false);
    EnableRun();
    return true;
}

void CIconProperty1::EnableRun() { EnableDlgItem(IDC_RUN, !m_bMultiple && !GetDlgItemText(IDC_FILE).empty()); }

// The spin steps the hidden number edit, its buddy.
void CIconProperty1::OnChangeSpin()
{
    if (auto* spin = Control<QSpinBox>(IDC_SPIN))
        SetDlgItemInt(IDC_ICON_NUMBER, spin->value());
}

void CIconProperty1::OnChangeIconNumber()
{
    if (!GetDlgItem(IDC_SPIN))
        return;
    bool number = false;
    const int icon = GetDlgItemInt(IDC_ICON_NUMBER, &number);
    if (!number || icon == m_pIcon->m_iconIndex)
        return;
    m_pIcon->m_iconIndex = icon;
    m_bModified = true;
    ShowIcon(icon);
}

void CIconProperty1::OnChangeFile() { EnableRun(); }

void CIconProperty1::OnRun()
{
    const std::string file = GetDlgItemText(IDC_FILE);
    if (!file.empty())
        OpenRelatedFile(file);
}

void CIconProperty1::OnClearFile() { SetDlgItemText(IDC_FILE, ""); }

void CIconProperty1::OnBrowseFile()
{
    FileDialogRequest request;
    request.open = true;
    request.filter = CP932("全てのﾌｧｲﾙ(*.*)| *.*||");
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES;
    const std::optional<std::string> chosen = TheUiServices().FileDialog(request);
    if (chosen)
        SetDlgItemText(IDC_FILE, Utf8ToCp932(*chosen));
}

void CIconProperty1::DropRelatedFile(const std::string& path)
{
    if (m_bMultiple)
        return;  // the related file is not edited for several icons
    const std::string file = Utf8ToCp932(path);
    const std::string name = Utf8ToCp932(std::filesystem::path(path).stem().string());
    if (!IsCreated()) {
        if (m_pIcon->m_name.empty())
            m_pIcon->m_name = name;
        m_pIcon->m_relatedFile = file;
        m_bModified = true;
        return;
    }
    if (GetDlgItemText(IDC_TITLE).empty())
        SetDlgItemText(IDC_TITLE, name);
    SetDlgItemText(IDC_FILE, file);
    EnableRun();
}

void CIconProperty1::OnOK()
{
    m_pIcon->m_iconIndex = m_nIcon;
    m_pIcon->ResolveIcon();
    auto take = [this](std::string& into, const std::string& value) {
        if (into != value) {
            into = value;
            m_bModified = true;
        }
    };
    take(m_pIcon->m_name, m_strTitle);
    take(m_pIcon->m_text, m_strText);
    take(m_pIcon->m_relatedFile, m_strFile);
    const int group = Control<QComboBox>(IDC_GROUP)->currentIndex();
    if (group >= 0 && group != m_pIcon->m_group) {
        m_pIcon->m_group = group;
        m_bModified = true;
    }
    const auto flags = static_cast<uint16_t>(m_bOpenDirect ? (m_pIcon->m_flags | 0x01) : (m_pIcon->m_flags & ~0x01));
    if (flags != m_pIcon->m_flags) {
        m_pIcon->m_flags = flags;
        m_bModified = true;
    }
}

void CIconProperty1::OnCancel() { m_bModified = false; }
