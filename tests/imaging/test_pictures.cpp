/*
 * Makes small picture files in memory and decodes them back into plain pixels for the imaging
 * tests. DIB and BMP bytes are laid out by hand, with PackRows able to supply the stored rows; PNG
 * and JPEG samples go through libpng and libjpeg, whose output is gathered into a byte vector.
 * Decode takes such bytes through Decoder::Open and DecodeInto and hands a failure back in its
 * result, whereas WriteBytes, ReadFixture and MakePng throw when they fail.
 */
#include "test_pictures.h"

#include <png.h>
#include <stdlib.h>
#include <cstdio>
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace imaging::test {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/imaging-test-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TempDir::~TempDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers both steps: a stream that did not open is already in a failed state when it
    // is written to.
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFixture(const std::string& name) {
    Bytes bytes;
    std::string error;
    if (!ReadFile(std::string(ORVO_IMAGING_FIXTURES) + "/" + name, bytes, error)) throw std::runtime_error(error);
    return bytes;
}

Decoded Decode(const Bytes& bytes, int pad) {
    constexpr std::uint32_t kPad = 0x5A5A5A5A;
    Decoded d;
    auto decoder = Decoder::Open(bytes, d.error);
    // On this return ok is still false, info holds its defaults and argb is empty; the reason is
    // in d.error.
    if (!decoder) return d;
    d.info = decoder->info();
    // The pitch counts 32-bit words, not bytes. A picture 21 wide and 19 high with a pad of 3 has
    // a pitch of 24 and takes 456 words, all preset to kPad so that a write past a row's end
    // shows.
    const std::ptrdiff_t pitch = d.info.width + pad;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(pitch * d.info.height), kPad);
    d.ok = decoder->DecodeInto(rows.data(), pitch, d.error);
    d.argb.reserve(static_cast<std::size_t>(d.info.width) * static_cast<std::size_t>(d.info.height));
    // The rows are copied even when DecodeInto fails, so argb then still has width * height words,
    // and pixels the decoder did not reach hold kPad.
    for (int y = 0; y < d.info.height; ++y) {
        const std::uint32_t* row = rows.data() + y * pitch;
        d.argb.insert(d.argb.end(), row, row + d.info.width);
        for (int i = 0; i < pad; ++i) d.paddingIntact = d.paddingIntact && row[d.info.width + i] == kPad;
    }
    return d;
}

