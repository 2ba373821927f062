#include "mapdoc/iconproperty2.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "mapdoc/iconobj.h"
#include "mapdoc/iconpropsheet.h"
#include "mapdoc/tables/group.h"
#include "mapengine/pathhistory.h"
#include "mapengine/rasterimage.h"
#include "platform/base/paths.h"
#include "platform/draw/dc.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

constexpr int kPictureWidth = 240, kPictureHeight = 180;

}  // namespace

QImage IconPlaceholderPicture()
{
    QImage image(96, 72, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 2));
    p.setBrush(QColor(224, 224, 224));
    p.drawRect(QRectF(8, 8, 80, 56));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(160, 160, 160));
    p.drawEllipse(QPointF(68, 22), 6, 6);
    const QPointF hills[] = {{10, 62}, {34, 30}, {50, 48}, {60, 38}, {86, 62}};
    p.drawPolygon(hills, 5);
    return image;
}

CIconProperty2::CIconProperty2() : CPropertyPage(CP932("ｲﾒｰｼﾞと注釈"))
{
    m_placeholder.CreateFromImage(IconPlaceholderPicture());
    MapCommand(IDC_CHOOSE, &CIconProperty2::OnChoose);
    MapCommand(IDC_DELETE, &CIconProperty2::OnDelete);
    MapNotify(IDC_NOTE, EN_CHANGE, &CIconProperty2::OnChangeNote);
}

void CIconProperty2::CreateControls()
{
    QWidget* w = Widget();
    w->setMinimumSize(kIconPageWidth, kIconPageHeight);
    auto* layout = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel;
    picture->setFixedSize(kPictureWidth, kPictureHeight);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setLineWidth(1);
    picture->setAlignment(Qt::AlignCenter);
    auto* buttons = new QVBoxLayout;
    auto* choose = new QPushButton(Cp932ToQString(CP932("ｲﾒｰｼﾞ選択(&F)")));
    auto* remove = new QPushButton(Cp932ToQString(CP932("ｲﾒｰｼﾞ削除(&R)")));
    buttons->addWidget(choose);
    buttons->addWidget(remove);
    buttons->addStretch();
    row->addWidget(picture);
    row->addLayout(buttons);
    layout->addLayout(row);
    auto* note = new QPlainTextEdit;
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note->setMinimumHeight(90);
    layout->addWidget(note, 1);
    AddControl(IDC_PICTURE, picture);
    AddControl(IDC_CHOOSE, choose);
    AddControl(IDC_DELETE, remove);
    AddControl(IDC_NOTE, note);
    PassDropsToSheet(w);
}

void CIconProperty2::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_NOTE, m_strNote); }

std::string CIconProperty2::LocateImage() const
{
    if (m_pIcon->m_imagePath.empty())
        return {};
    std::string path = StoredToNativePath(m_pIcon->m_imagePath);
    const std::string key =
        CP932("Custom/Image/") + theGroupTable.GetName(theGroupTable.EntryOf(m_pIcon->m_group));
    if (thePathHistory.FindDataFile(key, path) == kDataFileNotFound)
        return {};
    return path;
}

void CIconProperty2::ShowBitmap(const QImage& image)
{
    auto* picture = Control<QLabel>(IDC_PICTURE);
    if (!picture)
        return;
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->CreateFromImage(image);
    picture->setPixmap(QPixmap::fromImage(bitmap->Image()));
    m_picture = std::move(bitmap);
    picture->setVisible(true);
}

bool CIconProperty2::ShowPicture(const std::string& path)
{
    CRasterImage raster;
    if (path.empty() || !raster.Load(path)) {
        ShowBitmap(m_placeholder.Image());
        return false;
    }
    // Inside the sunken frame, light grey around the picture.
    const QLabel* picture = Control<QLabel>(IDC_PICTURE);
    const int w = std::max(1, (picture ? picture->width() : kPictureWidth) - 2);
    const int h = std::max(1, (picture ? picture->height() : kPictureHeight) - 2);
    QImage image(w, h, QImage::Format_RGB32);
    {
        CDC dc(image);
        dc.FillSolidRect(CRect{0, 0, w, h}, RGB(192, 192, 192));
        raster.DrawFit(&dc, CRect{0, 0, w, h});
        dc.Flush();
    }
    ShowBitmap(image);
    return true;
}

bool CIconProperty2::OnInitDialog()
{
    m_bLoading = true;
    m_strNote = m_pIcon->m_note;
    UpdateData(false);
    if (m_pIcon->m_imagePath.empty()) {
        ShowDlgItem(IDC_PICTURE, false);
        EnableDlgItem(IDC_DELETE, false);
    } else {
        const std::string found = LocateImage();
        if (ShowPicture(found)) {
            // Found elsewhere: the icon keeps where it is now.
            const std::string stored = Utf8ToCp932(found);
            if (StoredToNativePath(m_pIcon->m_imagePath) != found) {
                m_pIcon->m_imagePath = stored;
                m_bModified = true;
            }
        }
        EnableDlgItem(IDC_DELETE, true);
    }
    if (m_bMultiple)
        for (unsigned id : {unsigned(IDC_NOTE), unsigned(IDC_CHOOSE), unsigned(IDC_PICTURE), unsigned(IDC_DELETE)})
            EnableDlgItem(id, false);
    m_bLoading = false;
    return true;
}

void CIconProperty2::SetImage(const std::string& path)
{
    const std::string stored = Utf8ToCp932(path);
    if (m_pIcon->m_imagePath != stored) {
        m_pIcon->m_imagePath = stored;
        m_bModified = true;
    }
    if (!IsCreated())
        return;  // shown when the page opens
    UpdateData(true);
    if (m_pIcon->m_note != m_strNote) {
        m_pIcon->m_note = m_strNote;
        m_bModified = true;
    }
    ShowPicture(path);
    EnableDlgItem(IDC_DELETE, true);
}

void CIconProperty2::OnChoose()
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "bmp";
    request.initialName = StoredToNativePath(m_pIcon->m_imagePath);
    request.filter = CP932(
        "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞ (*.bmp) | *.bmp|JPEGｲﾒｰｼﾞ (*.jpg) | *.jpg|GIFｲﾒｰｼﾞ (*.gif) | *.gif| 全てのﾌｧｲﾙ (*.*) | *.*||");
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES;
    if (const std::optional<std::string> chosen = TheUiServices().FileDialog(request))
        SetImage(*chosen);
}

void CIconProperty2::DropImage(const std::string& path)
{
    if (!m_bMultiple)
        SetImage(path);
}

void CIconProperty2::OnDelete()
{
    m_pIcon->m_imagePath.clear();
    if (auto* picture = Control<QLabel>(IDC_PICTURE))
        picture->clear();
    m_picture.reset();
    ShowDlgItem(IDC_PICTURE, false);
    EnableDlgItem(IDC_DELETE, false);
    m_bModified = true;
}

void CIconProperty2::OnChangeNote()
{
    if (!m_bLoading)
        m_bModified = true;
}

void CIconProperty2::OnOK() { m_pIcon->m_note = m_strNote; }

void CIconProperty2::OnCancel() { m_bModified = false; }
