// Picture objects: LoadPicture from files and its errors, sizes in HIMETRIC, the dispatch
// members by their standard ids, bitmaps usable through GDI, icons and cursors.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "com/core/dispatch.h"
#include "hosting/picture.h"
#include "hosting_fixture.h"

namespace hosting::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v, low byte first, and drops whatever lies above them.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// The low half goes first, so 40 becomes the bytes 28 00 00 00 in hex, the little-endian order BMP
// and icon files use.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The 40-byte DIB header and 24-bit rows (bottom-up, padded to 4 bytes) of `rgb`.
Bytes Dib(const backend::Pixels& rgb, std::int32_t storedHeight) {
    // storedHeight goes into the header only; the rows written below always follow rgb.height. The
    // two differ for icons, whose header counts the mask rows as well.
    Bytes b;
    Put32(b, 40);
    Put32(b, std::uint32_t(rgb.width));
    Put32(b, std::uint32_t(storedHeight));
    Put16(b, 1);
    Put16(b, 24);
    // The six remaining header fields, compression first. Zero there means plain uncompressed
    // rows, and zero is acceptable for the size, resolution and colour counts of such a picture.
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (std::int32_t y = rgb.height - 1; y >= 0; --y) {
        std::size_t n = 0;
        for (std::int32_t x = 0; x < rgb.width; ++x, n += 3) {
            const std::uint32_t p = rgb.at(x, y);
            // The pixel is 0x00RRGGBB, so taking the low byte first stores blue, green, red, the
            // order of 24-bit DIB rows.
            b.push_back(std::uint8_t(p));
            b.push_back(std::uint8_t(p >> 8));
            b.push_back(std::uint8_t(p >> 16));
        }
        // n holds the bytes written in this row. A width of 3 gives 9 bytes and three zeros of
        // padding; a width of 4 gives 12 and none.
        for (; n % 4; ++n) b.push_back(0);
    }
    return b;
}