namespace {

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so the bytes come out little-endian on any host: 0x11223344 is stored as 44 33
// 22 11.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

Bytes MakeDib(const DibSpec& s) {
    Bytes b;
    Put32(b, s.headerSize);
    // The 12-byte header has 16-bit sizes and neither compression nor mask fields, so those parts
    // of the spec are ignored for it.
    if (s.headerSize == 12) {
        Put16(b, static_cast<std::uint32_t>(s.width));
        Put16(b, static_cast<std::uint32_t>(s.height));
        Put16(b, 1);
        Put16(b, s.bitCount);
    } else {
        Put32(b, static_cast<std::uint32_t>(s.width));
        // A negative height goes out as two's complement: -2 becomes 0xFFFFFFFE.
        Put32(b, static_cast<std::uint32_t>(s.height));
        Put16(b, 1);
        Put16(b, s.bitCount);
        Put32(b, s.compression);
        Put32(b, static_cast<std::uint32_t>(s.pixels.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, s.colorsUsed);
        Put32(b, 0);
        if (s.headerSize >= 52)
            for (int i = 0; i < (s.headerSize >= 56 ? 4 : 3); ++i) Put32(b, s.masks[i]);
        // Changes nothing for a 40-byte header, because the fields above already add up to 40
        // bytes.
        b.resize(s.headerSize, 0);  // colour space fields of V4 and V5 stay zero
        // These masks lie between header and palette and are not counted in headerSize.
        if (s.masksAfterHeader)
            for (int i = 0; i < (s.compression == 6 ? 4 : 3); ++i) Put32(b, s.masks[i]);
    }
    // Entries are stored blue, green, red. A fourth zero byte follows, except after the 12-byte
    // header, whose entries are three bytes long.
    for (std::uint32_t c : s.palette) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        if (s.headerSize != 12) b.push_back(0);
    }
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

Bytes MakeBmp(const DibSpec& s) {
    const Bytes dib = MakeDib(s);
    Bytes b{'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(b, 0);
    // The pixels come last in the DIB, so taking their size off the total leaves their offset: 14
    // + 40 = 54 with a 40-byte header and no masks or palette.
    Put32(b, static_cast<std::uint32_t>(14 + dib.size() - s.pixels.size()));
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

Bytes PackRows(int width, int height, int bitCount, bool topDown,
               const std::function<std::uint32_t(int x, int y)>& value) {
    // Rounds up to whole 32-bit words: 21 pixels of 24 bits are 504 bits, (504 + 31) / 32 = 16
    // words, so 64 bytes of which 63 are used.
    const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
    Bytes out(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out.data() + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            if (bitCount < 8) {
                const int perByte = 8 / bitCount;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. The value must fit in bitCount bits, or the OR would spill into its
                // neighbour.
                const int shift = 8 - bitCount * (x % perByte + 1);
                row[x / perByte] = static_cast<std::uint8_t>(row[x / perByte] | (v << shift));
            } else {
                // Low byte first, so 0xRRGGBB at 24 bits is stored as blue, green, red.
                for (int i = 0; i < bitCount / 8; ++i)
                    row[x * (bitCount / 8) + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        }
    }
    return out;
}

namespace {

void PngWriteToVector(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Has nothing to do, since the bytes are already in the vector. It must still be passed: given
// null, libpng would use its own flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

}  // namespace

Bytes MakePng(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here, where it is
    // turned into an exception once the structs are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (std::uint32_t c : s.palette)
        palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_color_16 trns{};
    // Palette alphas take precedence over a single transparent colour. For gray, 0 is a valid key,
    // hence -1 for none.
    if (!s.paletteAlpha.empty()) {
        png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    } else if (s.trnsGray >= 0 || s.trnsRgb) {
        trns.gray = static_cast<png_uint_16>(s.trnsGray < 0 ? 0 : s.trnsGray);
        trns.red = static_cast<png_uint_16>(s.trnsRed);
        trns.green = static_cast<png_uint_16>(s.trnsGreen);
        trns.blue = static_cast<png_uint_16>(s.trnsBlue);
        png_set_tRNS(png, info, nullptr, 0, &trns);
    }
    png_set_compression_level(png, s.compressionLevel);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Gives 7 passes for Adam7 and 1 otherwise. Every pass is fed all the rows in full, and libpng
    // picks out the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const Bytes& row : s.rows) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(const JpegSpec& s) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);  // the test data is valid: libjpeg's exit() never runs
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself, and it is left to the caller to
    // free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(s.width);
    cinfo.image_height = static_cast<JDIMENSION>(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.components == 1 ? JCS_GRAYSCALE : s.components == 3 ? JCS_RGB : JCS_CMYK;
    // Derives its settings from in_color_space, so that must be set first; the calls below then
    // adjust those defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    if (s.ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    // Must follow jpeg_set_colorspace, which sets this flag itself. Only the marker depends on
    // adobeInverted: the samples are written as given.
    if (s.components == 4) cinfo.write_Adobe_marker = s.adobeInverted ? TRUE : FALSE;
    if (s.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = s.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.components);
    // libjpeg advances next_scanline with each row written, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPROW>(s.samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer may move and the size is final only after jpeg_finish_compress, so the copy waits
    // until here.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Component 0 rises with x and component 1 with y, both up to 255; later ones rise along the
// diagonal up to 127. At width 21, x = 10 gives 10 * 255 / 20 = 127. The max(1, ...) avoids a
// division by zero when a side is one pixel long.
Bytes Gradient(int width, int height, int components) {
    Bytes samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                  static_cast<std::size_t>(components));
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples[i++] = static_cast<std::uint8_t>(c == 0 ? x * 255 / std::max(1, width - 1)
                                                         : c == 1 ? y * 255 / std::max(1, height - 1)
                                                                  : (x + y) * 127 / std::max(1, width + height - 2));
    return samples;
}

}  // namespace imaging::test
