/*
 * Turns the program's printer settings into a Qt printer and runs the print, page setup or preview
 * dialog on it. The dialogs live on the heap under a QPointer, because their parent, the active
 * window, can be destroyed while the modal loop runs; printing and page setup treat a vanished
 * dialog as cancelled. A print job hands the configured device to the caller, page setup writes
 * the user's choice back into the caller's structures, and preview calls the caller's render
 * function.
 */
#include "platform/framework/qtuiservices.h"
#include "platform/text/cp932.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPageLayout>
#include <algorithm>
#include <cmath>

// The printing part of the real UI services, on Qt Print Support.

// Qt's PDF output is always there, so a job can go to a file without any
// printer installed.
bool QtUiServices::PrinterInstalled() { return true; }

std::unique_ptr<QPagedPaintDevice> QtUiServices::ShowPrintDialog(const PrinterSettings& settings,
                                                                 const CPrintInfo& info, const std::string& title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(PageLayoutOf(settings));
    printer->setDocName(Cp932ToQString(title));
    // Puts the origin at the paper's corner instead of the margins. It follows setPageLayout,
    // since a layout carries a mode of its own.
    printer->setFullPage(true);
    // Without a printer even a direct job asks where its file goes.
    if (info.m_bDirect && !QPrinterInfo::availablePrinterNames().isEmpty())
        return printer;
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    // Qt takes signed page numbers; the cap keeps a huge maximum such as 0xFFFFFFFF from turning
    // into -1.
    dialog->setMinMax(static_cast<int>(info.GetMinPage()), static_cast<int>(std::min(info.GetMaxPage(), 0xFFFFu)));
    const int result = dialog->exec();
    if (!dialog)
        return nullptr;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return nullptr;
    return printer;
}

// With null margins only the settings are written back. A cancelled dialog leaves both arguments
// untouched.
bool QtUiServices::ShowPrintSetup(PrinterSettings* settings, PageMargins* margins)
{
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout layout = PageLayoutOf(*settings);
    if (margins) {
        // Shown as the user gave them, even below what the printer can reach.
        layout.setMode(QPageLayout::FullPageMode);
        // setMargins reads its numbers in the layout's current units, so millimetres are set
        // first: 2540 hundredths become 25.4.
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(QMarginsF(margins->left / 100.0, margins->top / 100.0, margins->right / 100.0,
                                    margins->bottom / 100.0));
    }
    printer.setPageLayout(layout);
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, QApplication::activeWindow());
    const int result = dialog->exec();
    if (!dialog)
        return false;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return false;
    *settings = SettingsOf(printer.pageLayout());
    if (margins) {
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
        // Rounds instead of cutting off, so 25.399 mm gives 2540 and not 2539.
        auto hundredths = [](qreal mm) { return static_cast<int>(std::lround(mm * 100.0)); };
        *margins = {hundredths(m.left()), hundredths(m.top()), hundredths(m.right()), hundredths(m.bottom())};
    }
    return true;
}

void QtUiServices::ShowPrintPreview(const PrinterSettings& settings, const std::string& title,
                                    const std::function<void(QPagedPaintDevice*)>& render)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PageLayoutOf(settings));
    printer.setDocName(Cp932ToQString(title));
    printer.setFullPage(true);
    QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(&printer, QApplication::activeWindow());
    // Qt may ask for the pages repeatedly, so render must be repeatable. The reference stays valid
    // because exec returns before this function does.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [&render](QPrinter* p) { render(p); });
    dialog->exec();
    delete dialog.data();  // before the printer it shows
}
