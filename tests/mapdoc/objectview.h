/*
 * Fixture that saves a small bitmap and a document referring to it, then opens that document
 * through the host. A test body starts with `doc` and `view` set and the view sized. The files lie
 * under the host's root.
 */
#pragma once
// Map objects in a view: a raster map document open in a 200 by 150 window.

#include <filesystem>

#include "tests/mapdoc/maphost.h"
#include "tests/support/picturewriters.h"

namespace maphost {

class ObjectViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        BmpPicture p;
        p.width = 64;
        p.height = 48;
        p.pixel = LopsidedColor;
        const std::string picture = host.root.File("pics/map.bmp");
        fs::create_directories(fs::path(picture).parent_path());
        ASSERT_TRUE(WriteFileAtomic(picture, WriteBmp(p)));
        const std::string path = host.root.File("docs/a.rxf");
        {
            // This local hides the member `doc` and is gone before the host opens the saved file.
            CPlennaProDoc doc;
            ASSERT_TRUE(doc.m_geoInfo.SetFile(picture));
            doc.m_geoInfo.m_strPath = picture;
            doc.m_geoInfo.m_rectGeo = kGeo;
            fs::create_directories(fs::path(path).parent_path());
            ASSERT_TRUE(doc.OnSaveDocument(path));
        }
        doc = host.Open(path);
        ASSERT_NE(doc, nullptr);
        view = Host::ViewOf(doc);
        Host::SizeView(view, 200, 150);
        view->ClampCenter();
    }

    // 360000 units make a degree. Latitude falls from top to bottom, so the inset in `kArea`
    // subtracts at the top.
    const CRect kGeo{139 * 360000, 36 * 360000, 140 * 360000, 35 * 360000};
    const CRect kArea{kGeo.left + 40000, kGeo.top - 40000, kGeo.right - 40000, kGeo.bottom + 40000};
    Host host;
    CPlennaProDoc* doc = nullptr;
    ProbeView* view = nullptr;
};


}  // namespace maphost
