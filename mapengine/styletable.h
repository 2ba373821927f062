#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mapengine/styleentry.h"
#include "platform/draw/gdiicon.h"

class CDC;
class CPen;
class CBrush;
class CFont;
class CGdiObject;

// How the vector map is drawn: 38 style entries, the level tables (zoom, data
// level and text scale by display level 0..8) and 91 map symbols. One table
// serves the whole program (TheStyleTable); a drawing pass runs between
// BeginDraw and EndDraw and selects pens, brushes and fonts through it.
class CStyleTable {
public:
    static constexpr int kEntryCount = 38;
    static constexpr int kSymbolCount = 91;
    static constexpr int kLevelCount = 9;
    static constexpr size_t kFileRecordSize = 188;

    // extendedDrawing: the "EXTMAPDRAW" switch of the command line.
    explicit CStyleTable(bool extendedDrawing = false);
    ~CStyleTable();
    CStyleTable(const CStyleTable&) = delete;
    CStyleTable& operator=(const CStyleTable&) = delete;

    void SetDefaults();
    // The style file: 38 records of 188 bytes, no header. Save writes atomically.
    bool Save(const std::string& path) const;
    bool Load(const std::string& path);

    // Zoom of a display level; -1 outside 0..8. Either pointer may be null.
    int GetLevelZoom(int level, int* num, int* den) const;
    // Display level, zoom, data level and text scale from the tables; the previous level or -1.
    int SetLevel(int level);
    int GetLevel() const { return level_; }
    int GetDataLevel() const { return dataLevel_; }
    void GetZoom(int* num, int* den) const;
    void GetTextScale(int* num, int* den) const;

    MapStyleEntry& Entry(int i) { return entries_[i]; }
    const MapStyleEntry& Entry(int i) const { return entries_[i]; }
    void SetSymbolIcon(int symbol, const CIcon& icon);
    // Where the icons of symbols not set come from, each taken when first needed.
    void SetSymbolIconSource(std::function<CIcon(int symbol)> source);
    const CIcon& SymbolIcon(int symbol) const;
    int SymbolMinLevel(int symbol) const { return symbolMinLevel_[symbol]; }
    bool ExtendedDrawing() const { return extendedDrawing_; }

    // The entry a shape, label or name category is drawn with (-1: none).
    // *drawSubtype receives the subtype that selects the pen.
    int ShapeEntryOf(int cellKind, uint16_t code, uint8_t subtype, int* drawSubtype) const;
    static int TextEntryOf(int cellKind, uint8_t labelKind, const std::string& text);
    static int NameCategoryEntryOf(uint16_t category);

    void BeginDraw(CDC* dc);
    void EndDraw();
    // False: the shape or label is not drawn at this level.
    bool SelectShapeStyle(int cellKind, uint16_t code, uint8_t subtype);
    bool SelectTextStyle(int cellKind, uint8_t labelKind, const std::string& text);
    bool SelectNameCategoryStyle(int cellKind, uint16_t category);
    // One label at a device point with the selected text style.
    void DrawAnnotation(int px, int py, const std::string& text);
    // Ascent and descent of the selected text font.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }

private:
    void SetTextFont(const MapStyleEntry& entry, int entryIndex);
    void ResetSymbolLevels(int level);
    void DrawSymbol(int symbol, int px, int py, const std::string& rest, bool withText);

    mutable std::array<CIcon, kSymbolCount> icons_;
    mutable std::array<bool, kSymbolCount> iconTaken_ = {};
    std::function<CIcon(int)> iconSource_;
    int lastKey_ = -1;
    int lastSubtype_ = -1;
    int descent_ = 0;
    int ascent_ = 0;
    CDC* dc_ = nullptr;
    CPen* savedPen_ = nullptr;
    CBrush* savedBrush_ = nullptr;
    CFont* savedFont_ = nullptr;
    std::unique_ptr<CPen> shapePen_;
    std::unique_ptr<CFont> textFont_;
    int savedBkMode_ = 0;
    COLORREF savedTextColor_ = 0;
    int savedMapMode_ = 0;
    int dataLevel_ = 0;
    int level_ = 0;
    int zoomNum_ = 1;
    int zoomDen_ = 1;
    int zoomNumTable_[kLevelCount] = {};
    int zoomDenTable_[kLevelCount] = {};
    int dataLevelTable_[kLevelCount] = {};
    int textNum_ = 1;
    int textDen_ = 1;
    int textNumTable_[kLevelCount] = {};
    int textDenTable_[kLevelCount] = {};
    int symbolMinLevel_[kSymbolCount] = {};
    bool extendedDrawing_ = false;
    bool categoryFlag_ = false;
    std::unique_ptr<CGdiObject> spare_;
    std::array<MapStyleEntry, kEntryCount> entries_;
    std::array<std::unique_ptr<CBrush>, kEntryCount> brushes_;  // one drawing pass
};

// The program-wide style table: the one the application installs, else a
// built-in default table.
CStyleTable& TheStyleTable();
void SetTheStyleTable(CStyleTable* table);
