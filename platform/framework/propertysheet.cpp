/*
 * Runs a modal dialog of tabbed pages with OK, Cancel and Apply. DoModal builds the widgets, shows
 * the start page and runs the dialog until EndDialog stores a result. A page gets its controls on
 * its first ShowPage, and leaving it by tab or button first asks its OnKillActive. Entries of
 * pages_, tabs_ and stack_ share one index, and switching_ mutes tab signals while the code moves
 * tabs itself. Handlers may destroy the sheet, so a Lifeline watch is checked before members are
 * used again.
 */
#include "platform/framework/propertysheet.h"

#include "platform/framework/propertypage.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Routes Esc, the title bar's close and accept through the sheet, so the pages are asked before
// the dialog ends. EndDialog finishes with done(), which does not come back through these
// overrides. Once the sheet is gone, QDialog's own behaviour applies.
class SheetDialog : public QDialog {
public:
    SheetDialog(CPropertySheet* sheet, QWidget* parent) : QDialog(parent), sheet_(sheet), alive_(sheet->Track()) {}
    void reject() override
    {
        if (alive_.Alive())
            sheet_->OnClose();
        else
            QDialog::reject();
    }
    void accept() override
    {
        if (alive_.Alive())
            sheet_->PressButton(PSBTN_OK);
        else
            QDialog::accept();
    }

private:
    CPropertySheet* sheet_;
    Lifeline::Watch alive_;
};

}  // namespace

CPropertySheet::CPropertySheet(std::string_view caption, CWnd* parent, unsigned selectPage)
    : caption_(caption), parent_(parent), startPage_(selectPage)
{
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // The sheet keeps only the pointer, so the page must outlive its use here. While the widgets
    // exist, a tab and an empty holder are added too; ShowPage fills the holder later.
    page->sheet_ = this;
    pages_.push_back(page);
    if (tabs_) {
        tabs_->addTab(Cp932ToQString(page->Caption()));
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        stack_->addWidget(holder);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index)
{
    // Also catches the -1 that GetPageIndex gives for a page not in this sheet.
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = pages_[static_cast<size_t>(index)];
    pages_.erase(pages_.begin() + index);
    // Before the tabs are built a page has no tab or holder, and only the list entry goes.
    if (tabs_ && index < tabs_->count()) {
        if (page->IsWindow())
            page->DestroyWindow();
        // removeTab can change the current tab; without the flag OnTabChanged would run while the
        // stack and active_ still use the old indexes.
        switching_ = true;
        tabs_->removeTab(index);
        QWidget* holder = stack_->widget(index);
        stack_->removeWidget(holder);
        holder->deleteLater();
        switching_ = false;
        if (active_ == index) {
            active_ = -1;
            // The following page takes over, or the last one: of three pages, removing active page
            // 1 shows the former page 2, now at 1, while removing active page 2 shows page 1.
            if (!pages_.empty())
                ShowPage(index < GetPageCount() ? index : GetPageCount() - 1);
        } else if (active_ > index) {
            // The active page moved down one place: with page 2 active, removing page 0 makes it
            // page 1.
            --active_;
        }
    }
    page->created_ = false;
    page->sheet_ = nullptr;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == page)
            return static_cast<int>(i);
    return -1;
}

void CPropertySheet::SetTitle(std::string_view caption)
{
    caption_ = std::string(caption);
    SetWindowText(caption_);
}

int CPropertySheet::DoModal()
{
    // The given parent comes first, then the main window, then none.
    QWidget* parentWidget = parent_ && parent_->Widget() ? parent_->Widget()
                            : AfxGetMainWnd()       ? AfxGetMainWnd()->Widget()
                                                    : nullptr;
    auto* dialog = new SheetDialog(this, parentWidget);
    dialog->setModal(true);
    dialog->setWindowTitle(Cp932ToQString(caption_));
    auto* layout = new QVBoxLayout(dialog);
    tabs_ = new QTabBar(dialog);
    stack_ = new QStackedWidget(dialog);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), dialog);
    cancel_ = new QPushButton(QString::fromUtf8("キャンセル"), dialog);
    apply_ = new QPushButton(QString::fromUtf8("適用(&A)"), dialog);
    ok_->setDefault(true);
    apply_->setEnabled(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    layout->addLayout(buttons);

    const Lifeline::Watch alive = Track();
    active_ = -1;
    result_ = IDCANCEL;
    cancelToClose_ = false;
    // Clears what an earlier run left, so the same sheet can be shown again and each page is
    // created anew when first shown.
    for (CPropertyPage* p : pages_) {
        p->created_ = false;
        p->modified_ = false;
        p->sheet_ = this;
    }
    if (!Attach(dialog, true)) {
        tabs_ = nullptr;
        stack_ = nullptr;
        return -1;
    }
    // OnCreate may have removed pages; the tabs follow what is left.
    std::vector<CPropertyPage*> pages;
    // The list is emptied first because AddPage appends each page again while making its tab and
    // holder.
    pages.swap(pages_);
    for (CPropertyPage* p : pages)
        AddPage(p);
    QObject::connect(ok_, &QPushButton::clicked, dialog, [this] { PressButton(PSBTN_OK); });
    QObject::connect(cancel_, &QPushButton::clicked, dialog, [this] { PressButton(PSBTN_CANCEL); });
    QObject::connect(apply_, &QPushButton::clicked, dialog, [this] { PressButton(PSBTN_APPLYNOW); });
    // Connected only after the tabs exist: the first tab added becomes current and signals it,
    // which would show page 0 before the start page is chosen.
    QObject::connect(tabs_, &QTabBar::currentChanged, dialog, [this](int index) { OnTabChanged(index); });

    // Set before OnInitDialog, since PressButton refuses and SetActivePage only notes the start
    // page while it is false.
    running_ = true;
    OnInitDialog();
    if (!alive.Alive())
        return IDCANCEL;
    // A start page out of range falls back to the first: 5 with three pages gives 0.
    if (!pages_.empty())
        ShowPage(startPage_ < pages_.size() ? static_cast<int>(startPage_) : 0);
    // EndDialog may already have been called during initialization; the dialog is then not run at
    // all.
    if (running_ && alive.Alive())
        dialog->exec();
    // The sheet was destroyed while the dialog ran, so no member may be touched from here.
    if (!alive.Alive())
        return IDCANCEL;
    running_ = false;
    for (CPropertyPage* p : pages_)
        if (p->IsWindow())
            p->DestroyWindow();
    tabs_ = nullptr;
    stack_ = nullptr;
    ok_ = cancel_ = apply_ = nullptr;
    // Copied out so that nothing is read from the sheet after DestroyWindow.
    const int result = result_;
    DestroyWindow();
    return result;
}

