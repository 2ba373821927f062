#include "shell/framedde.h"

#include <QApplication>
#include <QWidget>

#include "mapdoc/hints.h"
#include "mapdoc/marker.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/sheetedit.h"
#include "platform/base/postcall.h"
#include "platform/framework/winapp.h"
#include "shell/mainframe.h"

namespace {

constexpr int kDeferredPollMs = 200;

}  // namespace

CFrameDde::CFrameDde(CMainFrame& frame) : frame_(frame)
{
    deferredTimer_.setInterval(kDeferredPollMs);
    QObject::connect(&deferredTimer_, &QTimer::timeout, [this] {
        commands_.RunDeferred();
        if (!commands_.HasDeferred())
            deferredTimer_.stop();
    });
}

CFrameDde::~CFrameDde() { dde_.Stop(); }

bool CFrameDde::Start() { return dde_.Start(); }

void CFrameDde::OnCommandRun()
{
    // Kept commands run once the modal dialog they wait for has ended.
    if (commands_.HasDeferred() && !deferredTimer_.isActive())
        deferredTimer_.start();
}

bool CFrameDde::HasActiveView() const { return frame_.m_pActiveMapView != nullptr; }

void CFrameDde::InvalidateMarker(const CMarker& marker)
{
    if (frame_.m_pActiveMapView)
        marker.InvalidateIcon(nullptr, frame_.m_pActiveMapView);
}

void CFrameDde::CenterOn(CPoint point)
{
    CPlennaProView* view = frame_.m_pActiveMapView;
    if (!view)
        return;
    // The refusal's message box would run a modal loop inside the DDE
    // callback: it is shown once the callback has returned.
    if (!view->IsWithinMap(point)) {
        // One at a time: positions that keep arriving meanwhile add none.
        static bool shown = false;
        if (!shown) {
            shown = true;
            PostCall([] {
                CPlennaProView::ReportOutsideMap();
                shown = false;
            });
        }
        return;
    }
    view->CenterOn(point);
}

void CFrameDde::ShowNormal()
{
    QWidget* w = frame_.Widget();
    if (!w)
        return;
    // Out of the task bar or from hiding; a maximised window stays maximised.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void CFrameDde::SendCommand(int id) { frame_.OnCommand(static_cast<unsigned>(id)); }

void CFrameDde::RefreshGroupCombo()
{
    // Refilled only when the groups differ from the panel's filter: a refill
    // resets the filter and would list every object again for each command.
    if (frame_.GroupComboMatchesTable())
        return;
    frame_.RefreshGroupCombo();
}

void CFrameDde::RefreshCustomInfoList() { frame_.RefreshCustomInfoList(); }

void CFrameDde::CustomInfoAdded(CDrawObj* object) { frame_.CustomInfoAdded(object); }

void CFrameDde::UpdateAllDocumentViews() { UpdateAllDocumentViewsHint(kHintRepaint, nullptr); }

void CFrameDde::ShowSearchResults() { frame_.ShowSearchResults(); }

void CFrameDde::PostClose()
{
    const Lifeline::Watch alive = frame_.Track();
    PostCall([this, alive] {
        if (alive.Alive())
            frame_.OnSysCommand(SC_CLOSE);
    });
}

void CFrameDde::RemoveObject(CDrawObj* object)
{
    // The document's removal takes it out of every view's selection too.
    if (CWinApp* app = AfxGetApp())
        for (CDocument* doc : app->Documents())
            if (auto* map = dynamic_cast<CPlennaProDoc*>(doc)) {
                map->RemoveObject(object);
                return;
            }
    CDdeCommandHost::RemoveObject(object);
}

bool CFrameDde::IsModalActive() const { return QApplication::activeModalWidget() != nullptr; }

bool CFrameDde::IsEditedBySheet(const CDrawObj* object) const { return ::IsEditedBySheet(object); }

bool CFrameDde::ExecuteAccess(const std::string& text) { return dde_.ExecuteAccess(text); }

void CFrameDde::OnDdeConnect(int code) { frame_.OnDdeConnect(code); }

void CFrameDde::OnDriverText(const std::string& text) { frame_.OnDdeCommand(kDdeDriverText, text); }

void CFrameDde::OnDdeDisconnect(HCONV conv) { frame_.OnDdeDisconnect(conv); }
