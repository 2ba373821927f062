#pragma once
#include <string>

// What the receiver model setting (0 to 7) decides about the link.
struct ReceiverModel {
    int speed;           // baud; 0: the port's modem speed
    bool modem;          // the port is a modem line
    bool shiftAlways;    // every position is shifted from WGS84 (model 2 asks per record)
    const char* text;    // UTF-8 text of the model list, or null for models not listed
};

// The model's row; any number outside 0 to 7 opens at 4800 in modem mode,
// reads NMEA and shifts nothing.
const ReceiverModel& GetReceiverModel(int model);
// The speed the port opens at for model with the given modem speed.
int ReceiverSpeed(int model, int modemSpeed);
// Whether a valid record of model is shifted to the map datum.
bool NeedsDatumShift(int model, int recordDatumFlag);
// The models the model list shows, in its order.
constexpr int kListedModels[] = {0, 1, 2, 3, 4, 7};
