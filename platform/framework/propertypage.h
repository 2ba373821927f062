#pragma once
#include "platform/framework/dialog.h"

#include <string>

class CPropertySheet;

// A page of a property sheet. Its window and controls are created when the
// page is first shown; a page never shown gets no OnInitDialog, OnOK or
// OnCancel, so its members stay as they were.
class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(std::string_view caption = {});  // CP932

    virtual bool OnSetActive() { return true; }
    // Leaving the page (another tab, OK, Apply): the fields are read and
    // checked; false keeps the page.
    virtual bool OnKillActive() { return UpdateData(true); }
    // OK or Apply reached this page (it has been created).
    virtual bool OnApply();
    // Cancel reached this page (it has been created).
    virtual void OnReset();
    virtual bool OnQueryCancel() { return true; }
    // OK and Cancel of a page change its members only; the sheet ends itself.
    void OnOK() override {}
    void OnCancel() override {}

    // Enables the sheet's Apply button.
    void SetModified(bool changed = true);
    bool IsPageModified() const { return modified_; }
    CPropertySheet* GetSheet() const { return sheet_; }
    bool IsCreated() const { return created_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption) { caption_ = std::string(caption); }

private:
    friend class CPropertySheet;
    // Creates the page inside the sheet's page area: controls, OnInitDialog.
    void CreatePage(QWidget* widget);
    std::string caption_;
    CPropertySheet* sheet_ = nullptr;
    bool created_ = false;
    bool modified_ = false;
};
