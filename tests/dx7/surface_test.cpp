// DirectDraw surfaces: what CreateSurface accepts, the formats pixels are kept in, the primary.
#include "dx7_fixture.h"

namespace dx7test {
namespace {

using dx7::PixelFormat;

class SurfaceTest : public Dx7Test {};

TEST_F(SurfaceTest, OffscreenSurfaceTakesTheDisplayFormatAndStartsBlack) {
    auto s = Surface(5, 3);
    DDSURFACEDESC2 d;
    s->GetSurfaceDesc(d);
    EXPECT_EQ(d.lWidth, 5);
    EXPECT_EQ(d.lHeight, 3);
    // At least 5 pixels of 4 bytes each; the pitch may be larger if rows are padded.
    EXPECT_GE(d.lPitch, 20);
    EXPECT_EQ(d.ddpfPixelFormat, dx7::Describe(PixelFormat::X8R8G8B8));
    EXPECT_TRUE(d.ddsCaps.lCaps & DDSCAPS_OFFSCREENPLAIN);
    EXPECT_EQ(s->GetPixel(4, 2), 0xFF000000u);  // no alpha: reads opaque
}

struct FormatCase {
    PixelFormat format;
    std::uint32_t written, readBack;  // 0xAARRGGBB in, what the format keeps of it
};

TEST_F(SurfaceTest, EachFormatKeepsWhatItsBitsCanHold) {
    // Narrow channels keep their top bits and repeat them to fill the byte. In R5G6B5, green 0x80
    // becomes 100000 and reads back as 10000010 = 0x82, while blue 0x40 becomes 01000 and reads
    // back as 01000010 = 0x42. With five green bits, 0x80 becomes 10000 and reads back as 0x84.
    // With four bits the digit doubles, so 0xA5 gives 0xAA. Formats without alpha read back 0xFF
    // there.
    const FormatCase cases[] = {
        {PixelFormat::X8R8G8B8, 0x12345678, 0xFF345678},
        {PixelFormat::A8R8G8B8, 0x12345678, 0x12345678},
        {PixelFormat::R5G6B5, 0x80FF8040, 0xFFFF8242},    // 5/6/5 bits widened by replication
        {PixelFormat::X1R5G5B5, 0x00FF8040, 0xFFFF8442},
        {PixelFormat::A1R5G5B5, 0x80FF8040, 0xFFFF8442},  // alpha >= 0x80 sets the bit
        {PixelFormat::A1R5G5B5, 0x7FFF8040, 0x00FF8442},
        {PixelFormat::A4R4G4B4, 0xA5FF8040, 0xAAFF8844},
    };
    for (const auto& c : cases) {
        auto s = Surface(3, 2, c.format);
        DDSURFACEDESC2 d;
        s->GetSurfaceDesc(d);
        EXPECT_EQ(d.ddpfPixelFormat, dx7::Describe(c.format)) << dx7::FormatName(c.format);
        EXPECT_GE(d.lPitch, 3 * dx7::BytesPerPixel(c.format));
        // The last pixel of the 3 x 2 surface, so both the row step and the column step count.
        s->SetPixel(2, 1, c.written);
        EXPECT_EQ(s->GetPixel(2, 1), c.readBack) << dx7::FormatName(c.format);
        // The neighbour was never written: it reads as transparent black where the format has
        // alpha and as opaque black where it has none.
        EXPECT_EQ(s->GetPixel(1, 1), dx7::HasAlpha(c.format) ? 0u : 0xFF000000u);
        // What a format reads back, it stores again unchanged.
        s->SetPixel(0, 0, c.readBack);
        EXPECT_EQ(s->GetPixel(0, 0), c.readBack);
    }
}

TEST_F(SurfaceTest, CreateSurfaceRefusesBadDescriptions) {
    // Starts from a valid 8 x 8 description and applies one edit, so a refusal can only come from
    // that edit. The empty edit below confirms that the starting point is accepted.
    const auto status = [&](auto edit) {
        DDSURFACEDESC2 d;
        d.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.lWidth = 8;
        d.lHeight = 8;
        d.ddsCaps.lCaps = DDSCAPS_OFFSCREENPLAIN;
        edit(d);
        return StatusOf([&] { dd->CreateSurface(d); });
    };
    EXPECT_EQ(status([](DDSURFACEDESC2&) {}), com::S_OK);
    EXPECT_EQ(status([](DDSURFACEDESC2& d) { d.lFlags &= ~DDSD_WIDTH; }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(status([](DDSURFACEDESC2& d) { d.lHeight = 0; }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(status([](DDSURFACEDESC2& d) { d.lWidth = -4; }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(status([](DDSURFACEDESC2& d) {
                  d.ddsCaps.lCaps |= DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
              }),
              DDERR_INVALIDCAPS);
    // Formats surfaces cannot hold.
    const auto format = [&](DDPIXELFORMAT pf) {
        // The flag is needed along with the format, as it marks ddpfPixelFormat as filled in.
        return status([&](DDSURFACEDESC2& d) {
            d.lFlags |= DDSD_PIXELFORMAT;
            d.ddpfPixelFormat = pf;
        });
    };
    // Keeps the colour masks of X8R8G8B8 and changes only the bit count, so matching masks alone
    // must not be enough.
    DDPIXELFORMAT rgb24 = dx7::Describe(PixelFormat::X8R8G8B8);
    rgb24.lRGBBitCount = 24;
    DDPIXELFORMAT fourcc;
    fourcc.lFlags = DDPF_FOURCC;
    fourcc.lFourCC = 0x31545844;  // "DXT1"
    DDPIXELFORMAT luminance;
    luminance.lFlags = DDPF_LUMINANCE;
    luminance.lRGBBitCount = 8;
    // Differs from a supported format in the alpha mask only, so that mask has to be compared too.
    DDPIXELFORMAT alphaWithoutMask = dx7::Describe(PixelFormat::A8R8G8B8);
    alphaWithoutMask.lRGBAlphaBitMask = 0;
    for (const DDPIXELFORMAT& pf : {rgb24, fourcc, luminance, alphaWithoutMask})
        EXPECT_EQ(format(pf), DDERR_INVALIDPIXELFORMAT);
    // A supported format passes through the same helper, so the refusals above are not caused by
    // the helper.
    EXPECT_EQ(format(dx7::Describe(PixelFormat::A4R4G4B4)), com::S_OK);
}

TEST_F(SurfaceTest, SurfacesTooBigForMemoryFailCleanly) {
    // At 4 bytes a pixel, these sizes do not fit in 32 bits: the first needs 40,000,000,000 bytes,
    // and even the single row of the last needs almost 8 GiB. Arithmetic that wrapped could arrive
    // at a small allocation and appear to succeed.
    for (const auto& size : {std::pair{100000, 100000}, std::pair{0x7FFFFFFF, 0x7FFFFFFF}, std::pair{0x7FFFFFFF, 1}}) {
        EXPECT_EQ(StatusOf([&] { Surface(size.first, size.second); }), DDERR_OUTOFMEMORY)
            << size.first << " x " << size.second;
    }
    // A large but reasonable size still works: 8192 x 4096 x 2 bytes is 64 MiB.
    EXPECT_EQ(StatusOf([&] { Surface(8192, 4096, PixelFormat::R5G6B5); }), com::S_OK);
}

TEST_F(SurfaceTest, PrimaryIsTheScreenAndNeedsTheCooperativeLevel) {
    DDSURFACEDESC2 d;
    d.lFlags = DDSD_CAPS;
    d.ddsCaps.lCaps = DDSCAPS_PRIMARYSURFACE;
    // Has to run before Primary(), which sets the cooperative level on this same DirectDraw
    // object.
    EXPECT_EQ(StatusOf([&] { dd->CreateSurface(d); }), DDERR_NOCOOPERATIVELEVELSET);
    auto primary = Primary();
    EXPECT_TRUE(primary->IsPrimary());
    EXPECT_EQ(primary->Width(), kScreenW);
    EXPECT_EQ(primary->Height(), kScreenH);
    DDSURFACEDESC2 got;
    primary->GetSurfaceDesc(got);
    EXPECT_EQ(got.ddpfPixelFormat, dx7::Describe(PixelFormat::X8R8G8B8));
    // Its pixels are the screen's, stored 0x00RRGGBB.
    primary->SetPixel(7, 9, 0x80123456);
    EXPECT_EQ(Screen().Screen().at(7, 9), 0x00123456u);
    // Now the other way round: a write to the screen shows up in the surface at once, so the two
    // share their pixels. The top byte is stored as 0 and reads back as 0xFF.
    Screen().Screen().at(1, 2) = 0x00ABCDEF;
    EXPECT_EQ(primary->GetPixel(1, 2), 0xFFABCDEFu);
    // The primary takes the screen's size and format: asking for either is an error.
    d.lFlags |= DDSD_WIDTH;
    // The cooperative level has been set by now, so this refusal is about the width.
    d.lWidth = 10;
    EXPECT_EQ(StatusOf([&] { dd->CreateSurface(d); }), DDERR_INVALIDPARAMS);
}

TEST_F(SurfaceTest, CooperativeLevelIsWindowedOnly) {
    const HWND w = Window(0, 0, 0, 10, 10);
    EXPECT_EQ(StatusOf([&] { dd->SetCooperativeLevel(w, DDSCL_NORMAL); }), com::S_OK);
    EXPECT_EQ(dd->CooperativeWindow(), w);
    EXPECT_EQ(StatusOf([&] { dd->SetCooperativeLevel(w, 0x11); }), DDERR_INVALIDPARAMS);  // exclusive, fullscreen
    // A handle that belongs to no window is refused, even with a valid level.
    EXPECT_EQ(StatusOf([&] { dd->SetCooperativeLevel(w + 1000, DDSCL_NORMAL); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { dx->DirectDrawCreate("{00000000-0000-0000-0000-000000000001}"); }),
              DDERR_INVALIDDIRECTDRAWGUID);
}

TEST_F(SurfaceTest, PixelAccessOutsideTheSurfaceFails) {
    auto s = Surface(4, 4);
    // Valid columns are 0 to 3, so 4 is the first one outside.
    EXPECT_EQ(StatusOf([&] { s->GetPixel(4, 0); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { s->SetPixel(0, -1, 0); }), DDERR_INVALIDPARAMS);
    // Room for the full 5 x 5 rectangle that the read below asks for.
    std::uint32_t buf[25];
    EXPECT_EQ(StatusOf([&] { s->ReadPixels(RECT{0, 0, 5, 5}, buf, 5); }), DDERR_INVALIDRECT);
    // Right and bottom edges are exclusive, so 2 to 2 is zero columns wide. An empty rectangle is
    // an error here, not a copy of nothing.
    EXPECT_EQ(StatusOf([&] { s->WritePixels(RECT{2, 2, 2, 3}, buf, 5); }), DDERR_INVALIDRECT);
}

TEST_F(SurfaceTest, ObjectsAnswerTheirOwnInterfaceOnly) {
    auto s = Surface(1, 1);
    EXPECT_EQ(s.As<DirectDrawSurface7>().get(), s.get());
    EXPECT_TRUE(s.As<com::IUnknown>());
    // Asking for an interface the object does not have gives an empty pointer and does not raise.
    EXPECT_FALSE(s.As<DirectDraw7>());
    EXPECT_EQ(dd.As<DirectDraw7>().get(), dd.get());
}

}  // namespace
}  // namespace dx7test
