#include "mapengine/dialogs/jpegsplitdlg.h"

#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

CJpegSplitDlg::CJpegSplitDlg(CWnd* parent) : CDialog(parent)
{
    MapCommand(IDC_DEFAULT, &CJpegSplitDlg::OnDefault);
}

void CJpegSplitDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("Jpegイメージの分割")));
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel(Cp932ToQString(CP932("JPEGイメージを分割処理してSPGフォーマットに変換します。"))));

    auto* grid = new QGridLayout;
    auto* name = new QLineEdit;
    name->setReadOnly(true);
    name->setMinimumWidth(260);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("JPG名称:"))), 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);

    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setTickPosition(QSlider::TicksBelow);
    auto* quality = new QLineEdit;
    quality->setReadOnly(true);
    quality->setAlignment(Qt::AlignRight);
    quality->setMaximumWidth(48);
    auto* label = new QLabel(Cp932ToQString(CP932("品質(&Q):")));
    label->setBuddy(m_slider);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_slider, 1, 1, 1, 2);
    grid->addWidget(quality, 1, 3);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("劣る(高圧縮)"))), 2, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(Cp932ToQString(CP932("良い(低圧縮)"))), 2, 2, Qt::AlignRight);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* byDefault = new QPushButton(Cp932ToQString(CP932("既定値(&D)")));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(Cp932ToQString(CP932("ｷｬﾝｾﾙ")));
    ok->setDefault(true);
    buttons->addWidget(byDefault);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    AddControl(IDC_NAME, name);
    AddControl(IDC_QUALITY, quality);
    AddControl(IDC_SLIDER, m_slider);
    AddControl(IDC_DEFAULT, byDefault);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
    QObject::connect(m_slider, &QSlider::valueChanged, w, [this](int position) { OnHScroll(position); });
}

bool CJpegSplitDlg::OnInitDialog()
{
    {
        // The preset quality stays as given until the slider moves, even
        // outside the slider's range.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(kMinQuality, kMaxQuality);
        m_slider->setTickInterval(5);
        m_slider->setPageStep(5);
        m_slider->setValue(m_nQuality);
    }
    UpdateData(false);
    return true;
}

void CJpegSplitDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_QUALITY, m_nQuality);
}

void CJpegSplitDlg::OnHScroll(int position)
{
    m_nQuality = position;
    SetDlgItemInt(IDC_QUALITY, m_nQuality);
}

void CJpegSplitDlg::OnDefault()
{
    m_nQuality = kDefaultQuality;
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(m_nQuality);
    SetDlgItemInt(IDC_QUALITY, m_nQuality);
}
