#pragma once
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/ui/printinfo.h"

// Lines of a text report; when not empty, the next print job of a map view
// takes them (and empties the array) and prints them instead of the map.
extern std::vector<std::string> thePrintReportLines;

// Paper dots per screen pixel of a printed map: b / a, one screen pixel
// printed as one point (1/72 inch), reduced by the greatest common divisor.
struct PrintRatio {
    int a = 1;  // the points side (72 reduced)
    int b = 1;  // the dots-per-inch side
};
PrintRatio PrintRatioFor(int dpiX);

// The view zoom num/den multiplied by the print ratio, reduced.
void ApplyPrintRatio(const PrintRatio& ratio, int* num, int* den);

// Where the parts of a printed map page go, in printer dots.
struct PrintPageLayout {
    CRect printable;   // the map area: the page less the margins
    CPoint header;     // the header line's top left
    CPoint levelLine;  // the level line's top left
    CRect frame;       // the frame around the map area
    CRect barOuter;    // the scale bar's hollow outline
    CRect barInner;    // its dark grey middle centimetre
    int cm = 0;        // dots per centimetre
    CPoint label0;     // "0"
    CPoint label1;     // the one-centimetre label
    CPoint label2;     // the two-centimetre label
};
// page: the drawing rectangle of the page; margins in 1/100 mm;
// textHeight: the height of the header font's text.
PrintPageLayout LayoutPrintPage(const CRect& page, const PageMargins& margins, int dpiX, int textHeight);

// One corner value of the header: "東経135ﾟ30\"15'50" and the like (CP932).
std::string PrintCornerText(int value, bool longitude);
// The header of a printed map with a scale: "\"title\": (left,top)-(right,bottom)";
// mapRect in map coordinates (top > bottom); title CP932.
std::string PrintHeaderText(const std::string& title, const CRect& mapRect);
// The header of a picture without a scale.
std::string PrintImageHeaderText(const std::string& title);
// The scale bar's labels for one and two centimetres at the screen scale 1:s.
std::string ScaleBarLabel(int screenScale, int centimetres);
