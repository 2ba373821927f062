/*
 * Builds the about box, with the program icon beside the name and version and a default OK button
 * below them.
 */
#include "gpsdriver/ui/driveraboutdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gpsdriver/ui/drivericons.h"
#include "platform/ui/uiservices.h"

void CDriverAboutDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報 Quorel"));
    auto* layout = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(w);
    icon->setPixmap(DriverIcon(kIconApp).pixmap(32, 32));
    row->addWidget(icon);
    row->addWidget(new QLabel(QString::fromUtf8("GPS/移動体管理ドライバ Version 1.4.4.7"), w));
    layout->addLayout(row);
    auto* ok = new QPushButton(QStringLiteral("OK"), w);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // No click handler is connected here; the button is only registered under IDOK, the id by
    // which the dialog knows it.
    AddControl(IDOK, ok);
}
