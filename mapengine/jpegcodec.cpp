#include "mapengine/jpegcodec.h"

#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>

void JpegErrorExit(j_common_ptr cinfo);

namespace {

// libjpeg's standard error manager with its own recovery point. The messages
// are kept and shown by the caller once the library has returned, so no box
// opens inside the library and no jump crosses a C++ object.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
    bool warned;
    char warning[JMSG_LENGTH_MAX];
};

void JpegOutputMessage(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (err->warned)
        return;
    (*cinfo->err->format_message)(cinfo, err->warning);
    err->warned = true;
}

void SetUpErrors(jpeg_common_struct* cinfo, JpegErrorManager* err)
{
    std::memset(err, 0, sizeof *err);
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = JpegErrorExit;
    err->pub.output_message = JpegOutputMessage;
}

struct FileCloser {
    FILE* file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

struct DecompressGuard {
    jpeg_decompress_struct* cinfo;
    ~DecompressGuard() { jpeg_destroy_decompress(cinfo); }
};

struct CompressGuard {
    jpeg_compress_struct* cinfo;
    ~CompressGuard() { jpeg_destroy_compress(cinfo); }
};

// The functions that call the library hold the recovery point; their locals
// are all trivially destructible, so the error exit may jump back into them.

bool StartDecode(jpeg_decompress_struct* cinfo, JpegErrorManager* err, FILE* file, bool start, bool bgr)
{
    if (setjmp(err->recovery))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    if (bgr && cinfo->out_color_space == JCS_RGB)
        cinfo->out_color_space = JCS_EXT_BGR;
    if (start)
        jpeg_start_decompress(cinfo);
    return true;
}

// Rows of rowBytes from out; bottomUp writes the first scanline last.
bool ReadScanlines(jpeg_decompress_struct* cinfo, JpegErrorManager* err, uint8_t* out, size_t rowBytes,
                   bool bottomUp, ProgressWindow* progress)
{
    if (setjmp(err->recovery))
        return false;
    JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  cinfo->output_width * cinfo->output_components, 1);
    const int width = static_cast<int>(cinfo->output_width);
    while (cinfo->output_scanline < cinfo->output_height) {
        if (progress)
            progress->SetPos(static_cast<int>(cinfo->output_scanline) + 1);
        const size_t scanline = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, line, 1) != 1)
            break;
        uint8_t* row = out + rowBytes * (bottomUp ? cinfo->output_height - 1 - scanline : scanline);
        if (cinfo->output_components == 3)
            PutRgbScanline(line[0], width, row, 0);
        else if (cinfo->output_components == 1)
            PutGrayScanline(line[0], width, row, 0);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool CreateCompressor(jpeg_compress_struct* cinfo, JpegErrorManager* err)
{
    if (setjmp(err->recovery))
        return false;
    jpeg_create_compress(cinfo);
    return true;
}

bool EncodeRows(jpeg_compress_struct* cinfo, JpegErrorManager* err, FILE* file, const uint8_t* first,
                size_t rowBytes, int width, int height, bool color, int quality)
{
    if (setjmp(err->recovery))
        return false;
    jpeg_stdio_dest(cinfo, file);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = color ? 3 : 1;
    cinfo->in_color_space = color ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(first + rowBytes * cinfo->next_scanline);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

void ShowOpenFailure(const std::string& fileName)
{
    TheUiServices().MessageBox(CP932("JPEG :\nオープン出来ません(") + Utf8ToCp932(fileName) + ")\n", "", MB_OK);
}

void Report(JpegReport& report, const JpegErrorManager& err, bool failed)
{
    if (err.warned) {
        report.warned = true;
        report.message = err.warning;
        if (!report.quiet && !failed)
            TheUiServices().MessageBox(err.warning, "JPEG Error", MB_OK);
    }
    if (failed) {
        report.failed = true;
        report.message = err.message;
        if (!report.quiet)
            TheUiServices().MessageBox(err.message, "JPEG Fatal Error", MB_OK | MB_ICONSTOP);
    }
}

}  // namespace

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->recovery, 1);
}

