#pragma once

// An angle in map coordinates (1/100 arc-second) as the dialogs show it:
// whole degrees, minutes and seconds and a sign box (checked: west or south).
struct DmsAngle {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
    bool negative = false;
};

// ((degrees x 60 + minutes) x 60 + seconds) x 100, negated for west or south,
// saturated to 32 bits.
int ReferenceAngle(int degrees, int minutes, int seconds, bool negative);
inline int ReferenceAngle(const DmsAngle& a) { return ReferenceAngle(a.degrees, a.minutes, a.seconds, a.negative); }
// The fields of an angle; hundredths of a second are dropped.
DmsAngle SplitReferenceAngle(int angle);
