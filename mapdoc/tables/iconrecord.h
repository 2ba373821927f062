#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/bitmap.h"
#include "platform/draw/gdiicon.h"

class CArchive;

// One icon of the icon library as its archive holds it: the icon flag
// (16 bits), the hot spot (two 32-bit values), the mask bitmap's 20-byte
// header and bits, and, when the mask is square, the colour bitmap's header
// and bits. Rows of bits are padded to 16 bits as device-dependent bitmaps.
// The bytes are kept as read, so a library saves again byte for byte; the
// picture is derived from them.
class CIconRecord {
public:
    CIconRecord() = default;
    // The record of a picture: a colour icon (32 bits per pixel) or, for a
    // monochrome icon, the mask alone; hot spot at the centre.
    static CIconRecord FromIcon(const CIcon& icon);
    // Reads one record, every size checked against the bytes left; damage
    // raises CArchiveException.
    static CIconRecord Read(CArchive& ar);
    void Write(CArchive& ar) const;

    const std::string& Bytes() const { return m_bytes; }
    const CIcon& Icon() const { return m_icon; }
    uint16_t IconFlag() const { return m_iconFlag; }

private:
    std::string m_bytes;
    uint16_t m_iconFlag = 1;
    CIcon m_icon;
};

// The pixels of a device-dependent bitmap's bits (1, 4, 8, 16, 24 or 32 bits
// per pixel; the first plane), Format_RGB32; null for another depth or bits
// shorter than the header asks for.
QImage DecodeDeviceBits(const BITMAP& header, std::string_view bits);
