#pragma once
#include "platform/base/geometry.h"
#include "platform/framework/dialogbar.h"

class QWidget;

// The information panel's bar. Docked, it is as high as the MDI client area
// + 3 and as wide as its template, or, when a quarter of the client's width
// is at least that, the smaller of 1.5 x the template width and that quarter.
// The frame grows the panel's controls by the height and width deltas.
class CDlgBar : public CDialogBar {
public:
    bool Create(CFrameWnd* frame, unsigned alignment, unsigned barId);

    static CSize DockedSize(int defaultWidth, CSize mdiClient);
    // templateSize: what the plain bar asks for; the first one gives the default width.
    CSize CalcDynamicLayout(CSize templateSize, CSize mdiClient, bool floating);
    int GetHeightDelta() const { return m_nLayoutHeight - m_nTemplateHeight; }
    int GetWidthDelta() const { return m_nLayoutWidth - m_nTemplateWidth; }
    int DefaultWidth() const { return m_nDefaultWidth; }

    // Lays the bar out again whenever the MDI client changes its size.
    void FollowClient(QWidget* mdiClient);
    void Layout();

private:
    int m_nDefaultWidth = -1;
    int m_nLayoutHeight = 0;
    int m_nTemplateHeight = 0;
    int m_nLayoutWidth = 0;
    int m_nTemplateWidth = 0;
    QWidget* client_ = nullptr;
    CSize templateSize_;
};
