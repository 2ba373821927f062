#pragma once
#include <string>

#include "gpsdriver/gpsport.h"
#include "gpsdriver/mobilelist.h"

// The modem side of the link: Hayes result codes, hang-up after a position
// or a memory dump, and the time-outs of a silent line.
class CModemSide : public GpsModemSide {
public:
    static constexpr uint32_t kWaitingMs = 30000;
    static constexpr uint32_t kForcedHangUpMs = 120000;
    static constexpr int kOrdinaryRecordsBeforeHangUp = 7;

    void OnResultLine(CGpsPort& port, const std::string& line) override;
    void AfterPosition(CGpsPort& port, const CGpsParser& parser, const GpsRecord& record) override;
    void CheckTimeouts(CGpsPort& port) override;

    // The position request after CONNECT: with the lamp "$" for models 3 and
    // 4 and "&" for the others, else "%".
    static std::string PositionRequest(int model, bool lamp);

private:
    // Escape or DTR in modem mode, then the hang-up is pending.
    void HangUp(CGpsPort& port, const std::string& status, bool forced);
};

// The dial command "ATD%c%s\r\n" ('P' by pulse, else 'T').
std::string DialCommand(const std::string& phone, bool pulse);

// Dials unit (request 0 scheduled, 1 call, 2 call with lamp): nothing (0)
// unless the unit is in the list, its number is dialable and no call flag is
// set; 1 when the dial command was sent.
int CallMobile(CGpsPort& port, const CMobileList& list, const CMobile* unit, int request, bool pulse);