Bytes BmpFile(const backend::Pixels& rgb) {
    const Bytes dib = Dib(rgb, rgb.height);
    Bytes b{'B', 'M'};
    // The total file size: for the 3 x 2 sample, 14 + 40 + 2 rows of 12 bytes = 78.
    Put32(b, std::uint32_t(14 + dib.size()));
    Put32(b, 0);
    // Offset of the first pixel byte: the 14-byte file header plus the 40-byte DIB header, with no
    // palette between them and the rows.
    Put32(b, 54);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// An icon (type 1) or cursor (type 2) file of one 24-bit picture; `clear` pixels are
// transparent through the AND mask.
Bytes IconFile(std::uint16_t type, const backend::Pixels& rgb, std::uint32_t clear,
               std::uint16_t hotX, std::uint16_t hotY) {
    // The header height is doubled because an icon image holds the colour rows followed by equally
    // many mask rows.
    Bytes image = Dib(rgb, rgb.height * 2);
    for (std::int32_t y = rgb.height - 1; y >= 0; --y) {
        // One 32-bit word holds a whole mask row, which also meets the 4-byte row padding. The
        // shift by x therefore needs pictures of at most 32 pixels wide.
        std::uint32_t bits = 0;
        for (std::int32_t x = 0; x < rgb.width; ++x)
            if (rgb.at(x, y) == clear) bits |= 0x80000000u >> x;
        // High byte first, because the leftmost pixel belongs in the top bit of the row's first
        // byte.
        for (int i = 3; i >= 0; --i) image.push_back(std::uint8_t(bits >> (8 * i)));
    }
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, 1);
    b.push_back(std::uint8_t(rgb.width));
    b.push_back(std::uint8_t(rgb.height));
    b.push_back(0);
    b.push_back(0);
    // These two fields depend on the type: a cursor keeps its hot spot here, an icon its plane
    // count and bits per pixel. For type 1 the hotX and hotY arguments are thus ignored.
    Put16(b, type == 2 ? hotX : 1);
    Put16(b, type == 2 ? hotY : 24);
    Put32(b, std::uint32_t(image.size()));
    // Offset of the image: a 6-byte file header plus one 16-byte directory entry.
    Put32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

class PictureTest : public HostingTest {
protected:
    void TearDown() override {
        // Does nothing when the test wrote no file, since remove_all accepts a path that does not
        // exist.
        std::filesystem::remove_all(dir);
        HostingTest::TearDown();
    }
    // Creates the directory on first use. The stream is a temporary that closes at the end of its
    // statement, so the bytes are on disk before the path is returned.
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::filesystem::create_directories(dir);
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Turns the outcome of a load into a code that can be compared: the error's HRESULT, or S_OK
    // if nothing was thrown. Exceptions of other types pass through.
    static com::HRESULT ErrorOf(const std::string& path) {
        try {
            LoadPicture(path);
        } catch (const com::Error& e) {
            return e.hr();
        }
        return com::S_OK;
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hosting-pictures-" + std::to_string(::getpid()));
};

// Six different colours with unequal channels, so a flipped row or swapped channel shows up. The
// odd width also forces row padding in the file.
backend::Pixels Sample() {
    backend::Pixels p(3, 2);
    p.data = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x102030};
    return p;
}

TEST_F(PictureTest, LoadPictureReportsMissingUnreadableAndBadFiles) {
    EXPECT_EQ(ErrorOf((dir / "nothing-here.bmp").string()), com::CTL_E_FILENOTFOUND);
    EXPECT_EQ(ErrorOf(Write("text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'})), com::CTL_E_INVALIDPICTURE);
    Bytes truncated = BmpFile(Sample());
    // Leaves both headers whole but only 6 of the 24 pixel bytes.
    truncated.resize(60);
    EXPECT_EQ(ErrorOf(Write("short.bmp", truncated)), com::CTL_E_INVALIDPICTURE);
    // The Write calls above have created the directory, so this path exists and fails for being no
    // file rather than for being missing.
    EXPECT_EQ(ErrorOf(dir.string()), com::AutomationError(75));  // a directory

    // An empty path is no error: it gives a picture object of type none, without handle or size.
    auto none = LoadPicture("");
    EXPECT_EQ(none->Type(), vbPicTypeNone);
    EXPECT_EQ(none->Handle(), 0);
    EXPECT_EQ(none->Width(), 0);
}

TEST_F(PictureTest, BitmapFileGivesABitmapWithItsSizeInHimetric) {
    auto pic = LoadPicture(Write("sample.bmp", BmpFile(Sample())));
    EXPECT_EQ(pic->Type(), vbPicTypeBitmap);
    EXPECT_EQ(pic->Width(), 79);   // 3 * 2540 / 96 = 79.4
    EXPECT_EQ(pic->Height(), 53);  // 52.9
    ASSERT_NE(pic->BitmapPixels(), nullptr);
    EXPECT_EQ(pic->BitmapPixels()->data, Sample().data);

    // The handle is a bitmap that a memory DC can select and copy from.
    HDC src = CreateCompatibleDC(0);
    // SelectObject returns the previous object, or 0 on failure, so a nonzero result shows that
    // the handle was taken as a bitmap.
    ASSERT_NE(SelectObject(src, pic->Handle()), 0);
    HDC dst = CreateCompatibleDC(0);
    HBITMAP target = CreateCompatibleBitmap(dst, 3, 2);
    SelectObject(dst, target);
    ASSERT_TRUE(StretchBlt(dst, 0, 0, 3, 2, src, 0, 0, 3, 2, SRCCOPY));
    EXPECT_EQ(gdi::BitmapPixels(target)->data, Sample().data);
    // The DCs go before the bitmap, because GDI does not delete a bitmap that is still selected
    // into a DC.
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(target);
}

TEST_F(PictureTest, MembersAnswerTheirStandardDispatchIds) {
    auto pic = CreatePicture(backend::Pixels(640, 480));
    const com::Variant v = AsVariant(pic);
    // The standard ids are 0 for the handle, 2 for the palette, 3 for the type, 4 for the width
    // and 5 for the height. At 96 dpi, 640 * 2540 / 96 = 16933.3 and 480 * 2540 / 96 = 12700.
    EXPECT_EQ(com::late::GetById(v, 0).AsI4(), pic->Handle());
    EXPECT_EQ(com::late::GetById(v, 2).AsI4(), 0);
    EXPECT_EQ(com::late::GetById(v, 3).AsI2(), vbPicTypeBitmap);
    EXPECT_EQ(com::late::GetById(v, 4).AsI4(), 16933);
    EXPECT_EQ(com::late::GetById(v, 5).AsI4(), 12700);
    // Member names are matched without regard to case.
    EXPECT_EQ(com::late::Get(v, "wIDTH").AsI4(), 16933);

    // Read-only, and no arguments.
    EXPECT_THROW(com::late::Put(v, "Width", com::Variant(1)), com::Error);
    com::Variant arg(1);
    com::Variant result;
    // Called directly, Invoke reports the surplus argument as a return code instead of throwing as
    // the late-bound helper above does.
    EXPECT_EQ(pic->Invoke(4, com::DISPATCH_PROPERTYGET, std::span(&arg, 1), &result, nullptr),
              com::DISP_E_BADPARAMCOUNT);

    // Asked for as a picture object, it is one; other objects are not.
    EXPECT_TRUE(v.AsUnknown().As<IPictureDisp>());
    EXPECT_EQ(PictureArgument(v), pic);
    // An empty object reference gives an empty picture, while a value that is no object at all
    // throws.
    EXPECT_FALSE(PictureArgument(com::Variant(com::ComPtr<com::IDispatch>())));
    EXPECT_THROW(PictureArgument(com::Variant(5)), com::Error);

    // The size in HIMETRIC follows the display the picture was made on.
    Install(120);
    // 640 * 2540 / 120 = 13546.7, rounded to 13547; 480 * 2540 / 120 = 10160.
    auto hi = CreatePicture(backend::Pixels(640, 480));
    EXPECT_EQ(hi->Width(), 13547);
    EXPECT_EQ(hi->Height(), 10160);
}

TEST_F(PictureTest, IconsAndCursorsKeepTransparencyAndHotSpot) {
    backend::Pixels rgb(4, 4, 0x00FF0000);
    rgb.at(0, 0) = 0x00000000;  // transparent through the mask
    struct Case {
        std::uint16_t type;
        std::int32_t hotX, hotY;
    };
    for (const Case c : {Case{1, 2, 2}, Case{2, 3, 1}}) {  // an icon's hot spot is its centre
        // Both passes write the same name, so a cursor is loaded from an .ico path: the type in
        // the file decides, not the extension. The stored hot spot (3, 1) appears only in the
        // cursor.
        auto pic = LoadPicture(Write("p.ico", IconFile(c.type, rgb, 0, 3, 1)));
        EXPECT_EQ(pic->Type(), vbPicTypeIcon);
        const backend::CursorImage* icon = pic->IconImage();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->hotX, c.hotX);
        EXPECT_EQ(icon->hotY, c.hotY);
        EXPECT_EQ(icon->argb.at(0, 0) >> 24, 0u);
        EXPECT_EQ(icon->argb.at(1, 0), 0xFFFF0000u);
        // The pointers are equal: an icon picture hands out its own image as the cursor, not a
        // converted copy.
        EXPECT_EQ(pic->AsCursor(), icon);
        // An icon's handle is not a bitmap.
        HDC dc = CreateCompatibleDC(0);
        EXPECT_EQ(SelectObject(dc, pic->Handle()), 0);
        DeleteDC(dc);
    }

    // With the second argument true the pixels become an icon whose alpha is kept as given, so
    // all-zero alpha stays invisible.
    auto invisible = CreatePicture(backend::Pixels(32, 32, 0x00FFFFFF), true);
    EXPECT_EQ(invisible->Type(), vbPicTypeIcon);
    for (std::uint32_t p : invisible->IconImage()->argb.data) EXPECT_EQ(p >> 24, 0u);

    // A bitmap as a cursor is opaque, its hot spot in the corner.
    auto bmp = CreatePicture(Sample());
    EXPECT_EQ(bmp->AsCursor()->argb.at(0, 0), 0xFF112233u);
    EXPECT_EQ(bmp->AsCursor()->hotX, 0);
}

}  // namespace
}  // namespace hosting::testing
