#pragma once
#include "platform/framework/view.h"

class QScrollBar;
class QWidget;

// A view over a larger logical area with scroll bars. The context is moved
// by the scroll position before OnDraw, so OnDraw draws in view coordinates.
class CScrollView : public CView {
public:
    CScrollView();
    // mapMode is MM_TEXT; sizes in pixels; zero page or line sizes take the
    // class library's defaults (a tenth of the total, a tenth of the page).
    void SetScrollSizes(int mapMode, CSize total, CSize page = {}, CSize line = {});
    CSize GetTotalSize() const { return total_; }
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const { return GetScrollPosition(); }
    void ScrollToPosition(CPoint pos);
    CSize GetPageSize() const { return page_; }
    CSize GetLineSize() const { return line_; }
    // Resizes the parent frame so the client area fits the total size;
    // shrinkOnly never makes it larger.
    void ResizeParentToFit(bool shrinkOnly = true);

    QWidget* OuterWidget() const override { return outer_; }
    // Moves the context by the scroll position (not when printing).
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnSize(unsigned type, int cx, int cy) override;

protected:
    QWidget* MakeViewWidget(QWidget* parent) override;

private:
    void UpdateBars();
    QWidget* outer_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    CSize total_{0, 0};
    CSize page_{0, 0};
    CSize line_{0, 0};
};
