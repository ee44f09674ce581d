// Opening a TIFF in memory with its messages kept for the decode, and reading the layout of
// its first picture.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "imaging/tiff.h"

namespace imaging::detail::tiff {

namespace {

// The most libtiff may allocate at once (directory arrays, its strip buffers).
#ifdef ORVO_IMAGING_FUZZING
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t{256} << 20;
#else
// Handed to libtiff when a file is opened, so that a damaged directory claiming a huge array or
// strip makes that one allocation fail instead of using up memory. The value is 1 GiB.
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t{1} << 30;
#endif
// More samples per pixel than any picture needs: colour, alpha and a few extra ones.
constexpr unsigned kMaxSamples = 16;

// Copies what is left from the current position, at most n bytes, and moves the position on. With
// 100 bytes and the position at 90, a request for 32 gives 10 and the next one gives 0, which
// libtiff takes as a short read.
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
    // toff_t is unsigned, so the sum is tested before it is made. An offset that would wrap
    // returns all ones and leaves the position alone. A position past the end is accepted;
    // ReadBytes then gives 0.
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
// Map lent out the caller's own bytes, so there is nothing to release.
void Unmap(thandle_t, void*, toff_t) {}

std::string Format(const char* fmt, va_list ap) {
    char text[512];
    // Longer messages are cut to 511 characters.
    std::vsnprintf(text, sizeof text, fmt, ap);
    return text;
}

int OnError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessages*>(user);
    // The first error is kept because later ones are often only consequences of it.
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

// Packs one palette entry as opaque ARGB. 16-bit values are scaled with rounding: 65535 becomes
// 255 and 32768 becomes 128. With eightBit set the values are taken as they are.
std::uint32_t ColourMapEntry(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                             std::size_t i, bool eightBit) {
    const auto to8 = [&](std::uint16_t v) {
        return eightBit ? std::uint32_t{v} : (std::uint32_t{v} * 255 + 32767) / 65535;
    };
    return 0xFF000000u | (to8(r[i]) << 16) | (to8(g[i]) << 8) | to8(b[i]);
}

}  // namespace

// Leaves tif_ null when the options cannot be allocated or libtiff refuses the data, so callers
// test get() before use; in the second case the reason is in `messages`. libtiff keeps the
// addresses of source_ and `messages`, so this object must stay where it is and `messages` must
// outlive it.
TiffFile::TiffFile(Bytes bytes, TiffMessages& messages) : source_{bytes} {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages);
    tif_ = TIFFClientOpenExt("TIFF", "r", &source_, ReadBytes, WriteBytes, Seek, Close, Size, Map,
                             Unmap, options);
    // libtiff has taken over the handlers and the limit by now, so the options can go whether or
    // not the open succeeded.
    TIFFOpenOptionsFree(options);
}

TiffFile::~TiffFile() {
    if (tif_ != nullptr) TIFFClose(tif_);
}

// Codec damage comes before libtiff's first error, since damage stops a decode even where libtiff
// itself reports success. `otherwise` is returned as it is, so it has to carry its own "corrupt"
// or "truncated" wording.
std::string Failure(const TiffMessages& m, const char* otherwise) {
    if (!m.damage.empty()) return "corrupt TIFF data: " + m.damage;
    if (!m.error.empty()) return "corrupt TIFF data: " + m.error;
    return otherwise;
}

// Expects a freshly made Layout: alpha, premultiplied and the palette are written only when the
// file has them. It also changes the state of `tif` for JPEG data, so it must run on the same
// handle that later decodes the rows.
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
    // This tag has no default in libtiff. When it is absent the 0 left in photometric still
    // selects a case below, but hasPhotometric keeps the picture from being read directly.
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
    // With a single sample the two planar configurations are the same, so such a picture can take
    // the simpler scanline path.
    l.planar = planar == PLANARCONFIG_SEPARATE && samples > 1;
    l.tiled = TIFFIsTiled(tif) != 0;
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.tileLength);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
        // A file without the tag gets libtiff's default of 4294967295, meaning one strip for the
        // whole picture; for 100 rows this becomes 100. Zero becomes 1, so loops that step by this
        // value move on.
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
                // Has to be set before the first strip or tile is decoded. From then on the rows
                // arrive as three RGB samples per pixel and need no case of their own in the
                // conversion.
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
    // What ConvertRow can handle: unsigned samples, either whole bytes or a single packed grey or
    // palette sample. A 16-bit palette is left out because the table holds 256 entries. Anything
    // that fails here may still be readable through the RGBA reader.
    known = known && (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID) &&
            samples >= colourSamples && (wholeBytes || packed) &&
            !(l.colour == Colour::Palette && bits == 16) && compression != COMPRESSION_OJPEG;
    // Only the first extra sample can be alpha, and it follows the colour: index 3 for RGB, 1 for
    // grey. If it is of another kind the picture is read as opaque and its extra samples are
    // skipped.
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
        // A single value of 256 or more makes the whole map count as 16-bit, so that all entries
        // are scaled alike.
        bool eightBit = true;
        for (std::size_t i = 0; i < entries; ++i)
            eightBit = eightBit && r[i] < 256 && g[i] < 256 && b[i] < 256;
        for (std::size_t i = 0; i < entries; ++i)
            l.palette[i] = ColourMapEntry(r, g, b, i, eightBit);
    }
    l.direct = known;
    if (!known) {
        char why[1024] = {};
        // Asked here so that an unreadable layout fails on opening, with libtiff's own reason, and
        // not midway through the rows.
        if (!TIFFRGBAImageOK(tif, why)) {
            error = std::string("unsupported TIFF picture: ") + why;
            return false;
        }
    }
    return true;
}

}  // namespace imaging::detail::tiff
