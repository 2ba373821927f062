#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Vector map sets for tests, written byte by byte from the file layouts
// (index header and cell records, mesh runs of blocks, shape and label
// records). Independent of the map engine's readers and of the installer.

namespace mapset {

// Little-endian appenders.
void PutU8(std::string& out, unsigned v);
void PutU16(std::string& out, unsigned v);
void PutU32(std::string& out, uint32_t v);
inline void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

// A shape record: code, subtype, point count (1 + deltas), shift, first point, deltas.
std::string ShapeRecord(uint16_t code, uint8_t subtype, uint8_t shift, uint16_t x, uint16_t y,
                        const std::vector<std::pair<int8_t, int8_t>>& deltas = {});
// A shape record whose point count field is given as is (for damaged records).
std::string ShapeRecordWithCount(uint16_t code, uint8_t subtype, uint16_t count, uint8_t shift, uint16_t x,
                                 uint16_t y, const std::string& deltaBytes);
// A label record: kind, anchor, category, then the CP932 text and its NUL.
std::string LabelRecord(uint8_t kind, uint16_t x, uint16_t y, const std::string& text, uint16_t category = 0);
// Kind 0 and length 0: switches the following labels of its block to a name category.
std::string CategoryRecord(uint16_t category);
// A block: the records' length, the quadtree code, the records.
std::string Block(uint16_t quadCode, const std::string& records);
// The six bytes that end every run.
std::string RunEnd();
// The quadtree code of a descent: {1, 3} -> 0x1300 (top-left, then its bottom-right).
uint16_t QuadCode(std::initializer_list<int> digits);

// The blocks of one run; an empty run (no blocks, not terminated) has size 0.
class Run {
public:
    Run& AddBlock(uint16_t quadCode, const std::string& records);
    // Bytes put in as they are (damaged runs).
    Run& AddRaw(const std::string& bytes);
    Run& Unterminated();
    bool Empty() const { return bytes_.empty() && !terminated_; }
    std::string Bytes() const;

private:
    std::string bytes_;
    bool terminated_ = false;
    bool endless_ = false;
};

struct Cell {
    // Map coordinates (1/100 arc-second); written as 1/10 arc-second.
    int32_t west = 0;
    int32_t north = 0;
    int32_t east = 0;
    int32_t south = 0;
    Run labels[3];
    Run shapes[3];
};

class MapSetBuilder {
public:
    uint16_t formatWord = 3;
    uint16_t versionWord = 0x9809;
    // Header bounds; by default those of all cells.
    bool explicitBounds = false;
    int32_t west = 0, east = 0, north = 0, south = 0;
    // The cell count the header states; by default the number of cells.
    int headerCellCount = -1;

    Cell& AddCell(int32_t west, int32_t north, int32_t east, int32_t south);
    // A cell of a grid whose top-left corner is (originWest, originNorth).
    Cell& AddGridCell(int32_t originWest, int32_t originNorth, int32_t width, int32_t height, int column, int row);
    std::vector<Cell>& Cells() { return cells_; }

    std::string IndexBytes() const;
    std::string MeshBytes(int level) const;
    // <folder>/<name>.mix, .md, .md1, .md2 and .RXF; levels listed in
    // skipLevels get no mesh file. The path of the index.
    std::string Write(const std::string& folder, const std::string& name, std::initializer_list<int> skipLevels = {}) const;

private:
    struct Placement {
        uint32_t labelOffset[3] = {}, labelSize[3] = {}, shapeOffset[3] = {}, shapeSize[3] = {};
    };
    std::vector<Placement> Layout(std::string mesh[3]) const;

    std::vector<Cell> cells_;
};

// "RXFMODE2", CR, LF, 0x1A.
std::string MapDefinition();

}  // namespace mapset
