/*
 * Decodes JPEG streams, which may start at an offset inside a larger file, into pixel rows of
 * three layouts, encodes RGB rows back to JPEG, and rearranges 24-bit rows in memory. The decoding
 * entry points differ in the RowTarget they hand to Decode, which opens the file, runs
 * StartDecode, asks the target for memory once the size is known, then runs ReadScanlines. A
 * library error becomes a false return: JpegErrorExit stores the text and jumps to the recovery
 * point of the running function, so each function that drives the library sets that point anew.
 * Report passes the kept texts on after the library has returned.
 */
#include "mapengine/jpegcodec.h"

#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>
#include <sys/stat.h>

void JpegErrorExit(j_common_ptr cinfo);

namespace {

// libjpeg's standard error manager with its own recovery point. The messages
// are kept and shown by the caller once the library has returned, so no box
// opens inside the library and no jump crosses a C++ object.
struct JpegErrorManager {
    // Has to stay the first member: the handlers get cinfo->err, a pointer to this field, and cast
    // it back to the whole JpegErrorManager.
    jpeg_error_mgr pub;
    // Usable only while the function that called setjmp on it is still running; jumping to it
    // after that function has returned is undefined.
    jmp_buf recovery;
    // Text of the failure, filled by JpegErrorExit or by a check made here before or between
    // library calls.
    char message[JMSG_LENGTH_MAX];
    // Set with the first warning text, so that later warnings do not replace it.
    bool warned;
    char warning[JMSG_LENGTH_MAX];
    bool ended;  // the data ran out or stopped at a marker: what follows would be made up
    // The library's own emit_message, kept by SetUpErrors so that JpegEmitMessage can hand over to
    // it.
    void (*emitMessage)(j_common_ptr, int);
};

// The end of the file, or a scan that stops at a marker other than a restart
// marker (after which the library resynchronises and goes on with real data).
bool DataEnded(j_common_ptr cinfo)
{
    // The stdio source gives this warning when the file runs out and then feeds the decoder an
    // invented end marker, so decoding would go on without real data.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        return true;
    // The cast below is valid only for a decompressor; the common struct passed here can also
    // belong to a compressor.
    if (cinfo->err->msg_code != JWRN_HIT_MARKER || !cinfo->is_decompressor)
        return false;
    const int marker = reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker;
    // 0xD0 to 0xD7 are the restart markers RST0 to RST7. A scan stopped by 0xD9, the end of the
    // image, counts as ended; one stopped by 0xD3 does not.
    return marker < 0xD0 || marker > 0xD7;
}

// A negative level is a warning, other levels are trace output. The check comes before the
// library's handler because that handler normally passes only the first warning on to
// output_message; a later one that reports the end of the data is still noticed here.
void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level < 0 && DataEnded(cinfo))
        err->ended = true;
    err->emitMessage(cinfo, level);
}

// Replaces the library's default, which prints to stderr. The first text is kept because later
// warnings are often consequences of the first.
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
    // Clears the flags and texts, and has to come before jpeg_std_error, which fills in pub.
    std::memset(err, 0, sizeof *err);
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = JpegErrorExit;
    err->pub.output_message = JpegOutputMessage;
    // Saved after jpeg_std_error has set it and before the next line replaces it; in the other
    // order JpegEmitMessage would call itself without end.
    err->emitMessage = err->pub.emit_message;
    err->pub.emit_message = JpegEmitMessage;
}

