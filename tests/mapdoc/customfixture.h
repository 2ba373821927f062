#pragma once
// The program-wide state the custom-information files work on, reset for
// each test: an empty object list, the two fixed groups, a library of 18
// distinct icons and a host with known defaults for new information.

#include <QImage>
#include <gtest/gtest.h>
#include <string>

#include "mapdoc/drawobj.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "platform/text/cp932.h"

namespace customfixture {

inline CIcon ColouredIcon(int n)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb((n * 37) & 0xFF, (n * 91) & 0xFF, (n * 13) & 0xFF));
    return CIcon::FromImage(image);
}

inline void ClearObjects()
{
    theSearchResultList.RemoveAll();
    while (!theCustomInfoList.IsEmpty())
        static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
    theCustomInfoModified = false;
}

class CustomInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearObjects();
        theGroupTable.SetDefaults();
        theIconLib.RemoveAll();
        for (int i = 0; i < 18; ++i)
            theIconLib.Add(ColouredIcon(i));
        theIconLib.SetModified(false);
        host_.m_newInfo = {0, "face", 120, 0x000080};
        SetMapDocHost(&host_);
    }
    void TearDown() override
    {
        ClearObjects();
        SetMapDocHost(nullptr);
        theGroupTable.SetDefaults();
        theIconLib.RemoveAll();
    }

    // An icon of the list's kind at an anchor with a title.
    static CIconObj* NewIcon(CPoint anchor, const std::string& title, int iconIndex = 1, int group = 0)
    {
        auto* icon = new CIconObj(CRect{anchor.x, anchor.y, anchor.x, anchor.y});
        icon->m_name = title;
        icon->m_iconIndex = iconIndex;
        icon->m_group = group;
        icon->ResolveIcon();
        return icon;
    }

    // The objects of theCustomInfoList at an anchor with that title.
    static int CountAt(CPoint anchor, const std::string& title)
    {
        int n = 0;
        for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
            const auto* o = static_cast<const CDrawObj*>(theCustomInfoList.GetNext(pos));
            n += o->m_centre == anchor && o->m_name == title;
        }
        return n;
    }

    CMapDocHost host_;
};

}  // namespace customfixture
