/*
 * Adapts one map document, the application and the program-wide host to the interface the property
 * pages work through. GetGeoInfo and GetPicture hand out references into the document itself, so
 * edits land there at once; marking the document modified is a separate call.
 */
#include "mapdoc/docpropertyhost.h"

#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "platform/framework/winapp.h"

GeoInfo& CDocPropertyHost::GetGeoInfo() { return doc_.m_geoInfo; }

std::string CDocPropertyHost::GetDocumentPath() const { return doc_.GetPathName(); }

bool CDocPropertyHost::GetShowCustomInfo() const { return doc_.m_bShowCustomInfo != 0; }

void CDocPropertyHost::SetShowCustomInfo(bool show) { doc_.m_bShowCustomInfo = show ? 1 : 0; }

CRasterImage& CDocPropertyHost::GetPicture() { return doc_.m_rasterImage; }

bool CDocPropertyHost::ReloadPicture()
{
    const bool loaded = doc_.m_rasterImage.Load(doc_.m_geoInfo.m_strPath);
    // Sent whether or not the load worked; the caller learns of a failure only from the result.
    doc_.UpdateAllViews(nullptr, kHintMapLoaded, nullptr);
    return loaded;
}

void CDocPropertyHost::SetModified() { doc_.SetModifiedFlag(true); }

bool CDocPropertyHost::IsMakeSpeg() const { return TheMapDocHost().m_bMakeSpeg; }

bool CDocPropertyHost::OpenMapDocument(const std::string& path, OpenedMap* opened)
{
    CWinApp* app = AfxGetApp();
    auto* doc = app ? dynamic_cast<CPlennaProDoc*>(app->OpenDocumentFile(path)) : nullptr;
    if (!doc)
        return false;
    opened->documentPath = doc->GetPathName();
    opened->mapPath = doc->m_geoInfo.m_strPath;
    opened->geoRect = doc->m_geoInfo.m_rectGeo;
    // Points into the opened document, so it is valid only while that document exists.
    opened->picture = &doc->m_rasterImage;
    return true;
}