// Closes on each return path. A null file is allowed: the open may have failed, or RgbToJpeg has
// taken the file back to check the result of fclose.
struct FileCloser {
    FILE* file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// The struct is zeroed before the guard is made, so if jpeg_create_decompress fails early, the
// destroy call finds no memory manager and frees nothing.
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

// The rows a decode writes: packed red-green-blue, blue-green-red (DIB) or
// blue-green-red-0xFF (QImage::Format_RGB32).
enum class RowFormat { kRgb, kBgr, kBgrx };

int PixelSize(RowFormat format) { return format == RowFormat::kBgrx ? 4 : 3; }

// These extended colour spaces let the library write the target byte order itself, so grey, YCbCr
// and RGB pictures need no second pass over the rows.
J_COLOR_SPACE DirectSpace(RowFormat format)
{
    switch (format) {
    case RowFormat::kBgr: return JCS_EXT_BGR;
    case RowFormat::kBgrx: return JCS_EXT_BGRA;  // the fourth byte 0xFF
    default: return JCS_EXT_RGB;
    }
}

// Every block of a Huffman-coded scan takes at least one bit, so a stream of
// fewer bits than its smallest component has blocks cannot hold its picture:
// its size is damaged, and decoding it would only claim memory.
bool BytesCanHold(const jpeg_decompress_struct* cinfo, uint64_t streamBytes)
{
    // Arithmetic coding can spend less than one bit on a block, so the size of the stream sets no
    // such limit.
    if (cinfo->arith_code)
        return true;
    uint64_t fewest = UINT64_MAX;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& c = cinfo->comp_info[i];
        fewest = std::min<uint64_t>(fewest, uint64_t(c.width_in_blocks) * uint64_t(c.height_in_blocks));
    }
    // A grey picture of 16000 x 16000 has 2000 x 2000 blocks of 8 x 8 pixels, 4,000,000 in all,
    // and so needs at least 500,000 bytes.
    return streamBytes * 8 >= fewest;
}

// Reads the header; with a format also sets the output colour space and
// starts decompression. Grey, YCbCr and RGB streams decode straight into the
// format; CMYK and YCCK (which the library turns into CMYK) as CMYK, converted
// row by row. Another colour space fails with the library's message.
bool StartDecode(jpeg_decompress_struct* cinfo, JpegErrorManager* err, FILE* file, const RowFormat* format,
                 uint64_t streamBytes)
{
    // setjmp returns 0 when first called. A library error in the calls below comes back here with
    // 1, and err->message is already filled.
    if (setjmp(err->recovery))
        return false;
    jpeg_create_decompress(cinfo);
    // Reading starts at the current position of the file, so the seek made by Decode decides where
    // the stream begins.
    jpeg_stdio_src(cinfo, file);
    // TRUE makes a stream that holds tables but no image an error instead of a normal return.
    jpeg_read_header(cinfo, TRUE);
    // ReadJpegSize stops here: the header already gives image_width and image_height, and the
    // stream length is not looked at.
    if (!format)
        return true;
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: cinfo->out_color_space = DirectSpace(*format); break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo->out_color_space = JCS_CMYK; break;
    // ERREXIT ends in JpegErrorExit, which jumps to the recovery point above, so control does not
    // run on past the switch.
    default: ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    }
    // Comes before jpeg_start_decompress, which allocates the working memory and, for a multi-scan
    // stream, room for the coefficients of the whole picture.
    if (!BytesCanHold(cinfo, streamBytes)) {
        std::snprintf(err->message, sizeof err->message, "JPEG data too short for a picture of %u x %u",
                      unsigned(cinfo->image_width), unsigned(cinfo->image_height));
        return false;
    }
    jpeg_start_decompress(cinfo);
    // The caller's rows and PutCmykRow rely on this pixel size; a larger one would make the
    // library write past the end of a row.
    const int expected = cinfo->out_color_space == JCS_CMYK ? 4 : PixelSize(*format);
    if (cinfo->output_components != expected)
        ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    return true;
}

