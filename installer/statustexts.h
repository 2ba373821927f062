#pragma once
#include <cstdint>
#include <string>

#include "platform/base/geometry.h"

// Texts of the installer's status bar, dialog bar and messages, CP932.

// "東経%3d度%02d分%02d秒  北緯%2d度%02d分%02d秒" of a map point.
std::string PositionText(CPoint map);
// "必要なサイズ=..." in bytes below 1024, KB below 1,048,576, else MB.
std::string RequiredSizeText(int64_t bytes);

struct InstallPromptState {
    bool enabled = false;
    bool setPrompt = false;  // false: the prompt stays as it is
    std::string prompt;
};
// The install command's state and the dialog bar's prompt, by whether a
// selection exists and whether the view holds the mouse capture.
InstallPromptState InstallPrompt(bool hasSelection, bool hasCapture);

// A map coordinate as degrees, minutes and whole seconds (integer arithmetic).
struct DmsFields {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};
DmsFields SplitDms(int32_t value);
int32_t JoinDms(const DmsFields& dms);
