#include "mapengine/dialogs/geopropaty.h"

CGeoPropaty::CGeoPropaty(std::string_view caption, bool leaveOutStyle, CWnd* parent, unsigned selectPage)
    : CPropertySheet(caption, parent, selectPage), m_bLeaveOutStyle(leaveOutStyle)
{
    AddPage(&m_genPage);
    AddPage(&m_impPage);
}
