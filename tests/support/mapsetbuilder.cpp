/*
 * Builds a vector map set in memory and writes it as an index, up to three mesh files and a
 * definition file. Record functions return byte strings, a Run joins blocks of them, and a Cell
 * holds one label run and one shape run per level. Layout alone decides where runs lie in a mesh;
 * IndexBytes and MeshBytes both call it, so the offsets in the index match the mesh bytes. Nothing
 * is cached, so cells may change until the bytes are asked for.
 */
#include "tests/support/mapsetbuilder.h"

#include <algorithm>
#include <fstream>

namespace mapset {

void PutU8(std::string& out, unsigned v) { out.push_back(static_cast<char>(v & 0xFF)); }
void PutU16(std::string& out, unsigned v)
{
    PutU8(out, v);
    PutU8(out, v >> 8);
}
void PutU32(std::string& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The part before the deltas is 10 bytes long. The count is written even if deltaBytes holds a
// different number of points.
std::string ShapeRecordWithCount(uint16_t code, uint8_t subtype, uint16_t count, uint8_t shift, uint16_t x,
                                 uint16_t y, const std::string& deltaBytes)
{
    std::string r;
    PutU16(r, code);
    PutU8(r, subtype);
    PutU16(r, count);
    PutU8(r, shift);
    PutU16(r, x);
    PutU16(r, y);
    return r + deltaBytes;
}

std::string ShapeRecord(uint16_t code, uint8_t subtype, uint8_t shift, uint16_t x, uint16_t y,
                        const std::vector<std::pair<int8_t, int8_t>>& deltas)
{
    std::string d;
    for (auto [dx, dy] : deltas) {
        // The cast keeps the two's complement byte, so a step of -1 is written as 0xFF.
        PutU8(d, static_cast<uint8_t>(dx));
        PutU8(d, static_cast<uint8_t>(dy));
    }
    return ShapeRecordWithCount(code, subtype, static_cast<uint16_t>(deltas.size() + 1), shift, x, y, d);
}

std::string LabelRecord(uint8_t kind, uint16_t x, uint16_t y, const std::string& text, uint16_t category)
{
    std::string r;
    PutU8(r, kind);
    PutU16(r, x);
    PutU16(r, y);
    PutU16(r, 0);
    PutU16(r, category);
    // The length has one byte, so the text can have at most 255; the NUL after it is not counted.
    PutU8(r, static_cast<unsigned>(text.size()));
    r += text;
    PutU8(r, 0);
    return r;
}

std::string CategoryRecord(uint16_t category) { return LabelRecord(0, 0, 0, "", category); }

std::string Block(uint16_t quadCode, const std::string& records)
{
    std::string b;
    // The length leaves out the block's own six header bytes: a single 10-byte record gives 10, in
    // a block of 16 bytes.
    PutU32(b, static_cast<uint32_t>(records.size()));
    PutU16(b, quadCode);
    return b + records;
}

// This has the same form as a block with code 0 and no records.
std::string RunEnd() { return std::string(6, '\0'); }

uint16_t QuadCode(std::initializer_list<int> digits)
{
    unsigned code = 0;
    int shift = 12;
    for (int d : digits) {
        // Digits take four bits each at shifts 12, 8, 4 and 0, so there is room for four; {1, 3}
        // gives 0x1000 | 0x0300.
        code |= static_cast<unsigned>(d & 0xF) << shift;
        shift -= 4;
    }
    return static_cast<uint16_t>(code);
}

Run& Run::AddBlock(uint16_t quadCode, const std::string& records)
{
    bytes_ += Block(quadCode, records);
    terminated_ = true;
    return *this;
}

Run& Run::AddRaw(const std::string& bytes)
{
    // Even an empty string makes the run count as present, and Bytes then returns just the run
    // end.
    bytes_ += bytes;
    terminated_ = true;
    return *this;
}

Run& Run::Unterminated()
{
    endless_ = true;
    return *this;
}

std::string Run::Bytes() const
{
    // Unterminated alone leaves a run empty, since Empty does not look at endless_.
    if (Empty())
        return {};
    return endless_ ? bytes_ : bytes_ + RunEnd();
}

Cell& MapSetBuilder::AddCell(int32_t w, int32_t n, int32_t e, int32_t s)
{
    Cell c;
    c.west = w;
    c.north = n;
    c.east = e;
    c.south = s;
    // The returned reference points into the vector, so a later AddCell can invalidate it: fill a
    // cell before adding the next.
    cells_.push_back(c);
    return cells_.back();
}

Cell& MapSetBuilder::AddGridCell(int32_t originWest, int32_t originNorth, int32_t width, int32_t height, int column,
                                 int row)
{
    const int32_t w = originWest + column * width;
    // Rows count downwards while north grows upwards: with originNorth 1000 and height 50, row 1
    // spans 950 to 900.
    const int32_t n = originNorth - row * height;
    return AddCell(w, n, w + width, n - height);
}

std::vector<MapSetBuilder::Placement> MapSetBuilder::Layout(std::string mesh[3]) const
{
    std::vector<Placement> placements(cells_.size());
    for (int level = 0; level < 3; ++level) {
        std::string& out = mesh[level];
        for (size_t i = 0; i < cells_.size(); ++i) {
            const std::string labels = cells_[i].labels[level].Bytes();
            // An empty run gets offset 0; others start at the mesh's current end. If the first
            // cell has 20 label bytes and 30 shape bytes, the second cell's labels start at 50.
            placements[i].labelOffset[level] = labels.empty() ? 0 : static_cast<uint32_t>(out.size());
            placements[i].labelSize[level] = static_cast<uint32_t>(labels.size());
            out += labels;
            const std::string shapes = cells_[i].shapes[level].Bytes();
            placements[i].shapeOffset[level] = shapes.empty() ? 0 : static_cast<uint32_t>(out.size());
            placements[i].shapeSize[level] = static_cast<uint32_t>(shapes.size());
            out += shapes;
        }
    }
    return placements;
}

std::string MapSetBuilder::IndexBytes() const
{
    std::string mesh[3];
    const std::vector<Placement> placements = Layout(mesh);
    int32_t w = west, e = east, n = north, s = south;
    if (!explicitBounds && !cells_.empty()) {
        w = cells_[0].west;
        e = cells_[0].east;
        n = cells_[0].north;
        s = cells_[0].south;
        for (const Cell& c : cells_) {
            w = std::min(w, c.west);
            e = std::max(e, c.east);
            n = std::max(n, c.north);
            s = std::min(s, c.south);
        }
    }
    std::string out;
    PutU16(out, formatWord);
    PutU16(out, versionWord);
    // headerCellCount changes this field alone; a record is still written for every cell.
    PutU16(out, headerCellCount >= 0 ? static_cast<unsigned>(headerCellCount) : static_cast<unsigned>(cells_.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    // Division drops the last digit towards zero: 1239 gives 123 and -1239 gives -123.
    PutI32(out, w / 10);
    PutI32(out, e / 10);
    PutI32(out, n / 10);
    PutI32(out, s / 10);
    out += std::string(128, '\0');
    PutU32(out, 0);
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        const Placement& p = placements[i];
        PutU16(out, static_cast<unsigned>(i));
        PutI32(out, c.west / 10);
        PutI32(out, c.east / 10);
        PutI32(out, c.north / 10);
        PutI32(out, c.south / 10);
        for (uint32_t v : p.labelOffset)
            PutU32(out, v);
        for (uint32_t v : p.labelSize)
            PutU32(out, v);
        for (uint32_t v : p.shapeOffset)
            PutU32(out, v);
        for (uint32_t v : p.shapeSize)
            PutU32(out, v);
    }
    return out;
}

std::string MapSetBuilder::MeshBytes(int level) const
{
    std::string mesh[3];
    Layout(mesh);
    return mesh[level];
}

namespace {
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

std::string MapSetBuilder::Write(const std::string& folder, const std::string& name,
                                 std::initializer_list<int> skipLevels) const
{
    static const char* const suffixes[3] = {".md", ".md1", ".md2"};
    const std::string base = folder + "/" + name;
    WriteBytes(base + ".mix", IndexBytes());
    for (int level = 0; level < 3; ++level) {
        // A skipped level loses only its file; the index still lists its offsets and sizes.
        if (std::find(skipLevels.begin(), skipLevels.end(), level) == skipLevels.end())
            WriteBytes(base + suffixes[level], MeshBytes(level));
    }
    WriteBytes(base + ".RXF", MapDefinition());
    return base + ".mix";
}

std::string MapDefinition() { return std::string("RXFMODE2\r\n\x1A", 11); }

}  // namespace mapset
