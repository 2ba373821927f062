#pragma once
#include <string>

#include "platform/base/geometry.h"

class CRasterImage;
class GeoInfo;

// What the map property sheet and the redefinition wizard take from the map
// document they edit and from the application. The map document implements it.
class CMapPropertyHost {
public:
    // A map document the application opened for a page (it has a window of its own).
    struct OpenedMap {
        std::string documentPath;           // native
        std::string mapPath;                // its picture or index, native
        CRect geoRect;
        const CRasterImage* picture = nullptr;
    };

    virtual ~CMapPropertyHost() = default;
    virtual GeoInfo& GetGeoInfo() = 0;
    virtual std::string GetDocumentPath() const = 0;  // native; empty when never saved
    virtual bool GetShowCustomInfo() const = 0;
    virtual void SetShowCustomInfo(bool show) = 0;
    // The document's picture, released and loaded again after its file changed.
    virtual CRasterImage& GetPicture() = 0;
    virtual bool ReloadPicture() = 0;
    virtual void SetModified() = 0;
    // The "MAKESPEG" switch of the command line.
    virtual bool IsMakeSpeg() const = 0;
    // Opens path (native) as a map document through the application; false when it does not open.
    virtual bool OpenMapDocument(const std::string& path, OpenedMap* opened) = 0;
};
