/*
 * Fills, switches, saves and loads the style data that the vector map is drawn with. The
 * constructor writes the default entries and level tables, then SetLevel copies one column of
 * those tables into the current zoom, data level and text scale, which the getters return. Save
 * and Load walk the entries in the same order with the same field widths, so a change to one needs
 * the matching change in the other. Symbol icons are either set directly or fetched from a source
 * function on first request, and iconTaken_ records which slots are settled.
 */
#include "mapengine/styletable.h"

#include <cstring>

#include "mapengine/lebytes.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/draw/dc.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

namespace {

// Zoom of each display level as a fraction, numerator here and denominator below: level 0 is 1/10,
// level 3 is 1/1 and level 8 is 16/1.
constexpr int kZoomNum[CStyleTable::kLevelCount] = {1, 1, 1, 1, 2, 4, 8, 10, 16};
constexpr int kZoomDen[CStyleTable::kLevelCount] = {10, 5, 2, 1, 1, 1, 1, 1, 1};
// Several display levels share one data level: 0 to 2 use data level 0, 3 and 4 use 1, and 5 to 8
// use 2.
constexpr int kDataLevelOf[CStyleTable::kLevelCount] = {0, 0, 0, 1, 1, 2, 2, 2, 2};
constexpr int kTextNum[CStyleTable::kLevelCount] = {1, 9, 1, 1, 1, 1, 6, 3, 2};
constexpr int kTextDen[CStyleTable::kLevelCount] = {1, 10, 1, 1, 1, 1, 5, 2, 1};

constexpr size_t kFaceFieldSize = 100;
constexpr uint8_t kSymbolLead = 0xF0;

// Not owned: whoever installs a table keeps it alive until another table or null is installed.
CStyleTable* installedTable = nullptr;

}  // namespace

// The built-in table is constructed on the first call made while nothing is installed. A reference
// obtained earlier keeps naming the old table after a new one is installed, so fetch it again for
// each use.
CStyleTable& TheStyleTable()
{
    if (installedTable)
        return *installedTable;
    static CStyleTable builtIn;
    return builtIn;
}

void SetTheStyleTable(CStyleTable* table) { installedTable = table; }

CStyleTable::CStyleTable(bool extendedDrawing) : extendedDrawing_(extendedDrawing)
{
    SetDefaults();
    // Must follow SetDefaults, because SetLevel copies from the level tables, which hold zero
    // denominators until then. Level 3 gives zoom 1/1, data level 1 and text scale 1/1.
    SetLevel(3);
}

CStyleTable::~CStyleTable()
{
    if (dc_)
        EndDraw();
}

