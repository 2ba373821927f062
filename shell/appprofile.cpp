/*
 * Moves the printer and main-frame settings between plain structs and the profile store. Each Read
 * names a default for every value, so a profile that lacks a key still fills the whole group. Read
 * and Write must agree on section and key, or a saved setting would not be found again.
 */
#include "shell/appprofile.h"

#include "platform/persist/profilestore.h"

using namespace appprofile;

void PrinterProfile::Read(const ProfileStore& p)
{
    // These defaults repeat the member initialisers in the struct, so a change belongs in both
    // places. 3500 stands for 35 mm.
    leftMargin = p.GetProfileInt(kPrinter, "leftmargin", 3500);
    topMargin = p.GetProfileInt(kPrinter, "topmargin", 3500);
    rightMargin = p.GetProfileInt(kPrinter, "rightmargin", 3000);
    bottomMargin = p.GetProfileInt(kPrinter, "bottommargin", 3000);
    setup.orientation = p.GetProfileInt(kPrinter, "Orientation", DMORIENT_PORTRAIT);
    setup.paper = p.GetProfileInt(kPrinter, "Paper", DMPAPER_A4);
}

void PrinterProfile::Write(ProfileStore& p) const
{
    // The printer keys are literals here and in Read, not shared constants, so a renamed key must
    // be changed in both.
    p.WriteProfileInt(kPrinter, "leftmargin", leftMargin);
    p.WriteProfileInt(kPrinter, "topmargin", topMargin);
    p.WriteProfileInt(kPrinter, "rightmargin", rightMargin);
    p.WriteProfileInt(kPrinter, "bottommargin", bottomMargin);
    p.WriteProfileInt(kPrinter, "Orientation", setup.orientation);
    p.WriteProfileInt(kPrinter, "Paper", setup.paper);
}

void FrameSettings::Read(const ProfileStore& p)
{
    // Any non-zero number reads as true, so a stored 2 is written back as 1.
    showPlot = p.GetProfileInt(kSetting, kShowPlot, 1) != 0;
    autoMove = p.GetProfileInt(kSetting, kAutoMove, 1) != 0;
    showToolBar = p.GetProfileInt(kSetting, kShowToolBar, 1) != 0;
    showModeBar = p.GetProfileInt(kSetting, kShowModeBar, 1) != 0;
    showStatusBar = p.GetProfileInt(kSetting, kShowStatusBar, 1) != 0;
    // The one setting here that is off when the profile has no value.
    showCustomList = p.GetProfileInt(kSetting, kShowCustomList, 0) != 0;
    showLinkFrame = p.GetProfileInt(kSetting, kShowLinkFrame, 1) != 0;
}

void FrameSettings::Write(ProfileStore& p) const
{
    p.WriteProfileInt(kSetting, kShowPlot, showPlot ? 1 : 0);
    p.WriteProfileInt(kSetting, kAutoMove, autoMove ? 1 : 0);
    p.WriteProfileInt(kSetting, kShowCustomList, showCustomList ? 1 : 0);
    p.WriteProfileInt(kSetting, kShowLinkFrame, showLinkFrame ? 1 : 0);
    p.WriteProfileInt(kSetting, kShowToolBar, showToolBar ? 1 : 0);
    p.WriteProfileInt(kSetting, kShowModeBar, showModeBar ? 1 : 0);
    p.WriteProfileInt(kSetting, kShowStatusBar, showStatusBar ? 1 : 0);
}
