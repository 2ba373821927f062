#pragma once
#include <string>

#include "platform/ui/printinfo.h"

class ProfileStore;

// The main program's registry profile: its sections, keys and defaults.
// Booleans are written as 0 or 1.
namespace appprofile {
constexpr char kInitialize[] = "Initialize";
constexpr char kSetting[] = "Setting";
constexpr char kPrinter[] = "Printer";

constexpr char kFirstOpenFile[] = "FirstOpenFile";  // text, native path
constexpr char kCompress[] = "compress";
constexpr char kOpenMaximized[] = "OpenMiximized";  // spelled as the profile keeps it
constexpr char kShowPlot[] = "ShowPlot";
constexpr char kAutoMove[] = "AutoMove";
constexpr char kShowToolBar[] = "ShowToolBar";
constexpr char kShowModeBar[] = "ShowModeBar";
constexpr char kShowStatusBar[] = "ShowStatusBar";
constexpr char kShowCustomList[] = "ShowCustomlist";
constexpr char kShowLinkFrame[] = "ShowLinkFrame";
constexpr char kWindowPos[] = "WindowPos";  // text
}  // namespace appprofile

// The "Printer" values: the printer setup (DEVMODE orientation and paper
// codes) and the print margins in 1/100 mm.
struct PrinterProfile {
    PrinterSettings setup;  // orientation 1, paper 9
    int leftMargin = 3500;
    int topMargin = 3500;
    int rightMargin = 3000;
    int bottomMargin = 3000;

    void Read(const ProfileStore& profile);
    void Write(ProfileStore& profile) const;
};

// The display settings the main frame reads at creation and writes at close.
struct FrameSettings {
    bool showPlot = true;
    bool autoMove = true;
    bool showToolBar = true;
    bool showModeBar = true;
    bool showStatusBar = true;
    bool showCustomList = false;
    bool showLinkFrame = true;

    void Read(const ProfileStore& profile);
    void Write(ProfileStore& profile) const;
};

// "Setting"/"compress": the quality of split-JPEG tiles.
constexpr int kDefaultSplitQuality = 95;
