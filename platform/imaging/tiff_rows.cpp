// The rows of a TIFF picture: samples read here scanline by scanline or in bands from strips
// and tiles and converted to pixels, or libtiff's RGBA reader for the layouts it alone knows.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/tiff.h"

namespace imaging::detail::tiff {

namespace {

// Turns the stored samples of a picture into straight-alpha ARGB rows in the sink, reporting
// progress row by row. ReadSamples serves the direct layouts: contiguous strips go one scanline at
// a time, while tiles and separate planes are first gathered into a band of interleaved rows, and
// both end in ConvertRow. ReadRgba serves the rest, taking bands of finished pixels from libtiff
// and undoing their premultiplication and channel order. Both paths check the shared messages
// after each libtiff read, because a damaged JPEG stream shows up there as a warning while the
// read itself succeeds.
std::uint32_t To8(std::uint32_t v16) { return (v16 * 255 + 32895) >> 16; }

std::uint32_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
    // Rounds to the nearest value: c 64 with a 128 gives (16320 + 64) / 128 = 128. A damaged file
    // can hold a colour greater than its alpha, hence the limit of 255. Fully transparent pixels
    // become black.
    return a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
}

// One row of samples in the file's packing (planes interleaved already) to pixels.
void ConvertRow(const Layout& l, const std::uint8_t* src, std::uint32_t* dst) {
    const std::uint32_t width = l.width;
    if (l.bits < 8) {
        const unsigned perByte = 8 / l.bits;
        const unsigned mask = (1u << l.bits) - 1;
        for (std::uint32_t x = 0; x < width; ++x) {
            // The first pixel sits in the highest bits. With 2 bits per sample, x = 5 is in byte 1
            // and is shifted down by 8 - 2 * 2 = 4.
            const unsigned v = (src[x / perByte] >> (8 - l.bits * (x % perByte + 1))) & mask;
            if (l.colour == Colour::Palette) {
                dst[x] = l.palette[v];
            } else {
                // The mask is 1, 3 or 15, each a divisor of 255, so the scaling is exact: the
                // 2-bit value 2 gives 170. ReadLayout allows packed samples only with one sample
                // per pixel, so there is no alpha to look for.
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
        // libtiff has already put 16-bit samples in the machine's byte order. They are copied out
        // because src is a plain byte pointer with no promise of alignment.
        std::memcpy(&v, src + 2 * i, 2);
        // Rounds without a division: 65535 gives 255, 32768 gives 128 and 32767 gives 127.
        return To8(v);
    };
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t r, g, b;
        if (l.colour == Colour::Rgb) {
            r = sample(x, 0), g = sample(x, 1), b = sample(x, 2);
        } else if (l.colour == Colour::Palette) {
            // Only 8-bit indices get here, so they stay inside the 256 entries. The entry is split
            // into channels because an alpha sample may still follow the index.
            const std::uint32_t p = l.palette[src[static_cast<std::size_t>(x) * l.samples]];
            r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        } else {
            r = g = b = l.colour == Colour::InvertedGrey ? 255 - sample(x, 0) : sample(x, 0);
        }
        std::uint32_t a = 255;
        if (l.alpha >= 0) {
            a = sample(x, static_cast<unsigned>(l.alpha));
            // Done after the samples have been narrowed to 8 bits, so colour and alpha are on the
            // same 0 to 255 scale.
            if (l.premultiplied)
                r = Unpremultiply(r, a), g = Unpremultiply(g, a), b = Unpremultiply(b, a);
        }
        dst[x] = a << 24 | r << 16 | g << 8 | b;
    }
}

// Reading the samples: scanline by scanline, or in bands of rows from strips or tiles.

class SampleReader {
public:
    SampleReader(TIFF* tif, const Layout& l, TiffMessages& m) : tif_(tif), l_(l), m_(m) {}

    bool Run(RowSink& rows, RowReport& report, std::string& error) {
        try {
            // TIFFReadScanline does not read tiles, and with separate planes it gives one plane's
            // row at a time, so both of those need a band.
            if (!l_.tiled && !l_.planar) return ByScanline(rows, report, error);
            return ByBand(rows, report, error);
        } catch (const std::bad_alloc&) {
            error = "not enough memory for the TIFF picture's strips";
            return false;
        }
    }

private:
    // Zero for packed samples, so it is meaningful only at 8 and 16 bits; the packed cases compute
    // their sizes from the bit count.
    std::size_t SampleBytes() const { return l_.bits / 8; }
    // The length of an interleaved row as ConvertRow reads it, whatever the planes in the file.
    // Packed rows round up to a whole byte: 9 pixels of 1 bit take 2 bytes.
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
        // libtiff may give more bytes than the conversion needs, but with fewer ConvertRow would
        // read past the end of the line buffer.
        if (size <= 0 || static_cast<std::size_t>(size) < RowBytes())
            return Fail(error, "corrupt TIFF data: bad row size");
        if (static_cast<std::uint64_t>(size) > kMaxBandBytes) {
            error = "unsupported TIFF layout: rows of more than " +
                    std::to_string(kMaxBandBytes >> 20) + " MB";
            return false;
        }
        std::vector<std::uint8_t> line(static_cast<std::size_t>(size));
        for (std::uint32_t y = 0; y < l_.height; ++y) {
            // Rows are asked for in order because compressed strips decode forwards; going back
            // would start the strip again.
            if (TIFFReadScanline(tif_, line.data(), y, 0) < 0 || !m_.damage.empty())
                return Fail(error, "truncated TIFF data");
            ConvertRow(l_, line.data(), rows.Row(static_cast<std::int32_t>(y)));
            report.Rows(y + 1);
        }
        return true;
    }

    // Tiles, or one plane per sample: a band of rows is put together, then converted.
    bool ByBand(RowSink& rows, RowReport& report, std::string& error) {
        // A band is one row of tiles or one strip high, so each tile or strip is decoded once.
        const std::uint32_t bandRows = l_.tiled ? l_.tileLength : l_.rowsPerStrip;
        const std::uint32_t tileWidth = l_.tiled ? l_.tileWidth : l_.width;
        if (bandRows == 0 || tileWidth == 0) return Fail(error, "corrupt TIFF data: bad tile size");
        const std::size_t rowBytes = RowBytes();
        const std::uint64_t bandBytes = std::uint64_t{bandRows} * rowBytes;
        const tmsize_t pieceSize = l_.tiled ? TIFFTileSize(tif_) : TIFFStripSize(tif_);
        // Tested before either buffer is allocated, since both sizes come from the file. The band
        // and the piece are limited separately, so together they can reach twice the limit.
        if (bandBytes > kMaxBandBytes || pieceSize <= 0 ||
            static_cast<std::uint64_t>(pieceSize) > kMaxBandBytes) {
            error = "unsupported TIFF layout: strips or tiles of more than " +
                    std::to_string(kMaxBandBytes >> 20) + " MB";
            return false;
        }
        std::vector<std::uint8_t> band(static_cast<std::size_t>(bandBytes));
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(pieceSize));
        // Place copies whole bytes, so each tile has to begin on one. A tile width of 20 at 1 bit
        // ends in the middle of a byte and is refused; 16 is accepted.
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
        // Rows inside a tile keep the full tile width even where the tile hangs over the picture's
        // right edge.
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
                    // Only the bytes that will be copied have to be there: full rows, then the
                    // used part of the last one. For 256-pixel wide 8-bit RGB tiles in a picture
                    // 300 wide, the second tile has 44 columns; with 100 rows that is 99 * 768 +
                    // 132 = 76164 bytes.
                    const std::size_t need = (rowsHere - 1) * pieceRowBytes + spanBytes(columns);
                    if (static_cast<std::size_t>(got) < need)
                        return Fail(error, "truncated TIFF data");
                    Place(piece.data(), pieceRowBytes, band.data(), rowBytes, left, columns,
                          rowsHere, plane);
                }
            }
            // Conversion waits until all tiles and planes of the band are in place, as one pixel
            // may draw on several planes. The band is not cleared between rounds because the
            // columns and planes together overwrite each pixel that is read.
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
            // Puts one plane's samples at their places within the pixels, leaving gaps that the
            // other planes fill. For 8-bit RGB, plane 2 of pixel 5 goes to byte 5 * 3 + 2 = 17.
            for (std::uint32_t x = 0; x < columns; ++x)
                std::memcpy(to + (left + x) * pixelBytes + plane * sampleBytes,
                            from + x * sampleBytes, sampleBytes);
        }
    }

    TIFF* tif_;
    const Layout& l_;
    TiffMessages& m_;
};

}  // namespace

