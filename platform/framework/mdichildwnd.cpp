/*
 * Makes a frame live as a QMdiSubWindow inside the MDI frame's area, with its own placement,
 * sizing and title rules. The MDI frame passed to LoadFrame is remembered and later asked for
 * activation, position and release. Title changes go on to it as well.
 */
#include "platform/framework/mdichildwnd.h"

#include "platform/framework/document.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/view.h"
#include "platform/text/cp932.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

QWidget* CMDIChildWnd::CreateFrameWidget(CWnd* parent)
{
    mdiFrame_ = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!mdiFrame_ || !mdiFrame_->MdiArea())
        return nullptr;
    auto* sub = new QMdiSubWindow;
    // As for the main window, Qt must not delete the sub window on closing.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    mdiFrame_->MdiArea()->addSubWindow(sub);
    return sub;
}

bool CMDIChildWnd::LoadFrame(unsigned resourceId, CWnd* parent) { return CFrameWnd::LoadFrame(resourceId, parent); }

QMdiSubWindow* CMDIChildWnd::SubWindow() const { return qobject_cast<QMdiSubWindow*>(Widget()); }

void CMDIChildWnd::PlaceView(CView* view)
{
    if (QMdiSubWindow* sub = SubWindow())
        sub->setWidget(view->OuterWidget());
}

void CMDIChildWnd::MDIActivate()
{
    if (mdiFrame_)
        mdiFrame_->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() { ShowWindow(SW_SHOWMAXIMIZED); }
void CMDIChildWnd::MDIRestore() { ShowWindow(SW_RESTORE); }

void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    if (!Widget())
        return;
    if (cmdShow == -1) {
        // A new child opens maximized when the active one is.
        bool maximized = false;
        CMDIChildWnd* active = mdiFrame_ ? mdiFrame_->MDIGetActive(&maximized) : nullptr;
        // A child that is itself active doesn't count, so showing it again doesn't maximize it.
        cmdShow = active && active != this && maximized ? SW_SHOWMAXIMIZED : SW_SHOW;
    }
    QMdiSubWindow* sub = SubWindow();
    // Only a child not yet visible is sized and placed; later activations keep the user's
    // geometry.
    if (!sub->isVisible() && mdiFrame_ && mdiFrame_->MdiArea()) {
        // A new child takes most of the area, as the MDI client sized them.
        // Before the frame is first shown its area has no size of its own
        // yet: the frame's size stands in for it.
        QWidget* areaWidget = mdiFrame_->MdiArea();
        const QSize area = areaWidget->isVisible() ? areaWidget->size() : areaWidget->window()->size();
        // An area of 1000 x 600 gives 750 x 450; one of 200 x 100 gives the minimum, 240 x 180.
        const QSize size(std::max(area.width() * 3 / 4, 240), std::max(area.height() * 3 / 4, 180));
        sub->resize(size);
        sub->move(mdiFrame_->NextChildPosition(size, sub));
    }
    ShowWindow(cmdShow);
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(bool addToTitle)
{
    if (!Widget())
        return;
    CDocument* doc = GetActiveDocument();
    // Before a view is active, the first view's document names the frame.
    if (!doc && !views_.empty())
        doc = views_.front()->GetDocument();
    std::string title = addToTitle && doc ? doc->GetTitle() : title_;
    if (addToTitle && doc) {
        // A document shown in several frames numbers them: "title:1", "title:2".
        std::vector<CFrameWnd*> frames;
        for (CView* v : doc->Views())
            if (CFrameWnd* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
                frames.push_back(f);
        if (frames.size() > 1) {
            // Frames count in the order their views appear in the document: the second has index 1
            // and gets ":2".
            const auto it = std::find(frames.begin(), frames.end(), this);
            if (it != frames.end())
                title += ":" + std::to_string(it - frames.begin() + 1);
        }
    }
    Widget()->setWindowTitle(Cp932ToQString(title));
    // The MDI frame shows a maximized child's document in its own title, so it must follow.
    if (mdiFrame_)
        mdiFrame_->OnUpdateFrameTitle(true);
}

void CMDIChildWnd::PostNcDestroy()
{
    // The MDI frame owns this object and gives it up here, so nothing may use the child
    // afterwards.
    if (mdiFrame_)
        mdiFrame_->ReleaseChild(this);
}
