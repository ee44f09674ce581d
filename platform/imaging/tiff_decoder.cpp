// TIFF through libtiff, the first picture of the file. The common layouts (grey, palette, RGB
// with or without alpha, 1 to 16 bits per sample, strips or tiles, either planar
// configuration, any of libtiff's compressions) are read as samples and converted here, so
// that alpha stays straight; the rest (CMYK, YCbCr without JPEG, CIE L*a*b*, ...) go through
// libtiff's RGBA reader. libtiff's errors and warnings go to this decode's message, never to
// stderr.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail {

namespace {

// The most libtiff may allocate at once (directory arrays, its strip buffers), and the most
// held here for a row or a band of rows decoded from strips or tiles that hold several rows.
#ifdef ORVO_IMAGING_FUZZING
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t{256} << 20;
constexpr std::uint64_t kMaxBandBytes = std::uint64_t{128} << 20;
#else
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t{1} << 30;
constexpr std::uint64_t kMaxBandBytes = std::uint64_t{512} << 20;
#endif
// More samples per pixel than any picture needs: colour, alpha and a few extra ones.
constexpr unsigned kMaxSamples = 16;

// ---- The file in memory, and what libtiff says about it.

struct TiffSource {
    Bytes bytes;
    toff_t pos = 0;
};

tmsize_t ReadBytes(thandle_t h, void* out, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    if (n <= 0 || s->pos >= s->bytes.size()) return 0;
    const auto take = static_cast<std::size_t>(
        std::min<toff_t>(static_cast<toff_t>(n), s->bytes.size() - s->pos));
    std::memcpy(out, s->bytes.data() + s->pos, take);
    s->pos += take;
    return static_cast<tmsize_t>(take);
}
tmsize_t WriteBytes(thandle_t, void*, tmsize_t) { return 0; }
toff_t Seek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = s->pos;
    if (whence == SEEK_END) base = s->bytes.size();
    if (offset > ~toff_t{0} - base) return ~toff_t{0};
    s->pos = base + offset;
    return s->pos;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<TiffSource*>(h)->bytes.size(); }
// libtiff reads strips straight from the bytes rather than copying them.
int Map(thandle_t h, void** base, toff_t* size) {
    auto* s = static_cast<TiffSource*>(h);
    *base = const_cast<std::uint8_t*>(s->bytes.data());
    *size = s->bytes.size();
    return 1;
}
void Unmap(thandle_t, void*, toff_t) {}

struct TiffMessages {
    std::string error;   // libtiff's first error
    std::string damage;  // a JPEG codec's warning while pixels are decoded
    bool decoding = false;
};

std::string Format(const char* fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    return text;
}

int OnError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessages*>(user);
    if (m->error.empty()) m->error = Format(fmt, ap);
    return 1;  // handled: libtiff's global handler (stderr) is not called
}

int OnWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessages*>(user);
    // libjpeg only warns about damaged data and goes on with a grey or smeared picture; that
    // fails here as it does for JPEG files. Other warnings (unknown tags ...) do not matter.
    if (m->decoding && m->damage.empty() && module != nullptr &&
        std::strcmp(module, "JPEGLib") == 0)
        m->damage = Format(fmt, ap);
    return 1;
}

// An open TIFF over the bytes; closed with the object.
class TiffFile {
public:
    TiffFile(Bytes bytes, TiffMessages& messages) : source_{bytes} {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr) return;
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAlloc);
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages);
        tif_ = TIFFClientOpenExt("TIFF", "r", &source_, ReadBytes, WriteBytes, Seek, Close, Size,
                                 Map, Unmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffFile() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    TIFF* get() const { return tif_; }

private:
    TiffSource source_;
    TIFF* tif_ = nullptr;
};

std::string Failure(const TiffMessages& m, const char* otherwise) {
    if (!m.damage.empty()) return "corrupt TIFF data: " + m.damage;
    if (!m.error.empty()) return "corrupt TIFF data: " + m.error;
    return otherwise;
}

// ---- How the samples of the first picture are laid out.

enum class Colour { Grey, InvertedGrey, Palette, Rgb };