// One CMYK row into the format. Adobe files store the inks inverted (0 is
// full ink), as the common decoders read them; others store the inks.
void PutCmykRow(const uint8_t* cmyk, int width, bool inverted, RowFormat format, uint8_t* out)
{
    const int pixel = PixelSize(format);
    const bool rgb = format == RowFormat::kRgb;
    for (int x = 0; x < width; ++x, cmyk += 4, out += pixel) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        // Brings both conventions to the one where 255 means no ink. A pixel stored with c = 55
        // and k = 127 becomes 200 and 128, and mix gives (2 * 200 * 128 + 255) / 510 = 100.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Rounded to nearest: (2 v + 255) / 510 = round(v / 255).
        const auto mix = [k](int v) { return uint8_t((2 * v * k + 255) / 510); };
        // Cyan ink absorbs red, magenta green and yellow blue, so c gives the red byte and y the
        // blue one; the byte order decides which of them goes first.
        out[rgb ? 0 : 2] = mix(c);
        out[1] = mix(m);
        out[rgb ? 2 : 0] = mix(y);
        if (pixel == 4)
            out[3] = 0xFF;
    }
}

// Rows of stride bytes from out; bottomUp writes the first scanline last.
// Data that end early end the decode: the rows after them are left as they are.
bool ReadScanlines(jpeg_decompress_struct* cinfo, JpegErrorManager* err, uint8_t* out, size_t stride,
                   bool bottomUp, RowFormat format, ProgressWindow* progress, int* rowsRead)
{
    // StartDecode has returned, so its recovery point is dead and a new one is needed before the
    // next library call.
    if (setjmp(err->recovery))
        return false;
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const bool inverted = cinfo->saw_Adobe_marker;
    // One CMYK row of four bytes per pixel, wider than a three-byte target row. It comes from the
    // library's image pool, which frees it on finish, abort or destroy, so an error jump leaks
    // nothing.
    JSAMPARRAY line = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                         cinfo->output_width * 4, 1)
                           : nullptr;
    const int width = static_cast<int>(cinfo->output_width);
    // Multi-scan streams are read whole before the first row: rows then come from memory.
    const bool endedBeforeRows = err->ended;
    while (cinfo->output_scanline < cinfo->output_height) {
        if (progress)
            progress->SetPos(static_cast<int>(cinfo->output_scanline) + 1);
        const size_t scanline = cinfo->output_scanline;
        // In a bottom-up picture of 100 rows, scanline 0 goes to row 99 and scanline 99 to row 0.
        JSAMPROW row = out + stride * (bottomUp ? cinfo->output_height - 1 - scanline : scanline);
        // Without a row output_scanline does not advance, and the loop would not end.
        if (jpeg_read_scanlines(cinfo, cmyk ? line : &row, 1) != 1)
            break;
        if (cmyk)
            PutCmykRow(line[0], width, inverted, format, row);
        *rowsRead = int(cinfo->output_scanline);
        // The data ran out while rows were being produced. The row just written is still counted,
        // and the decode counts as a success with rowsRead telling how far it got. If the end was
        // already seen before the first row, the loop goes on, since the coefficients are in
        // memory.
        if (err->ended && !endedBeforeRows) {
            // jpeg_finish_decompress raises an error while scanlines are still unread, so an early
            // stop has to use abort.
            jpeg_abort_decompress(cinfo);
            return true;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Kept apart from RgbToJpeg because that function holds objects with destructors, which an error
// jump must not cross.
bool CreateCompressor(jpeg_compress_struct* cinfo, JpegErrorManager* err)
{
    if (setjmp(err->recovery))
        return false;
    jpeg_create_compress(cinfo);
    return true;
}

// Writes at the current position of the file. The width is that of the part to encode, while
// rowBytes is the distance between rows of the whole picture, so a rectangle can be encoded
// without copying it out first.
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
    // The defaults depend on in_color_space and include a quality of their own, so this call
    // stands after the colour space and before jpeg_set_quality.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // The library's row type is not const, but the compressor only reads from it.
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

// When a warning is followed by a failure, only the failure box is shown and its text replaces the
// warning in report.message, while report.warned stays set. A quiet report still gets its flags
// and message.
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
    // The library expects error_exit not to return. The value 1 makes the setjmp test in the
    // interrupted function true, and that function then returns false.
    longjmp(err->recovery, 1);
}

namespace {

// Where a decode puts its rows: a buffer the caller allocates once the size is known.
struct RowTarget {
    RowFormat format;
    bool bottomUp;
    // The first byte of width x height rows of *stride bytes, or null when
    // there is no memory for them.
    std::function<uint8_t*(int width, int height, size_t* stride)> allocate;
    int rowsRead = 0;  // after the decode: the rows written, from the first scanline
};

bool Decode(const std::string& fileName, uint32_t offset, JpegReport* report, RowTarget& target)
{
    // Takes the results when the caller passes no report, so the code below need not test for
    // null.
    JpegReport local;
    JpegReport& rep = report ? *report : local;

    FileCloser file{std::fopen(fileName.c_str(), "rb")};
    if (!file.file) {
        rep.failed = true;
        if (!rep.quiet)
            ShowOpenFailure(fileName);
        return false;
    }
    // setvbuf has to come before any other operation on the stream.
    std::setvbuf(file.file, nullptr, _IOFBF, 65536);  // a tile's stream in one read
    JpegErrorManager err;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    SetUpErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
    struct stat st;
    // Seeking past the end of a file succeeds, so the size is compared as well; this also keeps
    // st_size minus offset from wrapping below.
    if (fstat(fileno(file.file), &st) != 0 || st.st_size < off_t(offset) ||
        fseeko(file.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        std::snprintf(err.message, sizeof err.message, "Cannot seek to %u", offset);
        Report(rep, err, true);
        return false;
    }
    // Declared after file and err, so it is destroyed before them, while the error manager that
    // cinfo points to still exists.
    DecompressGuard guard{&cinfo};
    // Counts the bytes from the offset to the end of the file. In a file that holds more than this
    // stream it is an upper limit, so the length check may let a damaged size through but does not
    // refuse a good one for this reason.
    if (!StartDecode(&cinfo, &err, file.file, &target.format, uint64_t(st.st_size) - offset)) {
        Report(rep, err, true);
        return false;
    }
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    // A positive value in either field turns the check on, and then both sizes must match. It runs
    // before any rows are allocated and fails without a message box; missized tells the caller
    // why.
    if ((rep.expectWidth > 0 || rep.expectHeight > 0) && (w != rep.expectWidth || h != rep.expectHeight)) {
        rep.failed = true;
        rep.missized = true;
        return false;
    }
    size_t stride = 0;
    // Called here, outside the functions that hold a recovery point, because the callback creates
    // C++ objects that an error jump must not skip.
    uint8_t* rows = target.allocate(w, h, &stride);
    if (!rows) {
        rep.failed = true;
        if (!rep.quiet)
            TheUiServices().MessageBox(CP932("JPEG :\nメモリーが不足しています"), "", MB_OK | MB_ICONSTOP);
        return false;
    }

    std::unique_ptr<ProgressWindow> progress;
    // Only a stream at the start of its file gets a progress window; one further inside is decoded
    // without it.
    if (offset == 0) {
        progress = TheUiServices().OpenProgress("");
        if (progress) {
            progress->SetText(CP932("JPEGﾌｧｲﾙを展開中..."));
            progress->SetRange(0, h);
        }
    }
    const bool ok = ReadScanlines(&cinfo, &err, rows, stride, target.bottomUp, target.format, progress.get(),
                                  &target.rowsRead);
    // Closes the progress window before Report can open a message box.
    progress.reset();
    // Also called after a successful decode, since warnings may have been collected on the way.
    Report(rep, err, !ok);
    return ok;
}

// Packed red-green-blue rows (dib false) or bottom-up blue-green-red rows padded to 4 bytes.
PixelBuffer DecodeRows(const std::string& fileName, uint32_t offset, int* width, int* height, int* stride,
                       JpegReport* report, bool dib)
{
    // Stands in for a width or height the caller did not ask for. Both may refer to it, as the
    // values stored there are not used.
    int ignored = 0;
    int& outWidth = width ? *width : ignored;
    int& outHeight = height ? *height : ignored;
    outWidth = 0;
    outHeight = 0;
    PixelBuffer pixels;
    // The buffer stays owned by pixels while Decode writes through the raw pointer. For a width of
    // 5 the DIB stride is (120 + 31) / 32 * 4 = 16 bytes, against 15 for packed rows.
    RowTarget target{dib ? RowFormat::kBgr : RowFormat::kRgb, dib, [&](int w, int h, size_t* rowBytes) {
                         *rowBytes = dib ? (size_t(w) * 24 + 31) / 32 * 4 : size_t(w) * 3;
                         pixels = AllocPixels(PixelBytes(int64_t(*rowBytes), h));
                         if (!pixels)
                             return static_cast<uint8_t*>(nullptr);
                         outWidth = w;
                         outHeight = h;
                         if (stride)
                             *stride = static_cast<int>(*rowBytes);
                         return pixels.get();
                     }};
    // The callback may have set the size before the rows failed, so it is cleared again; a partly
    // filled buffer is freed on return.
    if (!Decode(fileName, offset, report, target)) {
        outWidth = 0;
        outHeight = 0;
        return nullptr;
    }
    return pixels;
}

}  // namespace

PixelBuffer JpegToRgb(const std::string& fileName, uint32_t offset, int* width, int* height, JpegReport* report)
{
    return DecodeRows(fileName, offset, width, height, nullptr, report, false);
}

PixelBuffer JpegToDib(const std::string& fileName, uint32_t offset, int* width, int* height, int* stride,
                      JpegReport* report)
{
    return DecodeRows(fileName, offset, width, height, stride, report, true);
}

QImage JpegToImage(const std::string& fileName, uint32_t offset, JpegReport* report, QImage buffer)
{
    QImage image;
    RowTarget target{RowFormat::kBgrx, false, [&](int w, int h, size_t* stride) {
                         if (!PixelBytes(w, h, 4))
                             return static_cast<uint8_t*>(nullptr);
                         // Storage of exactly the right size and format is reused, which saves an
                         // allocation for each picture when a caller passes its old image back.
                         if (buffer.width() == w && buffer.height() == h && buffer.format() == QImage::Format_RGB32)
                             image = std::move(buffer);
                         else
                             image = QImage(w, h, QImage::Format_RGB32);
                         if (image.isNull())
                             return static_cast<uint8_t*>(nullptr);
                         *stride = size_t(image.bytesPerLine());
                         // bits() detaches the image: if another QImage shares the storage, the
                         // rows go into a private copy and the other image keeps its pixels.
                         return image.bits();
                     }};
    if (!Decode(fileName, offset, report, target))
        return QImage();
    // Rows that data ending early leave are black, as in the other forms.
    for (int y = target.rowsRead; y < image.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), 0xFF000000u);
    return image;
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
    // A null format ends StartDecode after the header, so the stream length of 0 is not used.
    if (!StartDecode(&cinfo, &err, file.file, nullptr, 0)) {
        Report(report, err, true);
        return false;
    }
    Report(report, err, false);
    // The output size is not computed until decompression starts, so the size is taken from the
    // header fields.
    if (width)
        *width = static_cast<int>(cinfo.image_width);
    if (height)
        *height = static_cast<int>(cinfo.image_height);
    return true;
}

// Encodes the picture, or the part of it inside rect, at the given offset of the file and returns
// the number of bytes written, or 0 on failure. The rows are packed red, green, blue without
// padding.
uint32_t RgbToJpeg(const std::string& fileName, const uint8_t* rows, int width, int height, bool color, int quality,
                   const CRect* rect, uint32_t offset)
{
    if (!rows || width <= 0 || height <= 0 || !PixelBytes(width, height, 3))
        return 0;
    const CRect r = rect ? *rect : CRect{0, 0, width, height};
    // Right and bottom are exclusive, so they may equal the width and height. An empty rectangle
    // passes this test, but the library refuses a picture without pixels and the result is 0.
    if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.right < r.left || r.bottom < r.top)
        return 0;

    // The whole picture is converted even if only a rectangle is encoded, so the position of the
    // first pixel is computed the same way for both forms.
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
    // Done before the file is opened, so a failure here leaves an existing file as it was.
    if (!CreateCompressor(&cinfo, &err)) {
        Report(report, err, true);
        return 0;
    }
    // "wb" empties the file, while "r+b" keeps the bytes already there, so a stream can be placed
    // behind them.
    FileCloser file{std::fopen(fileName.c_str(), offset == 0 ? "wb" : "r+b")};
    // Only a missing file is created. After another failure, opening with "wb" could wipe a file
    // that exists. errno is read before any other call can change it.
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
    // With a width of 100, left 10 and top 2, the first pixel lies at 2 * 300 + 10 * 3 = 630 in
    // colour and at 2 * 100 + 10 = 210 in grey.
    const uint8_t* first = base + size_t(r.top) * rowBytes + size_t(r.left) * pixelBytes;
    const bool ok = EncodeRows(&cinfo, &err, file.file, first, rowBytes, r.right - r.left, r.bottom - r.top, color,
                               quality);
    Report(report, err, !ok);
    // Flushing brings out write errors, such as a full disk, that buffering has hidden so far.
    if (!ok || std::fflush(file.file) != 0)
        return 0;
    const off_t end = ftello(file.file);
    FILE* closing = file.file;
    // Cleared first so that FileCloser does not close the file a second time.
    file.file = nullptr;
    // fclose can still report a failed write, so its result counts too. A stream from offset 1000
    // to position 5000 returns 4000; a length that does not fit in 32 bits returns 0.
    if (std::fclose(closing) != 0 || end < off_t(offset) || end - off_t(offset) > off_t(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(end - off_t(offset));
}

// Copies rows that lie stride bytes apart into packed ones, dropping the padding: with a width of
// 5 and a stride of 16, 15 bytes of each row are kept. The order of the rows does not change.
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
    // Rounds up to a multiple of 4: a width of 4 needs 12 bytes and no padding, a width of 5 needs
    // 15 and gets 16.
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
    // The indexes meet in the middle: of 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays. With 0 or 1 rows nothing moves.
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
    // Pixels are counted straight through, so the rows must be packed; padding at the row ends
    // would shift the colours of the rows after it. Running the function twice restores the
    // original.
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
        // GreyOf has read the three old values before the first of them is overwritten. Red is
        // expected first, as in RgbToJpeg.
        p[0] = p[1] = p[2] = GreyOf(p[0], p[1], p[2]);
    }
    return true;
}

bool PutRgbScanline(const uint8_t* row, int width, uint8_t* packed, int rowNumber)
{
    if (!row || !packed || width <= 0 || rowNumber < 0)
        return false;
    // The caller has to provide a buffer of at least rowNumber + 1 rows; its height is not known
    // here. Row 2 of a picture 100 wide starts at byte 600.
    std::memcpy(packed + size_t(rowNumber) * size_t(width) * 3, row, size_t(width) * 3);
    return true;
}

bool PutGrayScanline(const uint8_t* row, int width, uint8_t* packed, int rowNumber)
{
    if (!row || !packed || width <= 0 || rowNumber < 0)
        return false;
    uint8_t* out = packed + size_t(rowNumber) * size_t(width) * 3;
    // Each grey byte is repeated as red, green and blue, so the source row has width bytes and the
    // target row three times as many.
    for (int x = 0; x < width; ++x)
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
    return true;
}
