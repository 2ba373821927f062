/*
 * Forwards a page's Apply and Cancel to its OnOK and OnCancel, and builds its window when the
 * sheet asks.
 */
#include "platform/framework/propertypage.h"

#include "platform/framework/propertysheet.h"

CPropertyPage::CPropertyPage(std::string_view caption) : caption_(caption) {}

bool CPropertyPage::OnApply()
{
    OnOK();
    return true;
}

void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::SetModified(bool changed)
{
    modified_ = changed;
    if (sheet_)
        sheet_->OnPageModified();
}

void CPropertyPage::CreatePage(QWidget* widget)
{
    BuildIn(widget);
    // Set before OnInitDialog, so a SetModified call made there already counts for the Apply
    // button.
    created_ = true;
    OnInitDialog();
}
