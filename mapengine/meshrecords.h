#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/geometry.h"

// Runs, blocks and records of a mesh file (.md, .md1, .md2), decoded straight
// from the mapped bytes. Every read is bounded by the block, the run and the
// file: a block, record or text that would overrun ends its run.

constexpr int32_t kCellUnits = 32768;  // a cell is 0..32768 in x (east) and y (north)
constexpr size_t kBlockHeadSize = 6;
constexpr size_t kShapeRecordHeadSize = 10;
constexpr size_t kLabelRecordHeadSize = 10;  // then the text and its NUL
constexpr uint16_t kAreaFlag = 0x1000;

struct MeshBlock {
    uint16_t code = 0;  // quadtree code
    const uint8_t* records = nullptr;
    size_t length = 0;
};

// The blocks of one run. A run that reaches past the file is cut at its end.
class MeshRunReader {
public:
    MeshRunReader(const uint8_t* file, size_t fileSize, uint32_t offset, uint32_t size);
    // False at the end of the run: a length below 1, the run's end, or a block
    // that does not fit the run.
    bool NextBlock(MeshBlock* block);
    // Ends the run early (a record inside the current block overran it).
    void Stop() { pos_ = end_; }

private:
    const uint8_t* file_;
    size_t pos_ = 0;
    size_t end_ = 0;
};

struct ShapeRecord {
    uint16_t code = 0;
    uint8_t subtype = 0;
    uint16_t count = 0;
    uint8_t shift = 0;
    uint16_t x = 0;  // first point, cell units
    uint16_t y = 0;
    const uint8_t* deltas = nullptr;  // count-1 pairs of signed bytes
};

struct LabelRecord {
    uint8_t kind = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t category = 0;
    uint8_t length = 0;
    const uint8_t* text = nullptr;  // length bytes, CP932

    bool IsCategory() const { return kind == 0 && length == 0; }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(text), length); }
};

// Records of one block, in order. Next() is false at the end of the block and
// also when a record does not fit; Overran() then tells the caller to stop the run.
class ShapeRecordReader {
public:
    explicit ShapeRecordReader(const MeshBlock& block) : p_(block.records), left_(block.length) {}
    bool Next(ShapeRecord* record);
    bool Overran() const { return overran_; }

private:
    const uint8_t* p_;
    size_t left_;
    bool overran_ = false;
};

class LabelRecordReader {
public:
    explicit LabelRecordReader(const MeshBlock& block) : p_(block.records), left_(block.length) {}
    bool Next(LabelRecord* record);
    bool Overran() const { return overran_; }

private:
    const uint8_t* p_;
    size_t left_;
    bool overran_ = false;
};

// Delta i (0-based, i < count-1) of a shape, shifted left by the record's
// shift keeping its sign. Shifts beyond any sensible value are capped so the
// product stays exact in 64 bits.
inline int64_t ShapeDeltaX(const ShapeRecord& r, int i)
{
    return static_cast<int64_t>(static_cast<int8_t>(r.deltas[2 * i])) * (int64_t{1} << (r.shift < 40 ? r.shift : 40));
}
inline int64_t ShapeDeltaY(const ShapeRecord& r, int i)
{
    return static_cast<int64_t>(static_cast<int8_t>(r.deltas[2 * i + 1])) *
           (int64_t{1} << (r.shift < 40 ? r.shift : 40));
}
// Accumulation saturates at the 32-bit range instead of overflowing.
inline int32_t SaturatingAdd(int32_t a, int64_t b)
{
    const int64_t sum = a + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// The part of box (device pixels, top < bottom) that a quadtree code names:
// below 0x1000 the whole box; else each four-bit digit from the top halves the
// box (1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left, others keep it)
// until the first zero digit.
CRect QuadtreeBox(uint16_t code, CRect box);

// Cell units -> device pixels at a zoom: X = num*640, Y = num*480, D = den*32768
// with common factors of two removed.
struct MeshScale {
    int64_t x = 0;
    int64_t y = 0;
    int64_t d = 1;
};
MeshScale MakeMeshScale(int num, int den);
// Device coordinates are kept within +-2^27: far off any device, and with room
// for the frames and offsets added to them.
constexpr int64_t kDeviceLimit = int64_t{1} << 27;
int32_t ClampToDevice(int64_t v);
int32_t CellToDeviceX(const MeshScale& s, int64_t x, int32_t boxLeft);
int32_t CellToDeviceY(const MeshScale& s, int64_t y, int32_t boxTop);
