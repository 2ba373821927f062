/*
 * Lets programs of one desktop session find and raise each other's top-level windows by title. The
 * serving side exports an object on the session bus under a name built from the process id; the
 * asking side lists the bus names with that prefix and calls each owner in turn. Both sides end in
 * the same local lookup and show helpers, and a window of this process is handled without the bus.
 * A found window is kept as owner plus title, not as a pointer, so showing it looks the title up
 * again.
 */
#include "platform/framework/ddewindows.h"

#include "platform/dde/ddebus.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <unistd.h>

using namespace dde_detail;

namespace {

const QString kPath = QStringLiteral("/org/plenna/windows");
const QString kInterface = QStringLiteral("org.plenna.Windows");
const QString kNamePrefix = QStringLiteral("org.plenna.windows.");
const QString kConnectionName = QStringLiteral("plenna-windows");
constexpr int kCallTimeoutMs = 3000;

// Popups, tool tips and other special window types are passed over. Hidden windows do take part,
// since topLevelWidgets lists them too. Of several windows with the same title the first in Qt's
// list is returned.
QWidget* LocalWindow(std::string_view title)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (MbcsEqualNoCase(QStringToCp932(w->windowTitle()), title))
            return w;
    }
    return nullptr;
}

void ShowLocal(QWidget* w, WindowShow how)
{
    if (how == WindowShow::Show) {
        w->show();
    } else {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        // showNormal also ends a maximised or full-screen state, so this branch brings back the
        // normal size.
        w->showNormal();
        w->activateWindow();
    }
    w->raise();
}

QDBusConnection Connection()
{
    // Qt returns the existing connection when the name is already in use, so publishing and asking
    // share one connection apart from Qt's default session bus.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
}

}  // namespace

// The exported object through which other programs find and show our windows.
class CDdeWindows : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.plenna.Windows")

public:
    explicit CDdeWindows(QDBusConnection connection) : check_(connection) {}

public slots:
    bool Find(const QByteArray& title)
    {
        return Allowed() && title.size() <= 255 && LocalWindow(Text(title)) != nullptr;
    }
    bool Show(const QByteArray& title, int how)
    {
        if (!Allowed() || title.size() > 255)
            return false;
        QWidget* w = LocalWindow(Text(title));
        if (!w)
            return false;
        // The number comes from another process: any value other than Show, unknown ones included,
        // counts as Normal.
        ShowLocal(w, how == int(WindowShow::Show) ? WindowShow::Show : WindowShow::Normal);
        return true;
    }

private:
    bool Allowed()
    {
        if (check_.Trusted(message().service()))
            return true;
        // The error reply replaces the slot's normal one, so the caller gets AccessDenied and not
        // a plain false.
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
        return false;
    }
    SenderCheck check_;
};

#include "ddewindows.moc"

namespace {

std::unique_ptr<CDdeWindows>& Published()
{
    static std::unique_ptr<CDdeWindows> object;
    return object;
}

QString OwnName()
{
    // An element of a bus name may not begin with a digit, hence the letter: process 4321 becomes
    // org.plenna.windows.p4321.
    return kNamePrefix + QStringLiteral("p%1").arg(getpid());
}

}  // namespace

bool PublishProgramWindows()
{
    if (Published())
        return true;
    QDBusConnection connection = Connection();
    if (!connection.isConnected())
        return false;
    auto object = std::make_unique<CDdeWindows>(connection);
    // The object goes on the bus before the name, so a program that discovers the name can call it
    // at once.
    if (!connection.registerObject(kPath, object.get(), QDBusConnection::ExportAllSlots))
        return false;
    if (!connection.registerService(OwnName())) {
        connection.unregisterObject(kPath);
        return false;
    }
    Published() = std::move(object);
    return true;
}

std::optional<ProgramWindow> FindProgramWindow(std::string_view title)
{
    if (title.size() > 255)
        return std::nullopt;
    if (LocalWindow(title))
        return ProgramWindow{QString(), std::string(title)};
    QDBusConnection connection = Connection();
    QDBusConnectionInterface* bus = connection.isConnected() ? connection.interface() : nullptr;
    if (!bus)
        return std::nullopt;
    SenderCheck check(connection);
    QStringList names = bus->registeredServiceNames().value();
    names.sort();
    for (const QString& name : names) {
        if (!name.startsWith(kNamePrefix) || name == OwnName())
            continue;
        // The call goes to the owner that was checked, not to the name, which could pass to
        // another process in between.
        const QString owner = bus->serviceOwner(name).value();
        if (!check.Trusted(owner))
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(owner, kPath, kInterface, QStringLiteral("Find"));
        call.setAutoStartService(false);
        call << Bytes(title);
        // Blocks the calling thread for up to three seconds per program. A timeout, an error and a
        // false answer all move on to the next name.
        const QDBusMessage reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
            return ProgramWindow{owner, std::string(title)};
    }
    return std::nullopt;
}

bool ShowProgramWindow(const ProgramWindow& window, WindowShow how)
{
    if (window.owner.isEmpty()) {
        QWidget* w = LocalWindow(window.title);
        if (w)
            ShowLocal(w, how);
        return w != nullptr;
    }
    QDBusConnection connection = Connection();
    if (!connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(window.owner, kPath, kInterface, QStringLiteral("Show"));
    call.setAutoStartService(false);
    call << Bytes(window.title) << int(how);
    const QDBusMessage reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}
