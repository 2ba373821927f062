#pragma once
#include <string>

#include "installer/overviewgeometry.h"
#include "platform/framework/scrollview.h"

class CCmdUI;
class CMainFrame;
class CTessariDoc;
class InstallProgress;

// The overview of the whole country at 100, 50 or 25 %, greyed outside the
// source map set, with a selection band that snaps to whole mesh cells.
// The band is state that every paint draws last (white dotted XOR outline).
class CTessariView : public CScrollView {
public:
    CTessariView();

    CTessariDoc* GetDocument() const;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    void OnLButtonDown(unsigned flags, CPoint point) override;
    void OnMouseMove(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    void OnRButtonDown(unsigned flags, CPoint point) override;
    void OnTimer(unsigned id) override;

    void OnView100() { SetDivisor(1); }
    void OnView50() { SetDivisor(2); }
    void OnView25() { SetDivisor(4); }
    void OnZoomIn();
    void OnZoomOut();
    void OnScrollRight();
    void OnScrollLeft();
    void OnScrollUp();
    void OnScrollDown();
    void OnUpdateInstall(CCmdUI* cmdUI);
    void OnInstall();
    void OnInstallByRange();
    // The cut-out writer over the current selection; its result for callers that look.
    int InstallRange(const std::string& folder, const std::string& baseName);

    int Divisor() const { return divisor_; }
    const CRect& Band() const { return band_; }
    const CRect& Selection() const { return selection_; }
    const CRect& IndexExtent() const { return indexExtent_; }
    CSize OverviewSize() const { return {scale_.width, scale_.height}; }
    bool IsDragging() const { return dragging_; }
    bool HasSelection() const { return selection_ != CRect{}; }

protected:
    // The pointer and the left button as the timer sees them (tests stand in for the mouse).
    virtual bool IsLeftButtonDown() const;
    virtual CPoint PointerPosition() const;
    // The progress dialog of the writer.
    virtual std::unique_ptr<InstallProgress> OpenInstallProgress();

private:
    CMainFrame* MainFrame() const;
    void SetDivisor(int divisor);
    void ResetScrollSizes();
    void SetBand(const CRect& band);
    void InvalidateBand();
    void ScrollBy(int dx, int dy);

    CRect indexExtent_;
    int divisor_ = 4;
    CPoint anchor_;
    bool dragging_ = false;
    CRect band_;
    CRect selection_;
    CSize picture_{kFallbackOverviewWidth, kFallbackOverviewHeight};
    OverviewScale scale_;
};
