#pragma once
#include "mapengine/bmpfile.h"
#include "mapengine/pixelbuffer.h"
#include "platform/base/files.h"
#include "platform/base/geometry.h"
#include "platform/draw/colorref.h"

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

class CDC;
struct JpegReport;

// The raster picture of a map document, drawn at nine zoom levels. A BMP is
// drawn straight from a read-only mapping of its file (RLE, 16-bit and
// bit-field BMPs are decoded once at load, see bmpfile.h); a JPEG or GIF is
// decoded once into a bottom-up 24-bit DIB; a split JPEG keeps only its tile
// table and decodes the tiles a draw needs, releasing each at once.
class CRasterImage {
public:
    enum Kind { kNone = 0, kBmp = 1, kJpeg = 2, kGif = 3, kSplitJpeg = 9 };

    CRasterImage();
    ~CRasterImage();
    CRasterImage(const CRasterImage&) = delete;
    CRasterImage& operator=(const CRasterImage&) = delete;

    // Levels 0..8 with the ratios 1/8, 1/4, 1/2, 1/1, 5/4, 2/1, 5/2, 4/1, 5/1;
    // returns the default level 3.
    static int GetZoomRange(int* lowest, int* highest);
    // The level's ratio and the level; 1/1 and -1 for a level outside 0..8.
    static int GetZoomRatio(int level, int* num, int* den);
    // The previous level; -1 (nothing changed) for a level outside 0..8.
    int SetZoom(int level);
    int GetZoomLevel() const { return m_zoomLevel; }
    int GetZoomNum() const { return m_zoomNum; }
    int GetZoomDen() const { return m_zoomDen; }

    bool IsLoaded() const;
    // Loads by the extension (".JPG"/".jpg", ".SPG"/".spg", ".GIF"/".gif",
    // ".BMP"/".bmp"; mixed case matches nothing); FALSE when nothing was loaded.
    bool Load(const std::string& fileName);
    void Clear();
    int GetWidth() const;
    int GetHeight() const;
    int GetType() const { return m_type; }
    const std::string& GetFileName() const { return m_fileName; }
    // Kind and size from the file's header, without decoding and without
    // messages (the geo-reference asks while loading); then GetWidth and GetHeight.
    bool ReadImageFileSize(const std::string& fileName);

    // Draws the picture from the source point (picture pixels) into the
    // destination rectangle (device pixels) at num/den. grey asks for grey
    // split-JPEG tiles. FALSE when nothing is loaded.
    bool Draw(CDC* dc, int dstX, int dstY, int dstW, int dstH, int num, int den, int srcX, int srcY, bool grey);
    // The whole picture as large as fits into the rectangle's size, centred
    // at the context's origin; not for split JPEGs.
    bool DrawFit(CDC* dc, const CRect& rect);
    // Palette colour of a pixel of a BMP; 0 when it cannot be answered.
    COLORREF GetPixelColor(int x, int y) const;

    // Split-JPEG files (splitjpeg.cpp).
    // Tile count 0 when the file is missing or damaged (the latter reported unless quiet).
    void ReadSpgHeader(const std::string& fileName, bool quiet = false);
    // The tile's picture as bottom-up 24-bit DIB rows, or null (empty,
    // damaged or mis-sized stream). A damaged tile is reported once per load.
    PixelBuffer LoadSpgTile(int tile, bool grey);
    void FreeSpgTile(int tile);
    // Writes the loaded JPEG as the split JPEG named after it and loads that;
    // FALSE (picture unchanged, nothing written) on failure.
    bool SplitToSpeg(int quality);
    // A new split JPEG with every tile of source re-encoded at quality;
    // tiles that cannot be re-encoded are copied unchanged. FALSE when the
    // destination could not be written (it is then untouched).
    bool RecompressJpeg(const std::string& destination, const CRasterImage& source, int quality);
    // A new split JPEG of the tiles of a and b placed in the frame; a tile of
    // a that b's tiles cover exactly is left out. FALSE when it could not be written.
    bool JoinSpeg(const std::string& output, const CRect& frame, const CRasterImage& a, const CRasterImage& b,
                  int ax, int ay, int bx, int by);

    int GetTileCount() const { return m_tileCount; }
    CRect GetTileRect(int tile) const { return m_tileRects.at(size_t(tile)); }
    uint32_t GetTileOffset(int tile) const { return m_tileOffsets.at(size_t(tile)); }

private:
    bool MapBmp(const std::string& fileName, bool sizeOnly);
    void ReleaseTiles();
    bool SetTables(int count, int width, int height);
    // Whether the tile may be decoded, with the report set up for it; then
    // what the decode met, marking a failed tile damaged.
    bool TileDecodable(int tile, JpegReport* report) const;
    bool TileDecoded(int tile, const JpegReport& report, bool decoded);
    // The tile as top-down Format_RGB32 rows for drawing, in the buffer's
    // memory when it has the tile's size; null as LoadSpgTile.
    QImage DecodeSpgTile(int tile, bool grey, QImage buffer);
    bool DrawTiles(CDC* dc, int dstX, int dstY, int dstW, int dstH, int num, int den, int srcX, int srcY,
                   bool grey);
    bool StretchPicture(CDC* dc, int dstX, int dstY, int dstW, int dstH, int srcX, int srcY, int srcW, int srcH);

    std::string m_fileName;
    int m_zoomLevel = 3;
    int m_zoomNum = 1;
    int m_zoomDen = 1;
    MappedFile m_mapping;  // kind 1
    BmpLayout m_bmp;
    BmpStorage m_bmpStorage;  // a BMP decoded once, or its rewritten header
    bool m_bmpValid = false;
    int m_type = kNone;
    PixelBuffer m_pPixels;  // kinds 2 and 3: blue, green, red, bottom row first
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_tileCount = 0;  // kind 9
    int m_spgWidth = 0;
    int m_spgHeight = 0;
    std::vector<CRect> m_tileRects;
    std::vector<PixelBuffer> m_tiles;
    std::vector<uint32_t> m_tileOffsets;
    std::vector<uint32_t> m_tileLengths;  // up to the next higher offset or the end of the file
    std::vector<bool> m_tileDamaged;      // failed once in this load: skipped silently
    bool m_tileReported = false;          // a damaged tile was reported in this load
};
