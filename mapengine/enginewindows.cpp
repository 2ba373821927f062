/*
 * Holds one process-wide pointer to the installed windows, with a do-nothing object as fallback.
 */
#include "mapengine/enginewindows.h"

namespace {
EngineWindows* g_installed = nullptr;
}

EngineWindows& TheEngineWindows()
{
    static EngineWindows none;
    return g_installed ? *g_installed : none;
}

void SetEngineWindows(EngineWindows* windows) { g_installed = windows; }
