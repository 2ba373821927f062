#pragma once
// The program-wide lists, groups and icons the custom-information imports
// merge into, reset for each input: two icons already listed, one of them a
// search hit, and a library of 18 icons.

#include <QImage>

#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"

// Frees every listed object.
inline void ClearCustomInfo()
{
    theSearchResultList.RemoveAll();
    while (!theCustomInfoList.IsEmpty())
        static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
}

inline void ResetCustomInfo()
{
    ClearCustomInfo();
    theGroupTable.SetDefaults();
    if (theIconLib.GetCount() != 18) {
        theIconLib.RemoveAll();
        QImage image(16, 16, QImage::Format_ARGB32);
        for (int i = 0; i < 18; ++i) {
            image.fill(QColor::fromRgb(i * 10, 0, 0));
            theIconLib.Add(CIcon::FromImage(image));
        }
    }
    for (const CPoint anchor : {CPoint{1, 1}, CPoint{50313025, 12840507}}) {
        auto* icon = new CIconObj(CRect{anchor.x, anchor.y, anchor.x, anchor.y});
        icon->m_name = "t";
        theCustomInfoList.AddTail(icon);
    }
    theSearchResultList.AddTail(theCustomInfoList.GetTail());
}

// Every object listed has a library icon or none, and a group of the table.
inline void CheckCustomInfo()
{
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        const auto* object = static_cast<const CDrawObj*>(theCustomInfoList.GetNext(pos));
        if (object->m_group < 0 || object->m_group + 1 >= theGroupTable.GetCount())
            __builtin_trap();
        if (const auto* icon = dynamic_cast<const CIconObj*>(object))
            if (icon->m_iconIndex < 0 || icon->m_iconIndex >= theIconLib.GetCount())
                __builtin_trap();
    }
}