struct Layout {
    std::uint32_t width = 0, height = 0;
    bool direct = false;  // read here; otherwise through libtiff's RGBA reader
    Colour colour = Colour::Grey;
    unsigned bits = 8;     // per sample
    unsigned samples = 1;  // per pixel, alpha and extra samples included
    int alpha = -1;        // the alpha sample, or -1
    bool premultiplied = false;
    bool planar = false;  // one plane per sample
    bool tiled = false;
    std::uint32_t tileWidth = 0, tileLength = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t palette[256] = {};
};

std::uint32_t ColourMapEntry(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                             std::size_t i, bool eightBit) {
    const auto to8 = [&](std::uint16_t v) {
        return eightBit ? std::uint32_t{v} : (std::uint32_t{v} * 255 + 32767) / 65535;
    };
    return 0xFF000000u | (to8(r[i]) << 16) | (to8(g[i]) << 8) | to8(b[i]);
}

bool ReadLayout(TIFF* tif, Layout& l, std::string& error) {
    std::uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG,
                  format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height)) {
        error = "corrupt TIFF data: the picture has no size";
        return false;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 0;
    std::uint16_t extraCount = 0;
    const std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);

    if (samples < 1 || samples > kMaxSamples) {
        error = "unsupported TIFF picture: " + std::to_string(samples) + " samples per pixel";
        return false;
    }
    l.bits = bits;
    l.samples = samples;
    l.planar = planar == PLANARCONFIG_SEPARATE && samples > 1;
    l.tiled = TIFFIsTiled(tif) != 0;
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.tileLength);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
        l.rowsPerStrip =
            std::clamp<std::uint32_t>(l.rowsPerStrip, 1, std::max<std::uint32_t>(l.height, 1));
    }

    unsigned colourSamples = 1;
    bool known = hasPhotometric;
    switch (photometric) {
        case PHOTOMETRIC_MINISBLACK:
            l.colour = Colour::Grey;
            break;
        case PHOTOMETRIC_MINISWHITE:
            l.colour = Colour::InvertedGrey;
            break;
        case PHOTOMETRIC_PALETTE:
            l.colour = Colour::Palette;
            break;
        case PHOTOMETRIC_RGB:
            l.colour = Colour::Rgb;
            colourSamples = 3;
            break;
        case PHOTOMETRIC_YCBCR:
            // libjpeg turns the JPEG codec's YCbCr into RGB itself.
            known = compression == COMPRESSION_JPEG && bits == 8;
            if (known) {
                TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
                l.colour = Colour::Rgb;
                colourSamples = 3;
            }
            break;
        default:
            known = false;
            break;
    }
    const bool wholeBytes = bits == 8 || bits == 16;
    const bool packed =
        (bits == 1 || bits == 2 || bits == 4) && samples == 1 && l.colour != Colour::Rgb;
    known = known && (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID) &&
            samples >= colourSamples && (wholeBytes || packed) &&
            !(l.colour == Colour::Palette && bits == 16) && compression != COMPRESSION_OJPEG;
    if (known && samples > colourSamples && extraCount > 0 &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        l.alpha = static_cast<int>(colourSamples);
        l.premultiplied = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (known && l.colour == Colour::Palette) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
            error = "corrupt TIFF data: a palette picture without its colour map";
            return false;
        }
        // Some writers store 8-bit values in the 16-bit map.
        const std::size_t entries = std::size_t{1} << bits;
        bool eightBit = true;
        for (std::size_t i = 0; i < entries; ++i)
            eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
        for (std::size_t i = 0; i < entries; ++i)
            l.palette[i] = ColourMapEntry(r, g, b, i, eightBit);
    }
    l.direct = known;
    if (!known) {
        char why[1024] = {};
        if (!TIFFRGBAImageOK(tif, why)) {
            error = std::string("unsupported TIFF picture: ") + why;
            return false;
        }
    }
    return true;
}

// ---- Samples to pixels.

std::uint32_t To8(std::uint32_t v16) { return (v16 * 255 + 32895) >> 16; }

std::uint32_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
    return a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
}

