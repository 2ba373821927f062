/*
 * Keeps what each receiver model number implies for the serial link in one table indexed by that
 * number, and answers the speed and datum questions from its rows.
 */
#include "gpsdriver/receivermodel.h"

namespace {

constexpr ReceiverModel kModels[] = {
    {4800, false, false, "NMEA標準"},
    {4800, false, true, "NMEA標準-WGS84"},
    {9600, false, false, "ﾏｲｸﾛﾈｯﾄﾜｰｸ PCNAVI"},
    {0, true, true, "ﾓﾃﾞﾑ接続 Sﾀｲﾌﾟ(WGS84)"},
    {0, true, false, "ﾓﾃﾞﾑ接続 Sﾀｲﾌﾟ"},
    {0, true, true, nullptr},
    {4800, true, false, nullptr},
    {0, true, false, "Plenna移動体通信手順"},
};
constexpr ReceiverModel kOther = {4800, true, false, nullptr};

}  // namespace

const ReceiverModel& GetReceiverModel(int model)
{
    if (model < 0 || model > 7)
        return kOther;
    return kModels[model];
}

int ReceiverSpeed(int model, int modemSpeed)
{
    // Model 3 has 0 here and opens at modemSpeed; model 0 opens at 4800 whatever modemSpeed is.
    int speed = GetReceiverModel(model).speed;
    return speed != 0 ? speed : modemSpeed;
}

bool NeedsDatumShift(int model, int recordDatumFlag)
{
    if (model == 2)
        return recordDatumFlag != 0;
    return GetReceiverModel(model).shiftAlways;
}
