/*
 * Builds the About box and its four variable lines. Fill computes the strings, CreateControls
 * places the widgets and registers them by id, and DoDataExchange links the two through those ids.
 * Fill therefore has to run before the exchange that loads the controls, or the lines come up
 * empty.
 */
#include "shell/aboutdlg.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"
#include "shell/abouttexts.h"
#include "shell/plennasystemapp.h"
#include "shell/shellresources.h"

// Samples the free memory at the moment of the call; the other overload takes the figure as given,
// so its result is repeatable.
void CAboutDlg::Fill(const CPlennaSystemApp& app) { Fill(app, AvailablePhysicalMemory()); }

void CAboutDlg::Fill(const CPlennaSystemApp& app, unsigned long long availableBytes)
{
    const bool speg = app.m_host.m_bMakeSpeg;
    m_strVersion = AboutVersionLine(speg);
    m_strExtension = AboutExtensionLine(app.m_nEdition, speg, app.m_bExtMapDraw != 0);
    m_strCache = AboutCacheLine(AboutCachePages(availableBytes, app.m_nCachePages));
    m_strMaker = AboutMakerLine();
}

void CAboutDlg::CreateControls()
{
    // 233 x 112 dialog units.
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("ﾊﾞｰｼﾞｮﾝ情報")));
    // One dialog unit is taken as 1.5 pixels across and 1.625 down: 233 gives 349.5, rounded to
    // 350, and 112 gives 182.
    w->setFixedSize(350, 182);
    auto* icon = new QLabel(w);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);
    AddControl(IDC_ABOUT_ICON, icon);
    // An id of 0 marks fixed text: the label is not registered, so the data exchange cannot reach
    // it, and the caller sets its text directly.
    auto line = [&](unsigned id, int y) {
        auto* label = new QLabel(w);
        label->setGeometry(60, y, 280, 18);
        if (id)
            AddControl(id, label);
        return label;
    };
    line(IDC_ABOUT_VERSION, 12);
    line(IDC_ABOUT_EXTENSION, 32);
    line(IDC_ABOUT_CACHE, 52);
    line(IDC_ABOUT_MAKER, 72);
    auto* rule = new QFrame(w);
    rule->setFrameShape(QFrame::HLine);
    rule->setGeometry(12, 98, 326, 4);
    line(0, 108)->setText(Cp932ToQString(CP932("地図と移動体の管理システム PlennaSystem")));
    line(0, 126)->setText(QStringLiteral("ORVANE"));
    auto* ok = new QPushButton(QStringLiteral("OK"), w);
    ok->setGeometry(264, 148, 74, 24);
    ok->setDefault(true);
    AddControl(IDOK, ok);
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_MAKER, m_strMaker);
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
    DDX_Text(pDX, IDC_ABOUT_EXTENSION, m_strExtension);
    DDX_Text(pDX, IDC_ABOUT_CACHE, m_strCache);
}