// One row of samples in the file's packing (planes interleaved already) to pixels.
void ConvertRow(const Layout& l, const std::uint8_t* src, std::uint32_t* dst) {
    const std::uint32_t width = l.width;
    if (l.bits < 8) {
        const unsigned perByte = 8 / l.bits;
        const unsigned mask = (1u << l.bits) - 1;
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned v = (src[x / perByte] >> (8 - l.bits * (x % perByte + 1))) & mask;
            if (l.colour == Colour::Palette) {
                dst[x] = l.palette[v];
            } else {
                std::uint32_t g = v * 255 / mask;
                if (l.colour == Colour::InvertedGrey) g = 255 - g;
                dst[x] = 0xFF000000u | g * 0x010101u;
            }
        }
        return;
    }
    const auto sample = [&](std::uint32_t x, unsigned s) -> std::uint32_t {
        const std::size_t i = static_cast<std::size_t>(x) * l.samples + s;
        if (l.bits == 8) return src[i];
        std::uint16_t v;
        std::memcpy(&v, src + 2 * i, 2);
        return To8(v);
    };
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t r, g, b;
        if (l.colour == Colour::Rgb) {
            r = sample(x, 0), g = sample(x, 1), b = sample(x, 2);
        } else if (l.colour == Colour::Palette) {
            const std::uint32_t p = l.palette[src[static_cast<std::size_t>(x) * l.samples]];
            r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        } else {
            r = g = b = l.colour == Colour::InvertedGrey ? 255 - sample(x, 0) : sample(x, 0);
        }
        std::uint32_t a = 255;
        if (l.alpha >= 0) {
            a = sample(x, static_cast<unsigned>(l.alpha));
            if (l.premultiplied)
                r = Unpremultiply(r, a), g = Unpremultiply(g, a), b = Unpremultiply(b, a);
        }
        dst[x] = a << 24 | r << 16 | g << 8 | b;
    }
}

// ---- Reading the samples: scanline by scanline, or in bands of rows from strips or tiles.

class SampleReader {
public:
    SampleReader(TIFF* tif, const Layout& l, TiffMessages& m) : tif_(tif), l_(l), m_(m) {}

    bool Run(RowSink& rows, RowReport& report, std::string& error) {
        try {
            if (!l_.tiled && !l_.planar) return ByScanline(rows, report, error);
            return ByBand(rows, report, error);
        } catch (const std::bad_alloc&) {
            error = "not enough memory for the TIFF picture's strips";
            return false;
        }
    }

private:
    std::size_t SampleBytes() const { return l_.bits / 8; }
    std::size_t RowBytes() const {
        return l_.bits < 8 ? (std::size_t{l_.width} * l_.bits + 7) / 8
                           : std::size_t{l_.width} * l_.samples * SampleBytes();
    }

    bool Fail(std::string& error, const char* otherwise) {
        error = Failure(m_, otherwise);
        return false;
    }

    // Contiguous strips: libtiff decodes one row at a time, whatever the strips hold.
    bool ByScanline(RowSink& rows, RowReport& report, std::string& error) {
        const tmsize_t size = TIFFScanlineSize(tif_);
        if (size <= 0 || static_cast<std::size_t>(size) < RowBytes())
            return Fail(error, "corrupt TIFF data: bad row size");
        if (static_cast<std::uint64_t>(size) > kMaxBandBytes) {
            error = "unsupported TIFF layout: rows of more than " +
                    std::to_string(kMaxBandBytes >> 20) + " MB";
            return false;
        }
        std::vector<std::uint8_t> line(static_cast<std::size_t>(size));
        for (std::uint32_t y = 0; y < l_.height; ++y) {
            if (TIFFReadScanline(tif_, line.data(), y, 0) < 0 || !m_.damage.empty())
                return Fail(error, "truncated TIFF data");
            ConvertRow(l_, line.data(), rows.Row(static_cast<std::int32_t>(y)));
            report.Rows(y + 1);
        }
        return true;
    }

