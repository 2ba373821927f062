#pragma once
#include "platform/framework/wnd.h"

#include <string>
#include <vector>

class CPropertyPage;
class QDialog;
class QTabBar;
class QStackedWidget;
class QPushButton;

constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;

// A modal property sheet. Pages (not owned) are created when first shown.
// OK: the current page's OnKillActive must pass, then every created page's
// OnApply in order (one that fails becomes current and the sheet stays).
// Cancel: every created page's OnReset. Apply: as OK without closing.
class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(std::string_view caption = {}, CWnd* parent = nullptr, unsigned selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    int GetActiveIndex() const { return active_; }
    CPropertyPage* GetActivePage() const { return GetPage(active_); }
    // Leaves the current page (which must agree) and shows another.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetTitle(std::string_view caption);

    virtual int DoModal();
    virtual bool OnInitDialog() { return true; }
    void EndDialog(int result);

    // The change cannot be undone any more: Cancel is disabled and OK
    // reads "閉じる".
    void CancelToClose();
    bool IsCancelToClose() const { return cancelToClose_; }
    // Presses a button as the user would; false when the press was refused
    // (a page kept the sheet open) or the button is disabled.
    bool PressButton(int button);
    bool IsApplyEnabled() const;
    void OnPageModified();

    void OnClose() override;

private:
    void ShowPage(int index);
    void OnTabChanged(int index);
    bool ApplyAll();

    std::string caption_;
    CWnd* parent_;
    unsigned startPage_;
    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
    int result_ = 0;
    bool running_ = false;
    bool switching_ = false;
    bool cancelToClose_ = false;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};
