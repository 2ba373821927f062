#pragma once
#include <string>

#include "mapengine/dmsangle.h"
#include "platform/framework/propertypage.h"

class CMapPropertyHost;

// The base page "基本" of the map property sheet: the map file, its
// description and pixel size, the geographic edges as degrees, minutes,
// seconds and sign, the start-up and custom-information boxes, the grey
// display of JPEG maps and, with "MAKESPEG", recompression and joining of
// split-JPEG maps. Edits reach the document on OK; recompress and unify act at once.
class CGenPropaty : public CPropertyPage {
public:
    enum {
        IDD = 130,
        IDC_MAP_FILE = 1000,
        IDC_BROWSE = 1001,
        IDC_TYPE = 1002,
        IDC_PIXEL_SIZE = 1005,
        IDC_LEFT_DEG = 1006,   // then minutes and seconds, edge by edge to 1017
        IDC_FIRST_SHOW = 1053,
        IDC_SHOW_CUSTOM = 1185,
        IDC_UNIFY = 1289,
        IDC_RECOMPRESS = 1305,
        IDC_GREY = 1306,
        IDC_LEFT_SIGN = 1341,  // then top, right, bottom
    };
    enum Edge { kLeft, kTop, kRight, kBottom };

    CGenPropaty();

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool m_bFirstShow = false;
    bool m_bChanged = false;
    CMapPropertyHost* m_pHost = nullptr;

    std::string m_strMapFile;  // CP932, as the field shows it
    std::string m_strType;
    std::string m_strPixelSize;
    DmsAngle m_edges[4];
    bool m_bFirstShowBox = false;
    bool m_bShowCustomBox = false;
    bool m_bGreyBox = false;

protected:
    void CreateControls() override;

private:
    void OnBrowse();
    void OnRecompress();
    void OnUnify();
    void ShowEdges(const CRect& geo);
    void ShowPixelSize(const CRect& pixel);
    bool IsSplitJpegMap() const;

    std::string m_strShownMapFile;
};