    // Tiles, or one plane per sample: a band of rows is put together, then converted.
    bool ByBand(RowSink& rows, RowReport& report, std::string& error) {
        const std::uint32_t bandRows = l_.tiled ? l_.tileLength : l_.rowsPerStrip;
        const std::uint32_t tileWidth = l_.tiled ? l_.tileWidth : l_.width;
        if (bandRows == 0 || tileWidth == 0) return Fail(error, "corrupt TIFF data: bad tile size");
        const std::size_t rowBytes = RowBytes();
        const std::uint64_t bandBytes = std::uint64_t{bandRows} * rowBytes;
        const tmsize_t pieceSize = l_.tiled ? TIFFTileSize(tif_) : TIFFStripSize(tif_);
        if (bandBytes > kMaxBandBytes || pieceSize <= 0 ||
            static_cast<std::uint64_t>(pieceSize) > kMaxBandBytes) {
            error = "unsupported TIFF layout: strips or tiles of more than " +
                    std::to_string(kMaxBandBytes >> 20) + " MB";
            return false;
        }
        std::vector<std::uint8_t> band(static_cast<std::size_t>(bandBytes));
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(pieceSize));
        if (l_.bits < 8 && tileWidth * l_.bits % 8 != 0) {
            error = "unsupported TIFF layout: tiles that do not start on a whole byte";
            return false;
        }
        const unsigned planes = l_.planar ? l_.samples : 1;
        // The bytes of `columns` pixels of a piece: one plane's samples, or all of them.
        const auto spanBytes = [&](std::size_t columns) {
            if (l_.planar) return columns * SampleBytes();
            return l_.bits < 8 ? (columns * l_.bits + 7) / 8 : columns * l_.samples * SampleBytes();
        };
        const std::size_t pieceRowBytes = spanBytes(tileWidth);
        for (std::uint32_t top = 0; top < l_.height; top += bandRows) {
            const std::uint32_t rowsHere = std::min(bandRows, l_.height - top);
            for (std::uint32_t left = 0; left < l_.width; left += tileWidth) {
                const std::uint32_t columns = std::min(tileWidth, l_.width - left);
                for (unsigned plane = 0; plane < planes; ++plane) {
                    const auto s = static_cast<std::uint16_t>(plane);
                    const tmsize_t got =
                        l_.tiled ? TIFFReadTile(tif_, piece.data(), left, top, 0, s)
                                 : TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, top, s),
                                                        piece.data(), pieceSize);
                    if (got < 0 || !m_.damage.empty()) return Fail(error, "truncated TIFF data");
                    const std::size_t need = (rowsHere - 1) * pieceRowBytes + spanBytes(columns);
                    if (static_cast<std::size_t>(got) < need)
                        return Fail(error, "truncated TIFF data");
                    Place(piece.data(), pieceRowBytes, band.data(), rowBytes, left, columns,
                          rowsHere, plane);
                }
            }
            for (std::uint32_t r = 0; r < rowsHere; ++r) {
                ConvertRow(l_, band.data() + r * rowBytes,
                           rows.Row(static_cast<std::int32_t>(top + r)));
                report.Rows(top + r + 1);
            }
        }
        return true;
    }

    // Copies a piece's rows into the band: whole pixels, or one plane's samples interleaved.
    void Place(const std::uint8_t* piece, std::size_t pieceRowBytes, std::uint8_t* band,
               std::size_t rowBytes, std::uint32_t left, std::uint32_t columns,
               std::uint32_t rowsHere, unsigned plane) const {
        const std::size_t sampleBytes = SampleBytes();
        const std::size_t pixelBytes = l_.samples * sampleBytes;
        for (std::uint32_t r = 0; r < rowsHere; ++r) {
            const std::uint8_t* from = piece + r * pieceRowBytes;
            std::uint8_t* to = band + r * rowBytes;
            if (!l_.planar) {
                if (l_.bits < 8) {
                    // Tiles of packed samples start on whole bytes (tile widths are multiples of
                    // 16).
                    std::memcpy(to + std::size_t{left} * l_.bits / 8, from,
                                (std::size_t{columns} * l_.bits + 7) / 8);
                } else {
                    std::memcpy(to + left * pixelBytes, from, columns * pixelBytes);
                }
                continue;
            }
            for (std::uint32_t x = 0; x < columns; ++x)
                std::memcpy(to + (left + x) * pixelBytes + plane * sampleBytes,
                            from + x * sampleBytes, sampleBytes);
        }
    }

    TIFF* tif_;
    const Layout& l_;
    TiffMessages& m_;
};

