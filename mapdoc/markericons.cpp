/*
 * Turns an icon resource number into a shared icon, decoding the embedded PNG on the first request
 * and answering later ones from a map that lives until the program ends.
 */
#include "mapdoc/markericons.h"

#include <QImage>
#include <QString>
#include <map>
#include <memory>

#include "platform/draw/gdiicon.h"

// The resources of a static library are registered by hand, at global scope.
static void InitMarkerIconResources() { Q_INIT_RESOURCE(markericons); }

const CIcon* MarkerIcon(int resourceId)
{
    static const bool initialised = (InitMarkerIconResources(), true);
    (void)initialised;
    static std::map<int, std::unique_ptr<CIcon>> loaded;
    auto found = loaded.find(resourceId);
    if (found == loaded.end()) {
        const QImage image(QStringLiteral(":/markericons/%1.png").arg(resourceId));
        std::unique_ptr<CIcon> icon;
        if (!image.isNull())
            icon = std::make_unique<CIcon>(CIcon::FromImage(image));
        // A missing image is stored as null too, so later requests return null without trying to
        // decode it again.
        found = loaded.emplace(resourceId, std::move(icon)).first;
    }
    return found->second.get();
}
