/*
 * Makes the picture files that the tests decode. TIFF, WebP and GIF files come from libtiff,
 * libwebp and giflib, and a BMP from the DIB helpers. The lying files claim more rows than they
 * hold: the GIF and WebP ones are written honestly and then have their height patched at a fixed
 * offset, while the TIFF one is laid out byte by byte. When a library fails, the writers throw
 * std::runtime_error, so a picture that could not be made is not mistaken for a decoder's refusal.
 */
#include "format_writers.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace imaging::test {

Bytes MakeTiff(const TiffSpec& s) {
    // The process id keeps test programs running side by side apart, and the counter does so for
    // calls within one process.
    static std::atomic<int> counter{0};
    const std::string path = "/tmp/imaging-test-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + ".tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) throw std::runtime_error("libtiff could not create " + path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(s.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(s.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(s.samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(s.bits));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(s.photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(s.compression));
    TIFFSetField(
        tif, TIFFTAG_PLANARCONFIG,
        static_cast<std::uint16_t>(s.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    // libtiff knows the JPEG settings only once the compression is set to JPEG, so this must
    // follow the compression tag.
    if (s.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, s.jpegQuality);
        // YCbCr pictures are handed over as RGB; the JPEG codec converts them.
        if (s.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // A negative value means no extra sample; otherwise exactly one is described, such as the
    // alpha in a four-sample RGB picture.
    if (s.extra >= 0) {
        const std::uint16_t types[] = {static_cast<std::uint16_t>(s.extra)};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    if (!s.colourMap.empty()) {
        // The map holds all reds, then all greens, then all blues. libtiff reads 1 << bits entries
        // from each pointer, so the map needs three times that many values, and the bits per
        // sample must be set before it.
        const std::size_t n = s.colourMap.size() / 3;
        TIFFSetField(tif, TIFFTAG_COLORMAP, s.colourMap.data(), s.colourMap.data() + n,
                     s.colourMap.data() + 2 * n);
    }
    // A planar file is written in one pass per sample, with one value per pixel; otherwise a
    // single pass carries all samples of each pixel together.
    const int planes = s.planar ? s.samples : 1;
    const int perPixel = s.planar ? 1 : s.samples;
    // Packs `count` pixels from (x0, y) of one plane (or all samples) into bytes.
    const auto pack = [&](int x0, int y, int count, int plane, std::uint8_t* out,
                          std::size_t bytes) {
        // Bits below are only switched on, never off, so what the previous row left in the buffer
        // has to be cleared. This also zeroes the padding bits.
        std::fill(out, out + bytes, 0);
        std::size_t bit = 0;
        for (int x = x0; x < x0 + count; ++x) {
            for (int k = 0; k < perPixel; ++k) {
                // Tiles can reach past the picture's edges; those places get 0, and sample is
                // never asked for a pixel outside.
                const std::uint32_t v =
                    x < s.width && y < s.height ? s.sample(x, y, s.planar ? plane : k) : 0;
                if (s.bits == 16) {
                    // libtiff takes 16-bit samples in the machine's own byte order, so the value
                    // is copied as it lies in memory.
                    const auto v16 = static_cast<std::uint16_t>(v);
                    std::memcpy(out + bit / 8, &v16, 2);
                } else {
                    // Puts the highest bit first: 4-bit samples 0xA and 0x3 share the byte 0xA3.
                    for (int b = s.bits - 1; b >= 0; --b, ++bit)
                        if ((v >> b) & 1)
                            out[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
                    // The loop above has already moved bit on by the sample's size, so the 16-bit
                    // step must be skipped.
                    continue;
                }
                bit += 16;
            }
        }
    };
    bool ok = true;
    if (s.tiled) {
        // TIFF asks for tile sides that are multiples of 16.
        constexpr int kTile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        // Rounds up to whole bytes: 16 one-bit pixels take 2 bytes, and 16 pixels of four 16-bit
        // samples take 128.
        const std::size_t rowBytes = (std::size_t(kTile) * perPixel * s.bits + 7) / 8;
        std::vector<std::uint8_t> tile(rowBytes * kTile);
        for (int plane = 0; plane < planes; ++plane)
            for (int ty = 0; ty < s.height; ty += kTile)
                for (int tx = 0; tx < s.width; tx += kTile) {
                    for (int r = 0; r < kTile; ++r)
                        pack(tx, ty + r, kTile, plane, tile.data() + r * rowBytes, rowBytes);
                    // After a failed write the remaining ones are skipped, but control still
                    // reaches the closing and removal of the file.
                    ok = ok && TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx),
                                             static_cast<std::uint32_t>(ty), 0,
                                             static_cast<std::uint16_t>(plane)) >= 0;
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(s.rowsPerStrip));
        const std::size_t rowBytes = (std::size_t(s.width) * perPixel * s.bits + 7) / 8;
        std::vector<std::uint8_t> row(rowBytes);
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < s.height; ++y) {
                // Rows go top to bottom within a plane, because libtiff cannot go back inside a
                // compressed strip.
                pack(0, y, s.width, plane, row.data(), rowBytes);
                ok = ok && TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y),
                                             static_cast<std::uint16_t>(plane)) >= 0;
            }
    }
    // Closing writes out the last strip and the directory, so the file is complete only after
    // this.
    TIFFClose(tif);
    Bytes bytes;
    std::string error;
    const bool read = ReadFile(path, bytes, error);
    // Removed before the check below, so that a failure leaves no file behind either.
    std::remove(path.c_str());
    if (!ok || !read) throw std::runtime_error("libtiff could not write the test picture");
    return bytes;
}

Bytes MakeWebp(int width, int height, const std::vector<std::uint32_t>& argb, bool lossless,
               int quality) {
    // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha, the
    // order the BGRA encoders take.
    const auto* bgra = reinterpret_cast<const std::uint8_t*>(argb.data());
    std::uint8_t* out = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessBGRA(bgra, width, height, width * 4, &out)
                                 : WebPEncodeBGRA(bgra, width, height, width * 4,
                                                  static_cast<float>(quality), &out);
    if (size == 0) throw std::runtime_error("libwebp could not write the test picture");
    Bytes bytes(out, out + size);
    // The buffer belongs to libwebp's allocator, so it is copied first and then released with
    // WebPFree.
    WebPFree(out);
    return bytes;
}

Bytes MakeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames) {
    WebPMux* mux = WebPMuxNew();
    bool ok = mux != nullptr && WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) == WEBP_MUX_OK;
    const WebPMuxAnimParams params{0, 0};
    ok = ok && WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
    for (const WebpFrame& f : frames) {
        WebPMuxFrameInfo info{};
        info.bitstream = {f.still.data(), f.still.size()};
        // WebP stores frame offsets in units of two pixels, so an odd offset is rounded down to an
        // even one.
        info.x_offset = f.x;
        info.y_offset = f.y;
        info.duration = 100;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_NO_BLEND;
        // The final 1 makes the mux copy the frame's bytes rather than point into f.still.
        ok = ok && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
    }
    WebPData out{};
    ok = ok && WebPMuxAssemble(mux, &out) == WEBP_MUX_OK;
    // After a failure out is still empty and so is the copy. The check waits until both the data
    // and the mux have been released.
    Bytes bytes(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    if (!ok) throw std::runtime_error("libwebpmux could not write the test animation");
    return bytes;
}

namespace {

// giflib calls this for each piece of output, with UserData being the vector given to EGifOpen.
// Returning anything other than n would count as a failed write.
int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

Bytes MakeGif(const GifSpec& s) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    if (gif == nullptr) throw std::runtime_error("giflib could not start the test picture");
    // GIF colour tables have a power of two of entries, so 5 colours get a table of 8 whose spare
    // entries are black.
    int colours = 2;
    while (colours < static_cast<int>(s.palette.size())) colours *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(colours));
    for (std::size_t i = 0; i < s.palette.size(); ++i)
        entries[i] = {static_cast<GifByteType>(s.palette[i] >> 16),
                      static_cast<GifByteType>(s.palette[i] >> 8),
                      static_cast<GifByteType>(s.palette[i])};
    ColorMapObject* map = GifMakeMapObject(colours, entries.data());
    bool ok = EGifPutScreenDesc(gif, s.screenWidth, s.screenHeight, 8, 0, map) == GIF_OK;
    EGifSetGifVersion(gif, true);
    const auto frame = [&](bool first) {
        // The control block has to come before the image it applies to; only the first frame gets
        // one.
        if (s.transparent >= 0 && first) {
            GraphicsControlBlock control{};
            control.TransparentColor = s.transparent;
            GifByteType block[4];
            const size_t n = EGifGCBToExtension(&control, block);
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block) ==
                           GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlaced, nullptr) ==
                       GIF_OK;
        // Interlaced files store their rows pass by pass.
        std::vector<int> order;
        if (s.interlaced) {
            // For 17 rows the passes store 0, 8, 16, then 4, 12, then 2, 6, 10, 14, then the odd
            // rows. giflib writes lines in the order given, so the sorting is done here.
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < s.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < s.height; ++y) order.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(s.width));
        for (const int y : order) {
            for (int x = 0; x < s.width; ++x)
                line[static_cast<std::size_t>(x)] =
                    first ? s.indices[static_cast<std::size_t>(y) *
                                          static_cast<std::size_t>(s.width) +
                                      static_cast<std::size_t>(x)]
                          : static_cast<GifPixelType>(0);
            ok = ok && EGifPutLine(gif, line.data(), s.width) == GIF_OK;
        }
    };
    frame(true);
    // The second frame covers the same rectangle with palette index 0 throughout, so it differs
    // from the first wherever that has another index.
    if (s.secondFrame) frame(false);
    // Stands to the left of && so that the file is closed even after an earlier failure.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // giflib made its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("giflib could not write the test picture");
    return out;
}

