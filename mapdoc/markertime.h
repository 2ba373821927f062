#pragma once
#include <string>

#include "platform/base/time32.h"

// The time texts of moving objects and their tracks, in local time. A time
// the calendar cannot show (before 1970, past 2038, -1) gives "--:--" or
// "0/0/0_0:0:0", never a wrong date.

// "%02d:%02d", or "--:--".
std::string MarkerClockText(Time32 t);
// "%04d/%d/%d_%d:%02d:%02d" (the track text log), or "0/0/0_0:0:0" for a
// time below 1 or one the calendar cannot show.
std::string MarkerDateTimeText(Time32 t);
