#include "gpsdriver/modemside.h"

#include "gpsdriver/phonenumber.h"
#include "platform/base/clock.h"
#include "platform/text/cp932.h"

namespace {

bool StartsWith(const std::string& line, std::string_view prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0;
}

// A result that ends the call attempt.
void Failed(CGpsPort& port, const std::string& status)
{
    port.ShowStatus(status);
    port.callFlags = 0;
    port.callState = CGpsPort::kFailed;
}

}  // namespace

std::string CModemSide::PositionRequest(int model, bool lamp)
{
    if (!lamp)
        return "%\r\n";
    return model == 3 || model == 4 ? "$\r\n" : "&\r\n";
}

void CModemSide::OnResultLine(CGpsPort& port, const std::string& line)
{
    static const char* const kFailures[] = {"NOT READY", "DELAYED"};
    static const char* const kEnds[] = {"BUSY", "VOICE", "NO CARRIER", "NO ANSWER", "NO DIALTONE"};
    if (StartsWith(line, "RING")) {
        port.ShowStatus("RING");
        port.Send("ATA\r\n");
        port.memoryStarted = 0;
        return;
    }
    if (StartsWith(line, "ATA")) {
        port.ShowStatus(CP932("着信処理中..."));
        port.callFlags |= CGpsPort::kAnswering;
        port.memoryStarted = 0;
        return;
    }
    for (const char* code : kFailures)
        if (StartsWith(line, code))
            return Failed(port, code);
    if (StartsWith(line, "ATD")) {
        port.ShowStatus(CP932("発信処理中..."));
        port.callFlags |= CGpsPort::kDialling;
        port.memoryStarted = 0;
        return;
    }
    if (StartsWith(line, "CONNECT")) {
        port.ShowStatus(CP932("接続しました。"));
        port.Send(PositionRequest(port.model, port.lampFlag != 0));
        port.lampFlag = 0;
        port.callFlags = CGpsPort::kAnswering;
        port.memoryStarted = 0;
        // A new call counts its own ordinary records; the last call's count
        // would otherwise cut this call's memory dump short.
        port.ordinaryCount = 0;
        port.lastDataTime = TheClock().TickCount();
        port.waitingSent = 0;
        port.callState = CGpsPort::kConnected;
        return;
    }
    for (const char* code : kEnds) {
        if (!StartsWith(line, code))
            continue;
        // The line dropped by our own hang-up of a connected call (by DTR):
        // the call is complete, not failed, so it is not dialled again.
        const bool ownHangUp = (port.callFlags & CGpsPort::kHangUpPending) && port.callState == CGpsPort::kConnected;
        Failed(port, code);
        if (ownHangUp)
            port.callState = CGpsPort::kCompleted;
        return;
    }
    if (StartsWith(line, "OK")) {
        if (port.callFlags & CGpsPort::kHangUpPending) {
            port.ShowStatus(CP932("切断終了"));
            port.Send("ATH0\r\n");
            if (port.callState == CGpsPort::kConnected)
                port.callState = CGpsPort::kCompleted;
        } else {
            port.ShowStatus("OK");
        }
        port.callFlags = 0;
        return;
    }
    port.ShowStatus(line);
}

void CModemSide::AfterPosition(CGpsPort& port, const CGpsParser& parser, const GpsRecord& record)
{
    bool hangUp = false;
    if (port.recvMode) {
        const bool memory = parser.IsMemoryRecord() != 0;
        if (!memory && !port.memoryStarted) {
            ++port.ordinaryCount;
        } else if (memory && !port.memoryStarted) {
            port.memoryStarted = 1;
            port.ShowStatus(CP932("メモリ受信中..."));
        } else if (!memory) {
            hangUp = true;  // the dump has ended
        }
        if (port.ordinaryCount >= kOrdinaryRecordsBeforeHangUp)
            hangUp = true;
    } else {
        hangUp = CGpsParser::IsValidPosition(record) != 0;
    }
    // A line without a call (a receiver on the port, or positions after our
    // own hang-up) has nothing to hang up.
    if (hangUp && (port.callFlags & (CGpsPort::kDialling | CGpsPort::kAnswering)))
        HangUp(port, CP932("切断処理中..."), false);
}

void CModemSide::HangUp(CGpsPort& port, const std::string& status, bool forced)
{
    if (port.modemMode) {
        // An interrupted wait leaves the line to the window, which reopens or
        // closes it.
        if (!port.Wait(2000))
            return;
        if (forced)
            port.callState = CGpsPort::kFailed;
        if (port.offLineMethod)
            port.DropDtr();
        else
            port.Send("+++");
        if (!port.Wait(1500))
            return;
        port.ShowStatus(status);
    }
    port.callFlags |= CGpsPort::kHangUpPending;
    if (forced || port.recvMode)
        port.memoryStarted = 0;
}

void CModemSide::CheckTimeouts(CGpsPort& port)
{
    const uint32_t silent = TheClock().TickCount() - port.lastDataTime;
    if (silent > kWaitingMs && !port.waitingSent) {
        port.lastRecord = GpsRecord{};
        port.lastRecord.waiting = 1;
        if (port.callFlags == 0 && port.Window())
            port.Window()->OnGpsData(0, port.lastRecord);
        port.waitingSent = 1;
    }
    if (silent <= kForcedHangUpMs)
        return;
    // Only a call under way is hung up by force; an idle line just starts
    // its time-outs again.
    if (port.callFlags & (CGpsPort::kDialling | CGpsPort::kAnswering))
        HangUp(port, CP932("強制処理中..."), true);
    port.lastDataTime = TheClock().TickCount();
    port.waitingSent = 0;
}

std::string DialCommand(const std::string& phone, bool pulse)
{
    return std::string("ATD") + (pulse ? 'P' : 'T') + phone + "\r\n";
}

int CallMobile(CGpsPort& port, const CMobileList& list, const CMobile* unit, int request, bool pulse)
{
    if (!unit || !Contains(list, unit) || port.callFlags != 0 || !IsDialableNumber(unit->phone))
        return 0;
    if (port.Send(DialCommand(unit->phone, pulse)) == 0)
        return 0;
    port.lampFlag = request == 2 ? 1 : 0;
    return 1;
}
