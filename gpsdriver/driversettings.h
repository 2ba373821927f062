#pragma once
#include <array>
#include <string>
#include <vector>

class ProfileStore;

// The modem values of one serial port (section "ModemSet%d").
struct ModemSettings {
    int pulseDial = 0;      // "PulseDial": dial by pulse instead of tone
    int recvMode = 0;       // "RecvMode": memory receive
    int offLineMethod = 0;  // "OffLineMethod": hang up by DTR instead of "+++"
    int baudRate = 38400;   // "BaudRate"
    std::string initialCmd = "ATE0V1";  // "InitialCmd", sent with CR LF
};

// The driver's settings file: "GPS-DATA", "ModemSet1" to "ModemSet6" and
// "MessageBind". Texts CP932.
struct DriverSettings {
    static constexpr int kPorts = 6;
    static constexpr int kMaxRetry = 10;

    int port = 0;   // index 0 to 5 (COM1 to COM6)
    int retry = 5;  // redials of a scheduled call, 0 to 10
    int model = 5;
    std::array<ModemSettings, kPorts> modem;
    std::vector<std::string> messageBind{"-", "1", "2", "3", "4", "5", "6", "-"};

    // A port or retry value outside its range gives the default.
    void Read(const ProfileStore& ini);
    bool Write(ProfileStore& ini) const;
};

// "TimeTable", "BaseCycle" (default 5): the call interval in minutes.
int ReadBaseCycle(const ProfileStore& ini);
bool WriteBaseCycle(ProfileStore& ini, int minutes);

// The driver's "Windows directory": the system's own folder in the user's
// configuration folder ("ORVANE", where the main program keeps its profile).
std::string DriverFolder();
// The settings file: the executable's name with ".INI" in the driver's folder.
std::string DriverIniPath();
// Removes what interrupted writes of the settings file and "Mobile.dat" left
// in the driver's folder (writers no longer running).
void RemoveStaleDriverTemps();
