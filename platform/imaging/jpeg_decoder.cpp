// JPEG through libjpeg. Its errors end in a longjmp out of error_exit; the decompressor and
// error state live in a plain struct owned by the calling frame, so no destructor is skipped.
// libjpeg only warns about damaged entropy data and goes on with a grey or smeared picture;
// those warnings are failures here, for Huffman and arithmetic coding alike.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first, and jerror.h needs its version.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail {

namespace {

// Progressive files can hold any number of scans; past this many they are taken as hostile.
constexpr int kMaxScans = 1000;
// Above this libjpeg would want a backing store, which it has not; it then fails cleanly.
constexpr long kMaxMemory = 1536L << 20;

struct JpegRun {
    jpeg_error_mgr errors;  // first, so that cinfo->err leads back to the run
    jpeg_progress_mgr progress;
    jpeg_decompress_struct cinfo;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 32];
    JDIMENSION width, height;  // from the header
    RowReport* report;         // while the pixels are decoded
};

JpegRun* RunOf(j_common_ptr cinfo) { return reinterpret_cast<JpegRun*>(cinfo->err); }

[[noreturn]] void Fail(j_common_ptr cinfo, const char* prefix) {
    JpegRun* run = RunOf(cinfo);
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    // Warnings about damaged data already say so; keep one prefix.
    static constexpr char kTheirs[] = "Corrupt JPEG data: ";
    const char* detail = std::strncmp(text, kTheirs, sizeof kTheirs - 1) == 0 ? text + sizeof kTheirs - 1 : text;
    std::snprintf(run->message, sizeof run->message, "%s%s", prefix, detail);
    std::longjmp(run->jump, 1);
}

void OnError(j_common_ptr cinfo) { Fail(cinfo, "corrupt JPEG data: "); }

void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace output
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF: {  // libjpeg would pad the rest of the picture with grey
            JpegRun* run = RunOf(cinfo);
            std::snprintf(run->message, sizeof run->message, "truncated JPEG data");
            std::longjmp(run->jump, 1);
        }
        case JWRN_HUFF_BAD_CODE:
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
        case JWRN_ARITH_BAD_CODE:
#endif
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_NOT_SEQUENTIAL: Fail(cinfo, "corrupt JPEG data: ");
        case JWRN_EXTRANEOUS_DATA:
            // The arithmetic decoder warns about nothing else when its data is damaged: it
            // stops early and leaves the rest of the scan behind, which shows up here.
            if (reinterpret_cast<j_decompress_ptr>(cinfo)->arith_code)
                Fail(cinfo, "corrupt JPEG data: ");
            break;  // Huffman files: padding some writers leave between markers
        default:
            break;  // unknown JFIF or Adobe versions, bad ICC: harmless
    }
}

bool IsRestartMarker(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    JpegRun* run = RunOf(cinfo);
    if (d->input_scan_number > kMaxScans) {
        std::snprintf(run->message, sizeof run->message, "corrupt JPEG data: more than %d scans", kMaxScans);
        std::longjmp(run->jump, 1);
    }
    // The arithmetic decoder goes on silently with zeros once it runs into a marker. In a
    // single-scan file that happens only in the last row of blocks, unless data is missing.
    if (d->arith_code && !d->progressive_mode && d->unread_marker != 0 &&
        !IsRestartMarker(d->unread_marker) && d->input_iMCU_row + 1 < d->total_iMCU_rows) {
        std::snprintf(run->message, sizeof run->message,
                      "corrupt JPEG data: the arithmetic-coded data ends early");
        std::longjmp(run->jump, 1);
    }
    // libjpeg counts passes: one for a single-scan file, and for a file of several scans one
    // that reads them all and then one that writes the rows.
    const jpeg_progress_mgr& p = *cinfo->progress;
    if (run->report != nullptr && p.pass_limit > 0 && p.total_passes > 0)
        run->report->Share((p.completed_passes + static_cast<double>(p.pass_counter) /
                                                     static_cast<double>(p.pass_limit)) /
                           p.total_passes);
}

// CMYK as libjpeg hands it over (Adobe files store it inverted) to B, G, R, A in place.
void CmykToBgra(std::uint8_t* p, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, p += 4) {
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Inverted values are 255 - ink, so each channel is (255 - ink) * (255 - black) / 255.
        p[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
        p[3] = 0xFF;
    }
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Reads the header, and with rows also the pixels. Returns false with run->message set.
bool RunJpeg(JpegRun* run, Bytes bytes, RowSink* rows, RowReport* report) {
    j_decompress_ptr cinfo = &run->cinfo;
    cinfo->err = jpeg_std_error(&run->errors);
    run->errors.error_exit = OnError;
    run->errors.emit_message = OnMessage;
    if (setjmp(run->jump)) {
        jpeg_destroy_decompress(cinfo);  // safe on a half-made decompressor
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxMemory;
    run->progress.progress_monitor = OnProgress;
    cinfo->progress = &run->progress;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    run->width = cinfo->image_width;
    run->height = cinfo->image_height;
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB: cinfo->out_color_space = JCS_EXT_BGRA; break;
        case JCS_CMYK:
        case JCS_YCCK: cinfo->out_color_space = JCS_CMYK; break;
        default:
            std::snprintf(run->message, sizeof run->message, "unsupported JPEG colour space with %d components",
                          cinfo->num_components);
            jpeg_destroy_decompress(cinfo);
            return false;
    }
    if (rows == nullptr) {
        jpeg_destroy_decompress(cinfo);
        return true;
    }
    run->report = report;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4 || cinfo->output_width != run->width || cinfo->output_height != run->height) {
        std::snprintf(run->message, sizeof run->message, "unexpected JPEG output layout");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    const bool cmyk = IsCmyk(cinfo->jpeg_color_space);
    const bool inverted = cinfo->saw_Adobe_marker != 0;
    while (cinfo->output_scanline < cinfo->output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(
            rows->Row(static_cast<std::int32_t>(cinfo->output_scanline)));
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {  // only a suspending source does that
            std::snprintf(run->message, sizeof run->message, "truncated JPEG data");
            jpeg_destroy_decompress(cinfo);
            return false;
        }
        if (cmyk) CmykToBgra(row, cinfo->output_width, inverted);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

class JpegDecoder final : public Decoder {
public:
    JpegDecoder(const Info& info, Bytes bytes) : Decoder(info), bytes_(bytes) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        JpegRun run{};
        RowReport report(info_.height);
        if (!RunJpeg(&run, bytes_, &rows, &report)) {
            error = run.message;
            return false;
        }
        report.Finish();
        return true;
    }

private:
    Bytes bytes_;
};

}  // namespace

std::unique_ptr<Decoder> OpenJpeg(Bytes bytes, std::string& error) {
    JpegRun run{};
    if (!RunJpeg(&run, bytes, nullptr, nullptr)) {
        error = run.message;
        return nullptr;
    }
    if (!CheckSize(run.width, run.height, error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(run.width);
    info.height = static_cast<std::int32_t>(run.height);
    info.format = Format::Jpeg;
    return std::make_unique<JpegDecoder>(info, bytes);
}

}  // namespace imaging::detail