namespace {

// Overwrites bytes that must already exist, lowest byte first; it never makes the vector longer.
void PutLe(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// One uncompressed grey strip claims width * height bytes while only realRows rows follow. With 8
// real rows of 16383, that is 131064 bytes against a claim of 268402689.
Bytes LyingTiff(int width, int realRows, int height) {
    // Header, then one directory of 9 entries, then the rows that are there.
    constexpr std::uint16_t kShort = 3, kLong = 4;
    // TIFF requires directory entries in ascending tag order, so a new one must go in its sorted
    // place.
    const struct {
        std::uint16_t tag, type;
        std::uint32_t value;
    } entries[] = {
        {TIFFTAG_IMAGEWIDTH, kLong, static_cast<std::uint32_t>(width)},
        {TIFFTAG_IMAGELENGTH, kLong, static_cast<std::uint32_t>(height)},
        {TIFFTAG_BITSPERSAMPLE, kShort, 8},
        {TIFFTAG_COMPRESSION, kShort, COMPRESSION_NONE},
        {TIFFTAG_PHOTOMETRIC, kShort, PHOTOMETRIC_MINISBLACK},
        {TIFFTAG_STRIPOFFSETS, kLong, 0},  // filled in below
        {TIFFTAG_SAMPLESPERPIXEL, kShort, 1},
        {TIFFTAG_ROWSPERSTRIP, kLong, static_cast<std::uint32_t>(height)},
        {TIFFTAG_STRIPBYTECOUNTS, kLong,
         static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height)},
    };
    const std::size_t count = std::size(entries);
    // 8 bytes of header, 2 for the entry count, 9 * 12 of entries and 4 for the next directory's
    // offset put the pixels at 122. That last offset stays 0, meaning no further directory.
    const std::size_t dataAt = 8 + 2 + count * 12 + 4;
    Bytes b(dataAt);
    b[0] = 'I', b[1] = 'I', b[2] = 42;
    PutLe(b, 4, 8, 4);
    PutLe(b, 8, static_cast<std::uint32_t>(count), 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 10 + i * 12;
        PutLe(b, at, entries[i].tag, 2);
        PutLe(b, at + 2, entries[i].type, 2);
        PutLe(b, at + 4, 1, 4);
        const std::uint32_t v = entries[i].tag == TIFFTAG_STRIPOFFSETS
                                    ? static_cast<std::uint32_t>(dataAt)
                                    : entries[i].value;
        // A short value fills the first two bytes of the four-byte field; the other two are still
        // 0.
        PutLe(b, at + 8, v, entries[i].type == kShort ? 2 : 4);
    }
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(realRows); ++i)
        b.push_back(static_cast<std::uint8_t>(i * 7));
    return b;
}

