/*
 * Starts a track point with one clock reading for both times.
 */
#include "gpsdriver/trackpoint.h"

CTrackPoint::CTrackPoint() : positioningTime(Time32Now()), receptionTime(positioningTime) {}
