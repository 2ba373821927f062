#pragma once
#include "platform/base/geometry.h"

#include <memory>

class QPageLayout;
class QPagedPaintDevice;

// DEVMODE orientation and paper codes the programs store.
constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;
constexpr int DMPAPER_LETTER = 1;
constexpr int DMPAPER_LEGAL = 5;
constexpr int DMPAPER_A3 = 8;
constexpr int DMPAPER_A4 = 9;
constexpr int DMPAPER_A5 = 11;
constexpr int DMPAPER_B4 = 12;
constexpr int DMPAPER_B5 = 13;

// The application's printer setup.
struct PrinterSettings {
    int orientation = DMORIENT_PORTRAIT;
    int paper = DMPAPER_A4;
    friend bool operator==(const PrinterSettings&, const PrinterSettings&) = default;
};

// Page margins in 1/100 mm, as the page setup dialog shows them.
struct PageMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PageMargins&, const PageMargins&) = default;
};

// The page layout of the settings (an unknown paper code is A4), and back.
QPageLayout PageLayoutOf(const PrinterSettings& settings);
PrinterSettings SettingsOf(const QPageLayout& layout);

// One print job of a view, as the class library's print loop passes it.
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(unsigned page) { minPage_ = page; }
    void SetMaxPage(unsigned page) { maxPage_ = page; }
    unsigned GetMinPage() const { return minPage_; }
    unsigned GetMaxPage() const { return maxPage_; }

    unsigned m_nCurPage = 1;
    bool m_bPreview = false;
    bool m_bDirect = false;  // no print dialog
    bool m_bContinuePrinting = true;
    CRect m_rectDraw;        // the page in device pixels
    // The device the job prints on, once the print dialog gave one.
    std::unique_ptr<QPagedPaintDevice> m_device;

private:
    unsigned minPage_ = 1;
    unsigned maxPage_ = 0xFFFF;  // unknown: one page is printed
};
