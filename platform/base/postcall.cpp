#include "platform/base/postcall.h"

#include <QCoreApplication>
#include <QMetaObject>

void PostCall(std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void RunPostedCalls()
{
    // A posted call may post further calls; a few rounds run those too.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