// A row's position is its entry index: shapes take 0 to 15, texts 16 to 34 and the three block
// areas 35 to 37. The style file stores records by the same index, so reordering rows would give
// saved styles to the wrong entries.
void CStyleTable::SetDefaults()
{
    const std::string& face = CP932("ＭＳ ゴシック");
    struct ShapeRow {
        const char* name;
        int kind;
        COLORREF color;
        int minLevel;
    };
    static const ShapeRow shapes[16] = {
        {"地図の背景", MapStyleEntry::Area, RGB(240, 255, 220), 0},
        {"駅舎", MapStyleEntry::Area, RGB(255, 255, 255), 0},
        {"公園・緑地", MapStyleEntry::Area, RGB(32, 180, 32), 0},
        {"施設の敷地", MapStyleEntry::Area, RGB(220, 240, 128), 0},
        {"湖沼・海", MapStyleEntry::Area, RGB(0, 180, 240), 0},
        {"有料道路", MapStyleEntry::Line, RGB(0, 0, 255), 0},
        {"国道", MapStyleEntry::Line, RGB(255, 0, 0), 0},
        {"主要道", MapStyleEntry::Line, RGB(0, 128, 0), 1},
        {"県道", MapStyleEntry::Line, RGB(255, 128, 0), 2},
        {"一般道", MapStyleEntry::Line, RGB(0, 0, 0), 4},
        {"その他の道路", MapStyleEntry::Line, RGB(160, 160, 160), 4},
        {"市町村道", MapStyleEntry::Line, RGB(192, 192, 192), 4},
        {"鉄道路線", MapStyleEntry::Line, RGB(0, 0, 0), 0},
        {"行政界", MapStyleEntry::Line, RGB(0, 0, 128), 0},
        {"船舶航路", MapStyleEntry::Line, RGB(0, 0, 255), 0},
        {"河川", MapStyleEntry::Line, RGB(0, 180, 240), 0},
    };
    for (int i = 0; i < 16; ++i)
        entries_[i].InitShape(Utf8ToCp932(shapes[i].name), shapes[i].kind, shapes[i].color, shapes[i].minLevel, 8);

    struct TextRow {
        const char* name;
        COLORREF color;
        // A 0 here is black, not "no colour"; the rows that use it leave paintBackground false.
        COLORREF back;
        int size;
        int minLevel;
        bool paintBackground;
    };
    static const TextRow texts[19] = {
        {"信号・交差点名称", RGB(0, 0, 128), RGB(200, 200, 255), 100, 3, true},
        {"施設名称", RGB(0, 0, 128), 0, 120, 4, false},
        {"町名など", RGB(0, 0, 128), 0, 120, 1, false},
        {"道路番号", RGB(255, 255, 255), RGB(0, 0, 128), 90, 1, true},
        {"通り名など", RGB(255, 255, 255), RGB(0, 0, 128), 110, 0, true},
        {"広域エリア名", 0, RGB(0, 0, 128), 110, 0, false},
        {"都道府県名", 0, RGB(0, 0, 128), 110, 0, false},
        {"市区町村名", 0, RGB(0, 0, 128), 110, 1, false},
        {"その他地名", 0, RGB(0, 0, 128), 110, 2, false},
        {"山・高原・島・半島名", 0, RGB(0, 0, 128), 110, 0, false},
        {"海・河川・湖池沼名", 0, RGB(0, 0, 128), 110, 0, false},
        {"交差点名", 0, RGB(0, 0, 128), 110, 2, false},
        {"道路名", 0, RGB(0, 0, 128), 110, 0, false},
        {"鉄道名", 0, RGB(0, 0, 128), 110, 2, false},
        {"駅名", 0, RGB(0, 0, 128), 110, 2, false},
        {"施設・建物名称", 0, RGB(0, 0, 128), 110, 2, false},
        {"公園・レジャーランド・ゴルフ場", 0, RGB(0, 0, 128), 110, 2, false},
        {"神社仏閣", 0, RGB(0, 0, 128), 110, 2, false},
        {"その他", 0, RGB(0, 0, 128), 110, 1, false},
    };
    for (int i = 0; i < 19; ++i) {
        const TextRow& t = texts[i];
        entries_[16 + i].InitText(Utf8ToCp932(t.name), MapStyleEntry::Text, t.color, t.back, face, t.size, t.minLevel,
                                  8, true, t.paintBackground);
    }
    entries_[35].InitShape(CP932("街区1"), MapStyleEntry::Area, RGB(255, 255, 220), 0, 8);
    entries_[36].InitShape(CP932("街区2"), MapStyleEntry::Area, RGB(255, 220, 220), 0, 8);
    entries_[37].InitShape(CP932("街区3"), MapStyleEntry::Area, RGB(220, 255, 255), 0, 8);

    for (int level = 0; level < kLevelCount; ++level) {
        zoomNumTable_[level] = kZoomNum[level];
        zoomDenTable_[level] = kZoomDen[level];
        dataLevelTable_[level] = kDataLevelOf[level];
        textNumTable_[level] = kTextNum[level];
        textDenTable_[level] = kTextDen[level];
    }
    ResetSymbolLevels(4);
}