void CPropertySheet::ShowPage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || !stack_)
        return;
    // The holder's layout comes from AddPage; the page's widget goes into it once, and later
    // visits reuse it.
    if (!page->IsCreated()) {
        QWidget* holder = stack_->widget(index);
        auto* widget = new QWidget(holder);
        holder->layout()->addWidget(widget);
        page->CreatePage(widget);
    }
    active_ = index;
    // active_ is already updated and the flag is set, so moving the tab here does not start
    // another page change.
    switching_ = true;
    stack_->setCurrentIndex(index);
    tabs_->setCurrentIndex(index);
    switching_ = false;
    page->OnSetActive();
}

void CPropertySheet::OnTabChanged(int index)
{
    if (switching_ || index == active_)
        return;
    CPropertyPage* current = GetActivePage();
    // The tab bar has already moved when this runs, so a refusal must move it back: from page 0 to
    // tab 2, a failed check on page 0 selects tab 0 again.
    if (current && !current->OnKillActive()) {
        switching_ = true;
        tabs_->setCurrentIndex(active_);
        switching_ = false;
        return;
    }
    ShowPage(index);
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (!running_) {
        // Before the sheet runs, the index is only remembered for DoModal.
        startPage_ = static_cast<unsigned>(index);
        return true;
    }
    if (index == active_)
        return true;
    CPropertyPage* current = GetActivePage();
    if (current && !current->OnKillActive())
        return false;
    ShowPage(index);
    return true;
}

bool CPropertySheet::ApplyAll()
{
    // Pages are applied in order up to the first refusal. If page 1 of three refuses, page 0 stays
    // applied, page 1 is brought to the front and page 2 is not asked.
    for (size_t i = 0; i < pages_.size(); ++i) {
        CPropertyPage* p = pages_[i];
        if (!p->IsCreated())
            continue;
        if (!p->OnApply()) {
            if (static_cast<int>(i) != active_)
                ShowPage(static_cast<int>(i));
            return false;
        }
        p->modified_ = false;
    }
    if (apply_)
        apply_->setEnabled(false);
    return true;
}

bool CPropertySheet::PressButton(int button)
{
    if (!running_)
        return false;
    const Lifeline::Watch alive = Track();
    switch (button) {
    case PSBTN_OK: {
        CPropertyPage* current = GetActivePage();
        if (current && !current->OnKillActive())
            return false;
        // OnKillActive may have destroyed the sheet, so the watch must be tested before ApplyAll
        // touches the pages.
        if (!alive.Alive() || !ApplyAll())
            return false;
        EndDialog(IDOK);
        return true;
    }
    case PSBTN_CANCEL: {
        if (cancelToClose_)
            return false;
        CPropertyPage* current = GetActivePage();
        if (current && !current->OnQueryCancel())
            return false;
        // Pages never shown hold no edits and are passed over.
        for (CPropertyPage* p : pages_)
            if (p->IsCreated())
                p->OnReset();
        if (!alive.Alive())
            return false;
        EndDialog(IDCANCEL);
        return true;
    }
    case PSBTN_APPLYNOW: {
        // A press from code obeys the button's state too: without a modified page, Apply does
        // nothing.
        if (!IsApplyEnabled())
            return false;
        CPropertyPage* current = GetActivePage();
        if (current && !current->OnKillActive())
            return false;
        return alive.Alive() && ApplyAll();
    }
    default: return false;
    }
}

bool CPropertySheet::IsApplyEnabled() const { return apply_ && apply_->isEnabled(); }

void CPropertySheet::OnPageModified()
{
    if (!apply_)
        return;
    bool any = false;
    // All pages are counted again, so clearing one page's flag leaves Apply enabled while another
    // is still modified.
    for (CPropertyPage* p : pages_)
        any = any || (p->IsCreated() && p->IsPageModified());
    apply_->setEnabled(any);
}

void CPropertySheet::CancelToClose()
{
    // Lasts for one run, as DoModal clears it at the start; from here Cancel is refused and
    // closing counts as OK.
    cancelToClose_ = true;
    if (cancel_)
        cancel_->setEnabled(false);
    if (ok_)
        ok_->setText(QString::fromUtf8("閉じる"));
}

void CPropertySheet::EndDialog(int result)
{
    // DoModal returns result_, not the value of exec(), so it must be set before done() ends the
    // loop. Clearing running_ makes later button presses fail.
    result_ = result;
    running_ = false;
    if (auto* d = qobject_cast<QDialog*>(Widget()))
        d->done(result);
}

void CPropertySheet::OnClose()
{
    // Esc and the title bar's close: Cancel, or Close once nothing can be undone.
    PressButton(cancelToClose_ ? PSBTN_OK : PSBTN_CANCEL);
}
