#pragma once
#include <string_view>

#include "mapengine/dialogs/genpropaty.h"
#include "mapengine/dialogs/imppropaty.h"
#include "mapengine/dialogs/stylepropaty.h"
#include "platform/framework/propertysheet.h"

// The map property sheet "地図のﾌﾟﾛﾊﾟﾃｨ": the base page, the display page
// (unless left out: maps that are not vector maps) and the link page. The
// caller gives the pages the document's host and the base page its
// first-show flag, runs the sheet and reads the pages' flags after OK.
class CGeoPropaty : public CPropertySheet {
public:
    CGeoPropaty(std::string_view caption, bool leaveOutStyle, CWnd* parent = nullptr, unsigned selectPage = 0);

    CGenPropaty m_genPage;
    CStylePropaty m_stylePage;
    CImpPropaty m_impPage;
};
