#include "platform/framework/qtuiservices.h"
#include "platform/text/cp932.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

// The printing part of the real UI services, on Qt Print Support.

bool QtUiServices::PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

std::unique_ptr<QPagedPaintDevice> QtUiServices::ShowPrintDialog(const PrinterSettings& settings,
                                                                 const CPrintInfo& info, const std::string& title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(PageLayoutOf(settings));
    printer->setDocName(Cp932ToQString(title));
    printer->setFullPage(true);
    if (info.m_bDirect)
        return printer;
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setMinMax(static_cast<int>(info.GetMinPage()), static_cast<int>(std::min(info.GetMaxPage(), 0xFFFFu)));
    const int result = dialog->exec();
    if (!dialog)
        return nullptr;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return nullptr;
    return printer;
}

bool QtUiServices::ShowPrintSetup(PrinterSettings* settings)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PageLayoutOf(*settings));
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, QApplication::activeWindow());
    const int result = dialog->exec();
    if (!dialog)
        return false;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return false;
    *settings = SettingsOf(printer.pageLayout());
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
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [&render](QPrinter* p) { render(p); });
    dialog->exec();
    delete dialog.data();  // before the printer it shows
}
