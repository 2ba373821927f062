/*
 * Keeps the width of a docked panel in step with the MDI client area. FollowClient hangs an event
 * filter on the client, each resize calls Layout, and Layout passes the template and client sizes
 * through CalcDynamicLayout and fixes the content's width to the result. Create must come before
 * FollowClient, because without a bar widget no filter is installed.
 */
#include "shell/dlgbar.h"

#include <QEvent>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

namespace {

class ClientWatch : public QObject {
public:
    // The bar's widget is the parent, so the filter is deleted with it and stops calling bar_.
    ClientWatch(CDlgBar* bar, QObject* parent) : QObject(parent), bar_(bar) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            bar_->Layout();
        return false;
    }

private:
    CDlgBar* bar_;
};

}  // namespace

bool CDlgBar::Create(CFrameWnd* frame, unsigned alignment, unsigned barId)
{
    // A negative width makes the next CalcDynamicLayout take its template width as the default.
    m_nDefaultWidth = -1;
    return CDialogBar::Create(frame, alignment, barId);
}

CSize CDlgBar::DockedSize(int defaultWidth, CSize mdiClient)
{
    // With a default of 200, a client 700 wide gives 200 (quarter 175), 1000 gives 250, and 1600
    // gives 300, the cap of 1.5 times.
    int width = defaultWidth;
    const int quarter = mdiClient.cx / 4;
    if (quarter >= defaultWidth)
        width = std::min(defaultWidth * 3 / 2, quarter);
    return {width, mdiClient.cy + 3};
}

CSize CDlgBar::CalcDynamicLayout(CSize templateSize, CSize mdiClient, bool floating)
{
    m_nTemplateWidth = templateSize.cx;
    m_nTemplateHeight = templateSize.cy;
    if (m_nDefaultWidth < 0)
        m_nDefaultWidth = templateSize.cx;
    const CSize size = floating ? templateSize : DockedSize(m_nDefaultWidth, mdiClient);
    m_nLayoutWidth = size.cx;
    m_nLayoutHeight = size.cy;
    return size;
}

void CDlgBar::FollowClient(QWidget* mdiClient)
{
    client_ = mdiClient;
    if (mdiClient && Widget())
        mdiClient->installEventFilter(new ClientWatch(this, Widget()));
}

void CDlgBar::Layout()
{
    QWidget* content = Content();
    auto* bar = qobject_cast<QToolBar*>(Widget());
    if (!content || !bar || !client_)
        return;
    // Measured once and kept, so later layouts start from the same template size.
    if (templateSize_.cx == 0) {
        const QSize hint = content->sizeHint();
        templateSize_ = CSize{hint.width(), hint.height()};
    }
    const CSize size = CalcDynamicLayout(templateSize_, CSize{client_->width(), client_->height()}, bar->isFloating());
    // The tool-bar area gives the docked panel the frame's height; the width is ours.
    if (content->minimumWidth() != size.cx || content->maximumWidth() != size.cx)
        content->setFixedWidth(size.cx);
}
