/*
 * Walks mesh data in place: MeshRunReader cuts a run into blocks, a record reader takes the
 * records of a block, and the scale functions turn cell units into device pixels. Blocks and
 * records hand out pointers into the file bytes, which must stay mapped while they are used. The
 * readers compare each length with the space left, so a huge stored length cannot wrap a sum. The
 * record readers do not know the run reader, so after an overrun the caller has to stop the run
 * itself.
 */
#include "mapengine/meshrecords.h"

#include <algorithm>

#include "mapengine/lebytes.h"

MeshRunReader::MeshRunReader(const uint8_t* file, size_t fileSize, uint32_t offset, uint32_t size) : file_(file)
{
    // A null file or an offset past its end leaves both positions at 0, which is an empty run.
    if (file == nullptr || offset >= fileSize)
        return;
    pos_ = offset;
    end_ = offset + std::min<size_t>(size, fileSize - offset);
}

bool MeshRunReader::NextBlock(MeshBlock* block)
{
    if (end_ - pos_ < kBlockHeadSize)
        return false;
    const int32_t length = ReadI32LE(file_ + pos_);
    if (length < 1) {
        pos_ = end_;
        return false;
    }
    const size_t records = pos_ + kBlockHeadSize;
    // The length leaves out the 6-byte head: in a run of 100 bytes a first block of 94 fits
    // exactly, and one of 95 ends the run.
    if (static_cast<uint32_t>(length) > end_ - records) {
        pos_ = end_;
        return false;
    }
    block->code = ReadU16LE(file_ + pos_ + 4);
    block->records = file_ + records;
    block->length = static_cast<size_t>(length);
    pos_ = records + block->length;
    return true;
}

bool ShapeRecordReader::Next(ShapeRecord* r)
{
    if (left_ == 0 || overran_)
        return false;
    if (left_ < kShapeRecordHeadSize) {
        overran_ = true;
        return false;
    }
    r->code = ReadU16LE(p_);
    r->subtype = p_[2];
    r->count = ReadU16LE(p_ + 3);
    r->shift = p_[5];
    r->x = ReadU16LE(p_ + 6);
    r->y = ReadU16LE(p_ + 8);
    // The first point is in the head, so 5 points need 4 pairs, 8 bytes, and counts of 0 and 1
    // need none.
    const size_t deltaBytes = r->count > 1 ? 2 * (static_cast<size_t>(r->count) - 1) : 0;
    if (deltaBytes > left_ - kShapeRecordHeadSize) {
        overran_ = true;
        return false;
    }
    r->deltas = p_ + kShapeRecordHeadSize;
    p_ += kShapeRecordHeadSize + deltaBytes;
    left_ -= kShapeRecordHeadSize + deltaBytes;
    return true;
}

bool LabelRecordReader::Next(LabelRecord* r)
{
    if (left_ == 0 || overran_)
        return false;
    if (left_ < kLabelRecordHeadSize) {
        overran_ = true;
        return false;
    }
    const size_t length = p_[9];
    // The extra byte is the NUL, which is stepped over but not counted in the record's length.
    if (length + 1 > left_ - kLabelRecordHeadSize) {
        overran_ = true;
        return false;
    }
    r->kind = p_[0];
    r->x = ReadU16LE(p_ + 1);
    r->y = ReadU16LE(p_ + 3);
    r->category = ReadU16LE(p_ + 7);
    r->length = static_cast<uint8_t>(length);
    r->text = p_ + kLabelRecordHeadSize;
    p_ += kLabelRecordHeadSize + length + 1;
    left_ -= kLabelRecordHeadSize + length + 1;
    return true;
}

namespace {
int32_t Mid(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }
}  // namespace

CRect QuadtreeBox(uint16_t code, CRect box)
{
    if (code < 0x1000)
        return box;
    // Code 0x1300 on a box from 0,0 to 640,480: digit 1 leaves 0,0 to 320,240, digit 3 leaves
    // 160,120 to 320,240, and the zero ends the walk.
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = (code >> shift) & 0xF;
        if (digit == 0)
            break;
        const int32_t mx = Mid(box.left, box.right);
        const int32_t my = Mid(box.top, box.bottom);
        switch (digit) {
        case 1: box.right = mx; box.bottom = my; break;
        case 2: box.left = mx; box.bottom = my; break;
        case 3: box.left = mx; box.top = my; break;
        case 4: box.right = mx; box.top = my; break;
        default: break;
        }
    }
    return box;
}

MeshScale MakeMeshScale(int num, int den)
{
    MeshScale s{int64_t{num} * 640, int64_t{num} * 480, int64_t{den} * kCellUnits};
    // At zoom 1/1 this turns 640, 480 and 32768 into 20, 15 and 1024. The zero tests matter
    // because zero stays even however often it is halved.
    while (s.x % 2 == 0 && s.y % 2 == 0 && s.d % 2 == 0 && s.d != 0 && s.x != 0) {
        s.x /= 2;
        s.y /= 2;
        s.d /= 2;
    }
    if (s.d == 0)
        s.d = 1;
    return s;
}

int32_t ClampToDevice(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kDeviceLimit, kDeviceLimit)); }

// In 64 bits: coordinates that deltas carried far outside the cell still
// scale exactly before the result is clamped.
int32_t CellToDeviceX(const MeshScale& s, int64_t x, int32_t boxLeft) { return ClampToDevice(x * s.x / s.d + boxLeft); }
int32_t CellToDeviceY(const MeshScale& s, int64_t y, int32_t boxTop)
{
    // y grows to the north and device rows grow downwards, so y is flipped: at zoom 1/1, y 32768
    // falls on boxTop and y 0 on boxTop + 480.
    return ClampToDevice((kCellUnits - y) * s.y / s.d + boxTop);
}