// Meant for layouts with `direct` set; ConvertRow has no case for other depths or colours. The
// reader keeps references to the layout and messages and lives only for this call.
bool ReadSamples(TIFF* tif, const Layout& l, TiffMessages& m, RowSink& rows, RowReport& report,
                 std::string& error) {
    return SampleReader(tif, l, m).Run(rows, report, error);
}

// libtiff's RGBA reader gives premultiplied A, B, G, R words; undone here.
bool ReadRgba(TIFF* tif, const Layout& l, TiffMessages& m, RowSink& rows, RowReport& report,
              std::string& error) {
    char why[1024] = {};
    TIFFRGBAImage image{};
    // Once this succeeds the image holds libtiff's working tables, so both the out-of-memory exit
    // and the normal one below call TIFFRGBAImageEnd.
    if (!TIFFRGBAImageBegin(&image, tif, 1, why)) {
        error = std::string("unsupported TIFF picture: ") + why;
        return false;
    }
    // Rows top to bottom as stored, as for the pictures read above.
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.orientation = ORIENTATION_TOPLEFT;
    const bool alpha = image.alpha != 0;
    std::uint32_t band = l.tiled ? l.tileLength : l.rowsPerStrip;
    // Follows the file's strips or tiles unless a raster that high would pass the limit, and is
    // never less than one row. With the 512 MB limit, a picture 4096 wide takes 16384 bytes a row
    // and so at most 32768 rows.
    band = std::clamp<std::uint32_t>(band, 1,
                                     static_cast<std::uint32_t>(std::max<std::uint64_t>(
                                         1, kMaxBandBytes / (std::uint64_t{l.width} * 4))));
    bool ok = true;
    try {
        std::vector<std::uint32_t> raster(std::size_t{band} * l.width);
        for (std::uint32_t top = 0; top < l.height && ok; top += band) {
            const std::uint32_t rowsHere = std::min(band, l.height - top);
            // The raster holds just this band, so libtiff is told which picture row is its first.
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
                    // Red and blue trade places: 0x80000040 has alpha 128 and red 64, which
                    // unpremultiplies to 128 and is stored as 0x80800000.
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
    // Rows already handed to the sink are not taken back, so after a failure its upper part may
    // hold decoded pixels.
    if (!ok) error = Failure(m, "truncated TIFF data");
    return ok;
}

}  // namespace imaging::detail::tiff
