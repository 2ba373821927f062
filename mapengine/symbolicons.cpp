#include "mapengine/symbolicons.h"

#include <QImage>
#include <QString>

#include "mapengine/styletable.h"

// The resources of a static library are registered by hand, at global scope.
static void InitSymbolResources() { Q_INIT_RESOURCE(symbols); }

CIcon LoadSymbolIcon(int resourceId)
{
    if (resourceId < kFirstSymbolIcon || resourceId >= kFirstSymbolIcon + CStyleTable::kSymbolCount)
        return {};
    static const bool initialised = (InitSymbolResources(), true);
    (void)initialised;
    const QImage image(QStringLiteral(":/symbols/%1.png").arg(resourceId));
    if (image.isNull())
        return {};
    return CIcon::FromImage(image.convertToFormat(QImage::Format_ARGB32));
}

void LoadSymbolIcons(CStyleTable& table)
{
    // Decoding every icon would cost the start-up a picture decode each.
    table.SetSymbolIconSource([](int symbol) { return LoadSymbolIcon(kFirstSymbolIcon + symbol); });
}
