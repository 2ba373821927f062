// The desktop opener of the Qt services: the desktop's handler for a file or
// an address, or a web browser started with the address as its one argument.
#include "platform/framework/qtuiservices.h"

#include <QDesktopServices>
#include <QProcess>
#include <QString>
#include <QUrl>

bool QtUiServices::LaunchDesktop(const DesktopOpenRequest& request)
{
    const QString target = QString::fromStdString(request.target);
    if (request.inBrowser) {
        if (!request.address || !IsWebAddress(request.target))
            return false;
        for (const char* browser : {"x-www-browser", "firefox", "chromium"})
            if (QProcess::startDetached(QString::fromLatin1(browser), {target}))
                return true;
        return false;
    }
    const QUrl url = request.address ? QUrl(target, QUrl::StrictMode) : QUrl::fromLocalFile(target);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
