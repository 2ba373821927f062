/*
 * Builds the position texts with their colon and slash fields, and takes received execute texts
 * apart into a code and comma fields. Texts that carry a unit name go through WithName(), which
 * shortens the name first so that the fields behind it survive.
 */
#include "gpsdriver/positiontexts.h"

#include "gpsdriver/gpstext.h"
#include "platform/base/numbers.h"
#include "platform/text/mbcs.h"

namespace {

// head + name + tail, the name cut so that the whole stays within the limit.
std::string WithName(const std::string& head, std::string_view name, const std::string& tail)
{
    size_t fixed = head.size() + tail.size();
    // Without the test the unsigned subtraction would wrap to a huge room. When head and tail
    // alone fill the limit, the name vanishes and the outer cut trims the end.
    size_t room = fixed < kDdeTextBytes ? kDdeTextBytes - fixed : 0;
    return MbcsCut(head + MbcsCut(name, room) + tail, kDdeTextBytes);
}

}  // namespace

std::string GpsDataText(int32_t longitude, int32_t latitude, int fix)
{
    return CFormat("%d:%d:%d:GPSDATA", longitude, latitude, fix);
}

std::string UnitPositionText(int32_t longitude, int32_t latitude, int fix, std::string_view name,
                             const GpsRecord& r)
{
    std::string head = CFormat("%d:%d:%d:", longitude, latitude, fix);
    std::string tail = "/" + r.unitId +
                       CFormat("/%d/%d/%d/%d/%d/%d/%d/0", r.status, r.year, r.month, r.day, r.hour,
                               r.minute, r.second);
    return WithName(head, name, tail);
}

std::string ShowUnitText(int32_t longitude, int32_t latitude, std::string_view name, int hour, int minute)
{
    // The fix field is a constant 2 here, as no record supplies one.
    return WithName(CFormat("%d:%d:2:", longitude, latitude), name, CFormat("(%02d:%02d)", hour, minute));
}

DdeCode ExecuteCode(std::string_view text)
{
    if (text == "Config")
        return kDdeConfig;
    // The length test guards text[2]. Only the first three characters decide, so "$B$" followed by
    // fields still means kDdeBegin.
    if (text.size() >= 3 && text[0] == '$' && text[2] == '$') {
        switch (text[1]) {
        case 'B': return kDdeBegin;
        case 'M': return kDdeMember;
        case 'E': return kDdeEnd;
        case 'X': return kDdeDelete;
        case 'C': return kDdeChange;
        case 'P': return kDdeEdit;
        case 'A': return kDdeAdd;
        default: break;
        }
    }
    // Everything unrecognised ends here, including an empty text and an unknown letter between the
    // two signs.
    return kDdeClose;
}

int ExecuteNumber(std::string_view text, int n)
{
    // Uses the same field index as ExecuteText(), so a command's numbers and texts are counted
    // alike.
    return CAtoi(GetField(text, ',', n));
}

std::string ExecuteText(std::string_view text, int n)
{
    return GetField(text, ',', n);
}
