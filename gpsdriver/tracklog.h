#pragma once
#include <string>

#include "gpsdriver/mobilelist.h"

// A .plx log when the name ends in ".plx" (any case), else comma lines.
bool WriteTrackLog(const std::string& path, const CMobileList& list);
// Every unit of the list reads its block from a .plx log.
bool ReadTrackLog(const std::string& path, CMobileList& list);
