#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gpsdriver/driversettings.h"
#include "platform/base/files.h"
#include "platform/persist/privateprofile.h"
#include "tests/support/tempfolder.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DriverSettings, DefaultsWithoutAFile)
{
    TempFolder folder;
    PrivateProfile ini(folder.File("Sabrel.INI"));
    DriverSettings s;
    s.port = 3;
    s.Read(ini);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.retry, 5);
    EXPECT_EQ(s.model, 5);
    for (const ModemSettings& m : s.modem) {
        EXPECT_EQ(m.baudRate, 38400);
        EXPECT_EQ(m.initialCmd, "ATE0V1");
        EXPECT_EQ(m.pulseDial + m.recvMode + m.offLineMethod, 0);
    }
    EXPECT_EQ(s.messageBind, (std::vector<std::string>{"-", "1", "2", "3", "4", "5", "6", "-"}));
    EXPECT_EQ(ReadBaseCycle(ini), 5);
}

TEST(DriverSettings, ReadsSwitchesRangesAndWritesBack)
{
    TempFolder folder;
    const std::string path = folder.File("Sabrel.INI");
    ASSERT_TRUE(WriteFileAtomic(path, "[gps-data]\r\nport=9\r\nretry=11\r\nmodel=3\r\n"
                                      "[ModemSet2]\r\nPulseDial=7\r\nRecvMode=0\r\nOffLineMethod=-1\r\n"
                                      "BaudRate=9600\r\nInitialCmd=ATZ\r\n[MessageBind]\r\n3=Lamp\r\n"
                                      "[TimeTable]\r\nBaseCycle=-4\r\n"));
    PrivateProfile ini(path);
    DriverSettings s;
    s.Read(ini);
    EXPECT_EQ(s.port, 0) << "a port outside 0 to 5 is the default";
    EXPECT_EQ(s.retry, 5) << "a retry outside 0 to 10 is the default";
    EXPECT_EQ(s.model, 3);
    EXPECT_EQ(s.modem[1].pulseDial, 1);
    EXPECT_EQ(s.modem[1].offLineMethod, 1);
    EXPECT_EQ(s.modem[1].baudRate, 9600);
    EXPECT_EQ(s.modem[1].initialCmd, "ATZ");
    EXPECT_EQ(s.messageBind[3], "Lamp");
    EXPECT_EQ(ReadBaseCycle(ini), 5);

    s.port = 1;
    ASSERT_TRUE(s.Write(ini));
    ASSERT_TRUE(WriteBaseCycle(ini, 10));
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("port=1\r\nretry=5\r\nmodel=3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ModemSet2]\r\nPulseDial=1\r\nRecvMode=0\r\nOffLineMethod=1\r\nBaudRate=9600\r\nInitialCmd=ATZ\r\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("[ModemSet6]\r\nPulseDial=0\r\nRecvMode=0\r\nOffLineMethod=0\r\nBaudRate=38400\r\nInitialCmd=ATE0V1\r\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("BaseCycle=10"), std::string::npos);
    EXPECT_NE(text.find("0=-\r\n"), std::string::npos);
}

}  // namespace
