#pragma once
#include "mapengine/dialogs/mappropertyhost.h"

class CPlennaProDoc;

// The map property pages' view of one map document and of the application.
class CDocPropertyHost : public CMapPropertyHost {
public:
    explicit CDocPropertyHost(CPlennaProDoc& doc) : doc_(doc) {}

    GeoInfo& GetGeoInfo() override;
    std::string GetDocumentPath() const override;
    bool GetShowCustomInfo() const override;
    void SetShowCustomInfo(bool show) override;
    CRasterImage& GetPicture() override;
    bool ReloadPicture() override;
    void SetModified() override;
    bool IsMakeSpeg() const override;
    bool OpenMapDocument(const std::string& path, OpenedMap* opened) override;

private:
    CPlennaProDoc& doc_;
};