// Symbols 1 and 2 show from level 0, 43 from level 1, 46 to 52 never.
void CStyleTable::ResetSymbolLevels(int level)
{
    // The general level goes in first, since the lines below overwrite single symbols.
    for (int& s : symbolMinLevel_)
        s = level;
    symbolMinLevel_[1] = symbolMinLevel_[2] = 0;
    symbolMinLevel_[43] = 1;
    // Level 10 lies above the highest display level, 8, so no valid level reaches it.
    for (int s = 46; s <= 52; ++s)
        symbolMinLevel_[s] = 10;
}

// Looks a level up without switching to it. On a bad level both outputs stay untouched.
int CStyleTable::GetLevelZoom(int level, int* num, int* den) const
{
    if (level < 0 || level >= kLevelCount)
        return -1;
    if (num)
        *num = zoomNumTable_[level];
    if (den)
        *den = zoomDenTable_[level];
    return level;
}

// A bad level changes nothing. The returned level can be passed back later to undo the switch.
int CStyleTable::SetLevel(int level)
{
    if (level < 0 || level >= kLevelCount)
        return -1;
    const int previous = level_;
    level_ = level;
    zoomNum_ = zoomNumTable_[level];
    zoomDen_ = zoomDenTable_[level];
    dataLevel_ = dataLevelTable_[level];
    textNum_ = textNumTable_[level];
    textDen_ = textDenTable_[level];
    return previous;
}

// Unlike GetLevelZoom, both pointers are written without a null test.
void CStyleTable::GetZoom(int* num, int* den) const
{
    *num = zoomNum_;
    *den = zoomDen_;
}

void CStyleTable::GetTextScale(int* num, int* den) const
{
    *num = textNum_;
    *den = textDen_;
}

void CStyleTable::SetSymbolIcon(int symbol, const CIcon& icon)
{
    if (symbol >= 0 && symbol < kSymbolCount) {
        icons_[symbol] = icon;
        // Marks the slot as settled, so the icon source is not asked for this symbol.
        iconTaken_[symbol] = true;
    }
}

void CStyleTable::SetSymbolIconSource(std::function<CIcon(int symbol)> source)
{
    iconSource_ = std::move(source);
    // Clears the marks of icons set by hand too, so the next request replaces those from the new
    // source. Install the source first, then set individual icons.
    iconTaken_ = {};
}

// The symbol must be 0 to 90, as it indexes the arrays directly. The object is logically const;
// the mutable arrays serve as a cache filled on demand.
const CIcon& CStyleTable::SymbolIcon(int symbol) const
{
    if (!iconTaken_[symbol] && iconSource_) {
        icons_[symbol] = iconSource_(symbol);
        // Set whatever the source returned, so a symbol without a picture is not looked up again
        // on each request.
        iconTaken_[symbol] = true;
    }
    return icons_[symbol];
}

// ---- the style file ----

namespace {

// Writes 60 bytes: five 32-bit numbers, eight single bytes and the 32-byte face name. GetLogFont
// reads the same offsets.
void PutLogFont(std::string& out, const LOGFONT& f)
{
    PutU32LE(out, static_cast<uint32_t>(f.lfHeight));
    PutU32LE(out, static_cast<uint32_t>(f.lfWidth));
    PutU32LE(out, static_cast<uint32_t>(f.lfEscapement));
    PutU32LE(out, static_cast<uint32_t>(f.lfOrientation));
    PutU32LE(out, static_cast<uint32_t>(f.lfWeight));
    for (uint8_t b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                      f.lfQuality, f.lfPitchAndFamily})
        out.push_back(static_cast<char>(b));
    out.append(f.lfFaceName, LF_FACESIZE);
}

