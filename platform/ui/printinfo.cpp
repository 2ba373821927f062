/*
 * Translates stored paper and orientation codes to Qt page layouts and back through one shared
 * table, so a listed paper survives the round trip and any other becomes A4.
 */
#include "platform/ui/printinfo.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>

namespace {

struct PaperRow {
    int paper;
    QPageSize::PageSizeId id;
};

// B4 and B5 map to the JIS sizes; Qt's plain B4 and B5 are the ISO ones, with other dimensions.
constexpr PaperRow kPapers[] = {
    {DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal}, {DMPAPER_A3, QPageSize::A3},
    {DMPAPER_A4, QPageSize::A4},         {DMPAPER_A5, QPageSize::A5},       {DMPAPER_B4, QPageSize::JisB4},
    {DMPAPER_B5, QPageSize::JisB5},
};

}  // namespace

CPrintInfo::CPrintInfo() = default;
// Defined here because deleting m_device needs the complete QPagedPaintDevice, which the header
// just declares.
CPrintInfo::~CPrintInfo() = default;

QPageLayout PageLayoutOf(const PrinterSettings& settings)
{
    QPageSize::PageSizeId id = QPageSize::A4;
    for (const PaperRow& r : kPapers)
        if (r.paper == settings.paper)
            id = r.id;
    // Zero margins leave the whole sheet as the paint area.
    return QPageLayout(QPageSize(id),
                       settings.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

PrinterSettings SettingsOf(const QPageLayout& layout)
{
    PrinterSettings s;
    s.orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    s.paper = DMPAPER_A4;
    for (const PaperRow& r : kPapers)
        if (r.id == layout.pageSize().id())
            s.paper = r.paper;
    return s;
}
