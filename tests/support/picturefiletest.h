#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>

#include "platform/ui/recordinguiservices.h"
#include "tests/support/picturewriters.h"
#include "tests/support/tempfolder.h"

// A test of pictures read from files: message boxes are recorded, the files
// live in a temporary folder.
class PictureFileTest : public ::testing::Test {
protected:
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    TempFolder dir;

    // Writes the bytes as name in the folder; the file's path.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
};

// The pixel as 0xRRGGBB.
inline uint32_t Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