// ---- Everything else, through libtiff's RGBA reader (premultiplied ABGR, undone here).

bool ReadRgba(TIFF* tif, const Layout& l, TiffMessages& m, RowSink& rows, RowReport& report,
              std::string& error) {
    char why[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tif, 1, why)) {
        error = std::string("unsupported TIFF picture: ") + why;
        return false;
    }
    // Rows top to bottom as stored, as for the pictures read above.
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.orientation = ORIENTATION_TOPLEFT;
    const bool alpha = image.alpha != 0;
    std::uint32_t band = l.tiled ? l.tileLength : l.rowsPerStrip;
    band = std::clamp<std::uint32_t>(band, 1,
                                     static_cast<std::uint32_t>(std::max<std::uint64_t>(
                                         1, kMaxBandBytes / (std::uint64_t{l.width} * 4))));
    bool ok = true;
    try {
        std::vector<std::uint32_t> raster(std::size_t{band} * l.width);
        for (std::uint32_t top = 0; top < l.height && ok; top += band) {
            const std::uint32_t rowsHere = std::min(band, l.height - top);
            image.row_offset = static_cast<int>(top);
            image.col_offset = 0;
            ok =
                TIFFRGBAImageGet(&image, raster.data(), l.width, rowsHere) != 0 && m.damage.empty();
            for (std::uint32_t r = 0; r < rowsHere && ok; ++r) {
                const std::uint32_t* from = raster.data() + std::size_t{r} * l.width;
                std::uint32_t* to = rows.Row(static_cast<std::int32_t>(top + r));
                for (std::uint32_t x = 0; x < l.width; ++x) {
                    const std::uint32_t p = from[x];  // A, B, G, R from the top
                    std::uint32_t r8 = p & 0xFF, g8 = p >> 8 & 0xFF, b8 = p >> 16 & 0xFF;
                    const std::uint32_t a8 = alpha ? p >> 24 : 0xFF;
                    if (alpha)
                        r8 = Unpremultiply(r8, a8), g8 = Unpremultiply(g8, a8),
                        b8 = Unpremultiply(b8, a8);
                    to[x] = a8 << 24 | r8 << 16 | g8 << 8 | b8;
                }
                report.Rows(top + r + 1);
            }
        }
    } catch (const std::bad_alloc&) {
        TIFFRGBAImageEnd(&image);
        error = "not enough memory for the TIFF picture's strips";
        return false;
    }
    TIFFRGBAImageEnd(&image);
    if (!ok) error = Failure(m, "truncated TIFF data");
    return ok;
}

class TiffDecoder final : public Decoder {
public:
    TiffDecoder(const Info& info, Bytes bytes) : Decoder(info), bytes_(bytes) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        TiffMessages messages;
        TiffFile file(bytes_, messages);
        Layout layout;
        if (file.get() == nullptr) {
            error = Failure(messages, "corrupt TIFF data");
            return false;
        }
        if (!ReadLayout(file.get(), layout, error)) return false;
        messages.decoding = true;
        RowReport report(info_.height);
        const bool ok = layout.direct
                            ? SampleReader(file.get(), layout, messages).Run(rows, report, error)
                            : ReadRgba(file.get(), layout, messages, rows, report, error);
        if (!ok) return false;
        report.Finish();
        return true;
    }

private:
    Bytes bytes_;
};

}  // namespace

std::unique_ptr<Decoder> OpenTiff(Bytes bytes, std::string& error) {
    TiffMessages messages;
    TiffFile file(bytes, messages);
    if (file.get() == nullptr) {
        error = Failure(messages, "corrupt TIFF data");
        return nullptr;
    }
    Layout layout;
    if (!ReadLayout(file.get(), layout, error)) return nullptr;
    if (!CheckSize(layout.width, layout.height, error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(layout.width);
    info.height = static_cast<std::int32_t>(layout.height);
    info.format = Format::Tiff;
    std::uint16_t extraCount = 0;
    const std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(file.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    info.hasAlpha = layout.alpha >= 0 || (!layout.direct && extraCount > 0);
    return std::make_unique<TiffDecoder>(info, bytes);
}

}  // namespace imaging::detail
