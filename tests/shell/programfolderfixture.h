#pragma once
// A program folder and configuration folder of the test's own, with the
// recording UI services, for tests that run the whole main program.

#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

#include "platform/base/postcall.h"
#include "platform/framework/wnd.h"
#include "platform/ui/recordinguiservices.h"
#include "shell/plennasystemapp.h"
#include "tests/support/tempfolder.h"

class ProgramFolderTest : public ::testing::Test {
protected:
    TempFolder program;
    TempFolder config;
    ScopedEnv programEnv{"PLENNA_PROGRAM_DIR", program.Path()};
    ScopedEnv configEnv{"PLENNA_WINDOWS_DIR", config.Path()};
    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};

    void SetUp() override
    {
        for (const char* f : {"map", "Shared", "Custom", "MobileLog", "TextLog", "MapPool"})
            std::filesystem::create_directories(program.File(f));
    }
    // The maps shipped with the program into its "map" folder: all of them,
    // or the sample set of all Japan alone.
    void CopySampleMaps(bool sampleSetOnly = false)
    {
        for (const auto& e : std::filesystem::directory_iterator(PLENNA_SAMPLE_MAP_DIR)) {
            const std::string name = e.path().filename().string();
            if (!sampleSetOnly || name.rfind("日本全図.", 0) == 0)
                std::filesystem::copy_file(e.path(), program.File("map/" + name));
        }
    }
    // The program's whole life up to the closed main window and its shutdown.
    static void Close(CPlennaSystemApp& app)
    {
        ASSERT_NE(app.m_pMainWnd, nullptr);
        app.m_pMainWnd->SendMessage(WM_CLOSE);
        RunPostedCalls();
        QCoreApplication::processEvents();
        RunPostedCalls();
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        app.ExitInstance();
    }
};
