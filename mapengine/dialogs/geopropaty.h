#pragma once
#include <string_view>

#include "mapengine/dialogs/genpropaty.h"
#include "mapengine/dialogs/imppropaty.h"
#include "platform/framework/propertysheet.h"

// The map property sheet "地図のﾌﾟﾛﾊﾟﾃｨ": the base page and the link page.
// The caller gives both pages the document's host and the base page its
// first-show flag, runs the sheet and reads the pages' flags after OK.
class CGeoPropaty : public CPropertySheet {
public:
    CGeoPropaty(std::string_view caption, bool leaveOutStyle, CWnd* parent = nullptr, unsigned selectPage = 0);

    CGenPropaty m_genPage;
    CImpPropaty m_impPage;
    // The map display settings page of vector maps is not offered yet; the flag is kept for it.
    bool m_bLeaveOutStyle;
};