namespace {

// Packed red-green-blue rows (dib false) or bottom-up blue-green-red rows padded to 4 bytes.
PixelBuffer Decode(const std::string& fileName, uint32_t offset, int* width, int* height, int* stride,
                   JpegReport* report, bool dib)
{
    JpegReport local;
    JpegReport& rep = report ? *report : local;
    int ignored = 0;
    int& outWidth = width ? *width : ignored;
    int& outHeight = height ? *height : ignored;
    outWidth = 0;
    outHeight = 0;

    FileCloser file{std::fopen(fileName.c_str(), "rb")};
    if (!file.file) {
        rep.failed = true;
        if (!rep.quiet)
            ShowOpenFailure(fileName);
        return nullptr;
    }
    JpegErrorManager err;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    SetUpErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
    if (fseeko(file.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        std::snprintf(err.message, sizeof err.message, "Cannot seek to %u", offset);
        Report(rep, err, true);
        return nullptr;
    }
    DecompressGuard guard{&cinfo};
    if (!StartDecode(&cinfo, &err, file.file, true, dib)) {
        Report(rep, err, true);
        return nullptr;
    }
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    if ((rep.expectWidth > 0 || rep.expectHeight > 0) && (w != rep.expectWidth || h != rep.expectHeight)) {
        rep.failed = true;
        rep.missized = true;
        return nullptr;
    }
    const size_t rowBytes = dib ? (size_t(w) * 24 + 31) / 32 * 4 : size_t(w) * 3;
    PixelBuffer pixels = AllocPixels(PixelBytes(int64_t(rowBytes), h));
    if (!pixels) {
        rep.failed = true;
        if (!rep.quiet)
            TheUiServices().MessageBox(CP932("JPEG :\nメモリーが不足しています"), "", MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    outWidth = w;
    outHeight = h;
    if (stride)
        *stride = static_cast<int>(rowBytes);

    std::unique_ptr<ProgressWindow> progress;
    if (offset == 0) {
        progress = TheUiServices().OpenProgress("");
        if (progress) {
            progress->SetText(CP932("JPEGﾌｧｲﾙを展開中..."));
            progress->SetRange(0, h);
        }
    }
    const bool ok = ReadScanlines(&cinfo, &err, pixels.get(), rowBytes, dib, progress.get());
    progress.reset();
    Report(rep, err, !ok);
    if (!ok) {
        outWidth = 0;
        outHeight = 0;
        return nullptr;
    }
    return pixels;
}

}  // namespace

PixelBuffer JpegToRgb(const std::string& fileName, uint32_t offset, int* width, int* height, JpegReport* report)
{
    return Decode(fileName, offset, width, height, nullptr, report, false);
}

PixelBuffer JpegToDib(const std::string& fileName, uint32_t offset, int* width, int* height, int* stride,
                      JpegReport* report)
{
    return Decode(fileName, offset, width, height, stride, report, true);
}

bool ReadJpegSize(const std::string& fileName, int* width, int* height, bool quiet)
{
    FileCloser file{std::fopen(fileName.c_str(), "rb")};
    if (!file.file) {
        if (!quiet)
            ShowOpenFailure(fileName);
        return false;
    }
    JpegErrorManager err;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    SetUpErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
    DecompressGuard guard{&cinfo};
    JpegReport report;
    report.quiet = quiet;
    if (!StartDecode(&cinfo, &err, file.file, false, false)) {
        Report(report, err, true);
        return false;
    }
    Report(report, err, false);
    if (width)
        *width = static_cast<int>(cinfo.image_width);
    if (height)
        *height = static_cast<int>(cinfo.image_height);
    return true;
}

uint32_t RgbToJpeg(const std::string& fileName, const uint8_t* rows, int width, int height, bool color, int quality,
                   const CRect* rect, uint32_t offset)
{
    if (!rows || width <= 0 || height <= 0 || !PixelBytes(width, height, 3))
        return 0;
    const CRect r = rect ? *rect : CRect{0, 0, width, height};
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.right < r.left || r.bottom < r.top)
        return 0;

    PixelBuffer grey;
    if (!color) {
        grey = AllocPixels(PixelBytes(width, height));
        if (!grey) {
            TheUiServices().MessageBox(CP932("メモリーが不足しています"), "", MB_OK);
            return 0;
        }
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i)
            grey[i] = GreyOf(rows[3 * i], rows[3 * i + 1], rows[3 * i + 2]);
    }

    JpegErrorManager err;
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    SetUpErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
    CompressGuard guard{&cinfo};
    JpegReport report;
    if (!CreateCompressor(&cinfo, &err)) {
        Report(report, err, true);
        return 0;
    }
    FileCloser file{std::fopen(fileName.c_str(), offset == 0 ? "wb" : "r+b")};
    if (!file.file && offset != 0 && errno == ENOENT)
        file.file = std::fopen(fileName.c_str(), "wb");
    if (!file.file) {
        ShowOpenFailure(fileName);
        return 0;
    }
    if (offset != 0 && fseeko(file.file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return 0;

    const size_t pixelBytes = color ? 3 : 1;
    const uint8_t* base = color ? rows : grey.get();
    const size_t rowBytes = size_t(width) * pixelBytes;
    const uint8_t* first = base + size_t(r.top) * rowBytes + size_t(r.left) * pixelBytes;
    const bool ok = EncodeRows(&cinfo, &err, file.file, first, rowBytes, r.right - r.left, r.bottom - r.top, color,
                               quality);
    Report(report, err, !ok);
    if (!ok || std::fflush(file.file) != 0)
        return 0;
    const off_t end = ftello(file.file);
    FILE* closing = file.file;
    file.file = nullptr;
    if (std::fclose(closing) != 0 || end < off_t(offset) || end - off_t(offset) > off_t(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(end - off_t(offset));
}

PixelBuffer PackRgbRows(const uint8_t* rows, int width, int stride, int height)
{
    const size_t rowBytes = PixelBytes(width, 3);
    if (!rows || stride < 0 || size_t(stride) < rowBytes)
        return nullptr;
    PixelBuffer packed = AllocPixels(PixelBytes(width, height, 3));
    if (!packed)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(packed.get() + size_t(y) * rowBytes, rows + size_t(y) * size_t(stride), rowBytes);
    return packed;
}

PixelBuffer AlignRowsToDword(const uint8_t* packed, int width, int height, int* stride)
{
    const size_t rowBytes = PixelBytes(width, 3);
    if (!packed || !rowBytes)
        return nullptr;
    const size_t padded = (size_t(width) * 24 + 31) / 32 * 4;
    PixelBuffer rows = AllocPixels(PixelBytes(int64_t(padded), height));
    if (!rows)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.get() + size_t(y) * padded, packed + size_t(y) * rowBytes, rowBytes);
    if (stride)
        *stride = static_cast<int>(padded);
    return rows;
}

bool FlipRowsVertically(uint8_t* rows, int bytesPerRow, int rowCount)
{
    if (!rows || bytesPerRow <= 0 || rowCount < 0)
        return false;
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[size_t(bytesPerRow)]);
    if (!temp)
        return false;
    const size_t n = size_t(bytesPerRow);
    for (int i = 0, j = rowCount - 1; i < j; ++i, --j) {
        std::memcpy(temp.get(), rows + n * size_t(i), n);
        std::memcpy(rows + n * size_t(i), rows + n * size_t(j), n);
        std::memcpy(rows + n * size_t(j), temp.get(), n);
    }
    return true;
}

bool SwapRedBlue(uint8_t* packed, int width, int height)
{
    if (!packed)
        return false;
    const size_t count = PixelBytes(width, height);
    for (size_t i = 0; i < count; ++i)
        std::swap(packed[3 * i], packed[3 * i + 2]);
    return true;
}

bool ToGrayscale(uint8_t* packed, int width, int height)
{
    if (!packed)
        return false;
    const size_t count = PixelBytes(width, height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = packed + 3 * i;
        p[0] = p[1] = p[2] = GreyOf(p[0], p[1], p[2]);
    }
    return true;
}

bool PutRgbScanline(const uint8_t* row, int width, uint8_t* packed, int rowNumber)
{
    if (!row || !packed || width <= 0 || rowNumber < 0)
        return false;
    std::memcpy(packed + size_t(rowNumber) * size_t(width) * 3, row, size_t(width) * 3);
    return true;
}

bool PutGrayScanline(const uint8_t* row, int width, uint8_t* packed, int rowNumber)
{
    if (!row || !packed || width <= 0 || rowNumber < 0)
        return false;
    uint8_t* out = packed + size_t(rowNumber) * size_t(width) * 3;
    for (int x = 0; x < width; ++x)
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
    return true;
}
