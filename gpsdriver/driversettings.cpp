/*
 * Loads and stores the driver's settings and call interval through a ProfileStore, and works out
 * where the settings file lies. Read and Write use the same sections and keys, so a key changed in
 * one must change in the other. DriverIniPath builds on DriverFolder, and the clean-up of
 * temporary files takes its file name from that path.
 */
#include "gpsdriver/driversettings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/staletemp.h"
#include "platform/persist/profilestore.h"
#include "platform/text/mbcs.h"

namespace {

constexpr char kGpsData[] = "GPS-DATA";
constexpr char kMessageBind[] = "MessageBind";

// Any nonzero number in the file becomes 1, so the switches hold only 0 or 1 after a read.
int Switch(const ProfileStore& ini, const std::string& section, const char* key, int defaultValue)
{
    return ini.GetProfileInt(section, key, defaultValue) != 0 ? 1 : 0;
}

// Port indexes count from 0 but sections from 1: index 0 is "ModemSet1".
std::string ModemSection(int index) { return CFormat("ModemSet%d", index + 1); }

}  // namespace

void DriverSettings::Read(const ProfileStore& ini)
{
    // A fresh object supplies the fallbacks, so values already held by this one never leak into a
    // read.
    const DriverSettings defaults;
    port = ini.GetProfileInt(kGpsData, "port", defaults.port);
    if (port < 0 || port >= kPorts)
        port = defaults.port;
    retry = ini.GetProfileInt(kGpsData, "retry", defaults.retry);
    if (retry < 0 || retry > kMaxRetry)
        retry = defaults.retry;
    model = ini.GetProfileInt(kGpsData, "model", defaults.model);
    for (int i = 0; i < kPorts; ++i) {
        const std::string section = ModemSection(i);
        const ModemSettings d;
        ModemSettings& m = modem[i];
        m.pulseDial = Switch(ini, section, "PulseDial", d.pulseDial);
        m.recvMode = Switch(ini, section, "RecvMode", d.recvMode);
        m.offLineMethod = Switch(ini, section, "OffLineMethod", d.offLineMethod);
        m.baudRate = ini.GetProfileInt(section, "BaudRate", d.baudRate);
        m.initialCmd = ini.GetProfileString(section, "InitialCmd", d.initialCmd);
    }
    for (int code = 0; code < 8; ++code)
        messageBind[code] = ini.GetProfileString(kMessageBind, std::to_string(code), defaults.messageBind[code]);
}

bool DriverSettings::Write(ProfileStore& ini) const
{
    bool ok = ini.WriteProfileInt(kGpsData, "port", port);
    // The write stands to the left of && so that it still runs after an earlier one failed; ok
    // then reports whether all succeeded.
    ok = ini.WriteProfileInt(kGpsData, "retry", retry) && ok;
    ok = ini.WriteProfileInt(kGpsData, "model", model) && ok;
    for (int i = 0; i < kPorts; ++i) {
        const std::string section = ModemSection(i);
        const ModemSettings& m = modem[i];
        ok = ini.WriteProfileInt(section, "PulseDial", m.pulseDial ? 1 : 0) && ok;
        ok = ini.WriteProfileInt(section, "RecvMode", m.recvMode ? 1 : 0) && ok;
        ok = ini.WriteProfileInt(section, "OffLineMethod", m.offLineMethod ? 1 : 0) && ok;
        ok = ini.WriteProfileInt(section, "BaudRate", m.baudRate) && ok;
        ok = ini.WriteProfileString(section, "InitialCmd", m.initialCmd) && ok;
    }
    // messageBind must hold at least eight entries here, as the index is not checked.
    for (int code = 0; code < 8; ++code)
        ok = ini.WriteProfileString(kMessageBind, std::to_string(code), messageBind[code]) && ok;
    return ok;
}

int ReadBaseCycle(const ProfileStore& ini)
{
    const int minutes = ini.GetProfileInt("TimeTable", "BaseCycle", 5);
    // 0 is accepted and means no cycle to RecalcSchedule; 1440 is the largest interval kept, and
    // 1441 gives 5.
    return minutes < 0 || minutes > 24 * 60 ? 5 : minutes;
}

bool WriteBaseCycle(ProfileStore& ini, int minutes) { return ini.WriteProfileInt("TimeTable", "BaseCycle", minutes); }

std::string DriverFolder() { return JoinPath(WindowsFolder(), "ORVANE"); }

void RemoveStaleDriverTemps()
{
    const std::string ini = DriverIniPath();
    // If the path had no slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
    // string.
    const std::string iniName = ini.substr(ini.rfind('/') + 1);
    RemoveStaleTempFiles(DriverFolder(), [&](std::string_view target) {
        return MbcsCompareNoCase(target, iniName) == 0 || MbcsCompareNoCase(target, "Mobile.dat") == 0;
    });
}

std::string DriverIniPath()
{
    // completeBaseName cuts only the last suffix, so an executable "a.b.exe" gives "a.b.INI".
    std::string name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    if (name.empty())
        name = "Sabrel";
    return ResolvePathNoCase(JoinPath(DriverFolder(), name + ".INI"));
}
