#include "mapengine/dialogs/geopropaty.h"

CGeoPropaty::CGeoPropaty(std::string_view caption, bool leaveOutStyle, CWnd* parent, unsigned selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    AddPage(&m_genPage);
    if (!leaveOutStyle)
        AddPage(&m_stylePage);
    AddPage(&m_impPage);
}