LOGFONT GetLogFont(const uint8_t* p)
{
    LOGFONT f;
    f.lfHeight = ReadI32LE(p);
    f.lfWidth = ReadI32LE(p + 4);
    f.lfEscapement = ReadI32LE(p + 8);
    f.lfOrientation = ReadI32LE(p + 12);
    f.lfWeight = ReadI32LE(p + 16);
    f.lfItalic = p[20];
    f.lfUnderline = p[21];
    f.lfStrikeOut = p[22];
    f.lfCharSet = p[23];
    f.lfOutPrecision = p[24];
    f.lfClipPrecision = p[25];
    f.lfQuality = p[26];
    f.lfPitchAndFamily = p[27];
    std::memcpy(f.lfFaceName, p + 28, LF_FACESIZE);
    // The stored name may fill its whole field, so the last byte is forced to be the terminator.
    f.lfFaceName[LF_FACESIZE - 1] = '\0';
    return f;
}

// A NUL-terminated field of n bytes whose last byte is taken as the terminator.
std::string TerminatedField(const uint8_t* p, size_t n)
{
    const char* s = reinterpret_cast<const char*>(p);
    // For a 100-byte field, 99 bytes are searched; without a NUL among them the text is taken as
    // 99 bytes long.
    const void* nul = std::memchr(s, '\0', n - 1);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : n - 1;
    return MbcsCut(std::string_view(s, length), length);
}

}  // namespace

// A record holds neither the name nor the kind of its entry; position alone identifies it.
bool CStyleTable::Save(const std::string& path) const
{
    std::string bytes;
    bytes.reserve(kEntryCount * kFileRecordSize);
    for (const MapStyleEntry& e : entries_) {
        PutU32LE(bytes, e.color);
        PutU32LE(bytes, e.backColor);
        // Cutting at 99 bytes leaves room for at least one NUL once the field is padded to 100.
        std::string face = MbcsCut(e.faceName, kFaceFieldSize - 1);
        face.resize(kFaceFieldSize, '\0');
        bytes += face;
        PutU32LE(bytes, static_cast<uint32_t>(e.size));
        PutU32LE(bytes, static_cast<uint32_t>(e.minLevel));
        PutU32LE(bytes, static_cast<uint32_t>(e.maxLevel));
        // The record adds up as 4 + 4 + 100 + 12 + 60 + 8 = 188 bytes.
        PutLogFont(bytes, e.font);
        PutU32LE(bytes, e.sizeAdjust ? 1 : 0);
        PutU32LE(bytes, e.paintBackground ? 1 : 0);
    }
    return WriteFileAtomic(path, bytes);
}

// False means the file could not be opened; a short file still returns true. With 200 bytes, entry
// 0 is read whole, entry 1 gets its two colours, and the 4 bytes left are too few for the face
// field, so everything after that keeps its value.
bool CStyleTable::Load(const std::string& path)
{
    MappedFile file;
    if (!file.Open(path))
        return false;
    const uint8_t* data = file.Data();
    size_t pos = 0;
    // Fields that arrive are taken; a record cut short keeps the rest as it was.
    auto has = [&](size_t n) { return file.Contains(pos, n); };
    for (MapStyleEntry& e : entries_) {
        if (!has(4))
            break;
        e.color = ReadU32LE(data + pos);
        pos += 4;
        if (!has(4))
            break;
        e.backColor = ReadU32LE(data + pos);
        pos += 4;
        if (!has(kFaceFieldSize))
            break;
        e.faceName = TerminatedField(data + pos, kFaceFieldSize);
        pos += kFaceFieldSize;
        if (!has(12))
            break;
        e.size = ReadI32LE(data + pos);
        e.minLevel = ReadI32LE(data + pos + 4);
        e.maxLevel = ReadI32LE(data + pos + 8);
        pos += 12;
        // GetLogFont takes 60 bytes, so the record layout depends on sizeof(LOGFONT) being 60.
        if (!has(sizeof(LOGFONT)))
            break;
        e.font = GetLogFont(data + pos);
        pos += sizeof(LOGFONT);
        if (!has(8))
            break;
        e.sizeAdjust = ReadI32LE(data + pos) != 0;
        e.paintBackground = ReadI32LE(data + pos + 4) != 0;
        pos += 8;
    }
    return true;
}
