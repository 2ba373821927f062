/*
 * Builds the about box: an icon beside the version text, with a default OK button below. The
 * button is registered under IDOK, which ties it to the dialog's OK handling.
 */
#include "installer/ui/installeraboutdlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/uiservices.h"

void CInstallerAboutDlg::CreateControls()
{
    Widget()->setWindowTitle(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(Tessari)"));
    auto* layout = new QVBoxLayout(Widget());
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    // An application without a window icon gets the style's computer icon, so the space beside the
    // text is not blank.
    const QIcon programIcon = QApplication::windowIcon().isNull()
                                  ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));
    row->addWidget(icon);
    row->addWidget(new QLabel(QString::fromUtf8("地図分割インストーラ V1.05")), 1);
    layout->addLayout(row);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    AddControl(IDOK, ok);
}
