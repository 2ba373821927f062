#pragma once
#include <string>

#include "gpsdriver/mobilelist.h"

// The list file "\Mobile.dat": the framework archive of the driver's list.
// Loading appends the units read before any damage and reports whether the
// whole file was read; saving rewrites the file atomically.
bool LoadMobileFile(const std::string& path, CMobileList& list);
bool SaveMobileFile(const std::string& path, const CMobileList& list);
