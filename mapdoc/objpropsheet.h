#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "mapdoc/drawobj.h"
#include "mapdoc/objproperty.h"
#include "mapdoc/routepage.h"
#include "platform/framework/propertysheet.h"

// The property sheet of a figure: the route page (routes only, first) and
// the general page, both on a working copy. Run for one modal loop.
class CObjPropSheet : public CPropertySheet {
public:
    explicit CObjPropSheet(std::string_view caption, CWnd* parent = nullptr, unsigned selectPage = 0);

    // Below two points the route page is left out; the speed is in tenths
    // of km/h. The points are copied: the route may go while the sheet runs.
    void SetRoute(int speedX10, int count, const CPoint* points);
    int GetSpeedX10() const { return m_routePage.m_speed * 10; }
    void SetMultipleMode(bool multiple);
    // A change on the general page, or a new speed on the route page.
    bool IsModified() const;
    // In edition 2 the general page shows the entry-warning switch when
    // m_bEntryWarning is set; in the others never.
    int OnCreate() override;

    CDrawObj m_workCopy;
    CObjProperty m_generalPage;
    CRoutePage m_routePage;
    bool m_bEntryWarning = false;
    bool m_bMultiple = false;

private:
    std::vector<CPoint> m_routePoints;
    int m_routeSpeed = 1;  // km/h the route had
    bool m_bRoute = false;
};

// What a figure gives its property sheet.
struct FigureEdit {
    std::string infoText;        // the measurements, CP932
    bool entryWarning = false;   // a closed figure may carry the switch
    bool writeFlags = true;      // the plain base keeps its flag word
    bool multiple = false;       // several objects: the name is not written
    // A route's points and planned speed (tenths of km/h).
    int routeCount = 0;
    const CPoint* routePoints = nullptr;
    int speedX10 = 10;
    CWnd* parent = nullptr;
};

// Runs the sheet "図形情報ﾌﾟﾛﾊﾟﾃｨ" on a copy of object. On OK with a change
// the name, flags, group, pen and brush are written back between two
// redraws, the document and the program-wide list are marked modified and
// the main frame's custom-information list refreshed; *speedX10 (when
// given) receives the route's speed. Nothing is written when the object
// was deleted while the sheet ran. True when written.
bool EditFigureProperties(CDrawObj& object, const FigureEdit& edit, int* speedX10 = nullptr);