Bytes LyingGif(int width, int realRows, int height) {
    GifSpec s{.screenWidth = width,
              .screenHeight = realRows,
              .width = width,
              .height = realRows,
              .palette = {0, 0xFFFFFF}};
    s.indices.resize(std::size_t(width) * std::size_t(realRows));
    for (std::size_t i = 0; i < s.indices.size(); ++i)
        s.indices[i] = static_cast<std::uint8_t>(i % 3 == 0);
    Bytes b = MakeGif(s);
    PutLe(b, 8, static_cast<std::uint32_t>(height), 2);  // the screen
    // The frame's height follows the 13-byte header and screen block, 6 bytes of colours and 7
    // bytes of the image descriptor, at offset 26. This holds only while no extension block comes
    // before the frame.
    PutLe(b, 13 + 2 * 3 + 7, static_cast<std::uint32_t>(height),
          2);  // the frame, after a 2-colour table
    return b;
}

Bytes LyingWebp(int width, int realRows, int height) {
    std::vector<std::uint32_t> argb(std::size_t(width) * std::size_t(realRows));
    // Alpha is 255 throughout, so libwebp writes a plain file with the "VP8 " chunk first, on
    // which the offset below depends.
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    Bytes b = MakeWebp(width, realRows, argb, false, 50);
    // RIFF header, "VP8 " and its size, the frame tag and start code, then width and height.
    PutLe(b, 28, static_cast<std::uint32_t>(height) & 0x3FFF, 2);
    return b;
}

Bytes Bmp24Of(int width, int height, const std::vector<std::uint32_t>& argb) {
    DibSpec s{.width = width, .height = height, .bitCount = 24};
    // Alpha is masked off because a 24-bit pixel has no room for it.
    s.pixels = PackRows(width, height, 24, false, [&](int x, int y) {
        return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)] &
               0xFFFFFFu;
    });
    return MakeBmp(s);
}

}  // namespace imaging::test
