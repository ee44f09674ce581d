// The panorama picture arrives: the four texture loaders with their format search, the two
// picture sources with their units, the reload step, and the copies of the rendered view.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "dx7/d3d/texture_formats.h"
#include "host_objects.h"
#include "hosting/screen.h"
#include "imaging/picture_file.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

using com::Variant;

// Exercises the ways a picture gets into the viewer and the rendered view gets out again, judging
// by pixels, surface descriptions and control state. Most tests put their loader calls in
// beforeLoop and then call Snapshot, which asks for a copy of the view and runs the engine for a
// single frame. The fixture's trace observer calls beforeLoop from inside that run, at the Line20
// marker, so beforeLoop must be set before Snapshot. The LoadPicture calls are made before the run
// instead, and leave a pending request that the run serves. Expectations inside beforeLoop
// therefore look at a live device, those after Snapshot at what the run left behind.
DDPIXELFORMAT Rgb(std::int32_t bits, std::int32_t r, std::int32_t g, std::int32_t b,
                  std::int32_t a = 0) {
    DDPIXELFORMAT f{};
    // A nonzero alpha mask sets the flag, also a negative one such as 0xFF000000 cast to int32.
    // That flag and the mask are all that set kA8R8G8B8 apart from kX8R8G8B8.
    f.lFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.lRGBBitCount = bits;
    f.lRBitMask = r;
    f.lGBitMask = g;
    f.lBBitMask = b;
    f.lRGBAlphaBitMask = a;
    return f;
}
const DDPIXELFORMAT kX8R8G8B8 = Rgb(32, 0xFF0000, 0xFF00, 0xFF);
const DDPIXELFORMAT kA8R8G8B8 = Rgb(32, 0xFF0000, 0xFF00, 0xFF, static_cast<std::int32_t>(0xFF000000));
const DDPIXELFORMAT kR5G6B5 = Rgb(16, 0xF800, 0x7E0, 0x1F);
const DDPIXELFORMAT kX1R5G5B5 = Rgb(16, 0x7C00, 0x3E0, 0x1F);

// Adds to the viewer fixture a scratch directory, a hook into the run and a one-frame copy helper.
class ImagesTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Site(640, 480);
        // Process id and test name together keep test processes running side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("orvo-images-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // The observer records every marker for Count before it calls the hook. beforeLoop is not
        // cleared after use, so it fires again in each later run until a test resets it.
        c().traceObserver = [this](std::string_view m) {
            trace.emplace_back(m);
            if (m == "Line20" && beforeLoop) beforeLoop();
        };
    }
    void TearDown() override {
        // The format list is set through a free function and not through the fixture, so it would
        // outlast this test and reach the next one if it were not reset here.
        dx7::SetTextureFormatsOverride(std::nullopt);
        std::filesystem::remove_all(dir);
        ViewerTest::TearDown();
    }

    // Saves the pixels as a PNG in the scratch directory and returns its full path. A failed write
    // is reported, but the path is still returned.
    std::string WritePicture(const backend::Pixels& p, const std::string& name) {
        imaging::Image image;
        image.width = p.width;
        image.height = p.height;
        image.argb.assign(p.data.begin(), p.data.end());
        // Makes each pixel opaque without touching its colour: 0x00123456 becomes 0xFF123456, so
        // the markers survive the trip through the file.
        for (auto& px : image.argb) px |= 0xFF000000u;
        const std::string path = (dir / name).string();
        std::string error;
        EXPECT_TRUE(imaging::WritePng(path, image, error)) << error;
        return path;
    }

    // One single-frame run with a copy of the view into `target`.
    com::ComPtr<hosting::PictureBox> Snapshot() {
        // The box is measured in twips, 15 to the pixel, so 640 * 15 by 480 * 15 matches the 640 x
        // 480 site. A pixel of the box is then the same pixel of the view, with the view centre at
        // (320, 240).
        auto target = hosting::CreatePictureBox(form, 0, 0, 640 * 15, 480 * 15);
        Variant box = ObjectOf(target);
        // The request has to come before the run, as the single frame below is the one that serves
        // it.
        EXPECT_EQ(viewer->BltToPicBox(box), com::S_OK);
        EXPECT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
        return target;
    }

    std::size_t Count(const std::string& marker) const {
        return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), marker));
    }

    std::filesystem::path dir;
    std::function<void()> beforeLoop;  // runs once the device exists, before the frame loop
};

// Sends one marker picture through six entry points and reads back from the view which column and
// row of it ended up in the centre.
TEST_F(ImagesTest, EverySourceReachesTheCylinder) {
    const backend::Pixels picture = MarkerPicture(1024, 512);
    const std::string file = WritePicture(picture, "panorama.png");
    auto box = BoxShowing(form, picture);
    auto stdPicture = hosting::CreatePicture(picture);
    VARIANT_BOOL loaded = 0;

    // The two LoadPicture entries act at once, before the run. The four LoadTexture entries only
    // install beforeLoop, because they need the device that exists during the run.
    const std::vector<std::pair<const char*, std::function<void()>>> sources = {
        {"LoadPictureFromPictureBox",
         [&] {
             Variant v = ObjectOf(box);
             ASSERT_EQ(viewer->LoadPictureFromPictureBox(v), com::S_OK);
         }},
        {"LoadPictureFromSTDPicture",
         [&] { ASSERT_EQ(viewer->LoadPictureFromSTDPicture(stdPicture.get(), ""), com::S_OK); }},
        {"LoadTextureFromPictureBox",
         [&] {
             beforeLoop = [&] {
                 Variant v = ObjectOf(box);
                 EXPECT_EQ(viewer->LoadTextureFromPictureBox(v, &loaded), com::S_OK);
             };
         }},
        {"LoadTextureFromSTDPicture",
         [&] {
             beforeLoop = [&] {
                 EXPECT_EQ(viewer->LoadTextureFromSTDPicture(stdPicture.get(), &loaded), com::S_OK);
             };
         }},
        {"LoadTextureFromFile",
         [&] {
             beforeLoop = [&] { EXPECT_EQ(viewer->LoadTextureFromFile(file, &loaded), com::S_OK); };
         }},
        {"LoadTexture",
         [&] { beforeLoop = [&] { EXPECT_EQ(viewer->LoadTexture(file, &loaded), com::S_OK); }; }},
    };
    for (const auto& [name, prepare] : sources) {
        // Without this the previous entry's loader would run again during a LoadPicture entry and
        // hide a failure there.
        beforeLoop = nullptr;
        // The LoadPicture entries never write this flag, so it starts true for the common check
        // after the angles.
        loaded = VARIANT_TRUE;
        for (std::int32_t degrees : {0, 90, 270}) {
            prepare();  // every run releases its texture at the end, so each run loads anew
            viewer->SetAngle(degrees);
            auto target = Snapshot();
            const Texel centre = ReadMarker(target->ImagePixels().at(320, 240));
            // The 1024 columns span the full turn, so 90 degrees is column 256 and 270 degrees is
            // column 768.
            const int expected = static_cast<int>(degrees / 360.0 * 1024);
            const int d = std::abs(centre.column - expected) % 1024;
            // Measures the distance around the seam: column 1023 where 0 is expected gives d =
            // 1023, and min(1023, 1) is 1, which passes.
            EXPECT_LE(std::min(d, 1024 - d), 1) << name << " at " << degrees;
            EXPECT_NEAR(centre.row, 256, 1) << name;
            // A pixel higher in the view must show a smaller row, so an upside-down picture fails
            // even though its centre row is right.
            EXPECT_LT(ReadMarker(target->ImagePixels().at(320, 100)).row, centre.row) << name;
        }
        EXPECT_EQ(loaded, VARIANT_TRUE) << name;
        EXPECT_TRUE(headless->MessageBoxes().empty()) << name;
    }
}

// Offers no 32-bit format at all, then tries the four direct loaders and the pending reload in the
// same run.
TEST_F(ImagesTest, OnlySixteenBitFormatsMakeEveryLoaderFail) {
    dx7::SetTextureFormatsOverride(std::vector<DDPIXELFORMAT>{kR5G6B5, kX1R5G5B5});
    const backend::Pixels picture = MarkerPicture(64, 32);
    const std::string file = WritePicture(picture, "small.png");
    auto box = BoxShowing(form, picture);
    auto stdPicture = hosting::CreatePicture(picture);
    std::vector<VARIANT_BOOL> results;
    beforeLoop = [&] {
        // Starts as true, so the first 0 has to be written by the loader.
        VARIANT_BOOL r = -1;
        Variant v = ObjectOf(box);
        EXPECT_EQ(viewer->LoadTexture(file, &r), com::S_OK);
        results.push_back(r);
        EXPECT_EQ(viewer->LoadTextureFromFile(file, &r), com::S_OK);
        results.push_back(r);
        EXPECT_EQ(viewer->LoadTextureFromSTDPicture(stdPicture.get(), &r), com::S_OK);
        results.push_back(r);
        EXPECT_EQ(viewer->LoadTextureFromPictureBox(v, &r), com::S_OK);
        results.push_back(r);
        EXPECT_FALSE(c().ddsTexture);
        // A load that ends without a texture takes the device back and resets the pointer.
        EXPECT_TRUE(c().objDIMouse->IsAcquired());
        EXPECT_EQ(hosting::Screen::MousePointer(), 0);
    };
    Variant v = ObjectOf(box);
    // Leaves a reload pending for the run. That reload is the source of the single message box
    // expected below; the four direct loads report through their result and show none.
    viewer->LoadPictureFromPictureBox(v);
    Snapshot();
    EXPECT_EQ(results, (std::vector<VARIANT_BOOL>{0, 0, 0, 0}));
    ASSERT_EQ(headless->MessageBoxes().size(), 1u);
    EXPECT_EQ(headless->MessageBoxes()[0].text, "ERROR: Could not load texture!");
    EXPECT_EQ(headless->MessageBoxes()[0].caption, "ERROR!");
    EXPECT_EQ(headless->MessageBoxes()[0].style, 16);
    // The failed reload also uses up its request, so later frames do not try it again.
    EXPECT_EQ(c().bTextureReloadPending, 0);
}

TEST_F(ImagesTest, FormatSearchSkipsAlphaFourCcAndLuminance) {
    DDPIXELFORMAT fourcc{};
    fourcc.lFlags = DDPF_FOURCC;
    fourcc.lFourCC = 0x31545844;
    // Both unsuitable formats claim 32 bits, so a search that looked at the bit count alone would
    // pick one of them.
    fourcc.lRGBBitCount = 32;
    DDPIXELFORMAT luminance{};
    luminance.lFlags = DDPF_LUMINANCE;
    luminance.lRGBBitCount = 32;
    // The only acceptable format stands last, behind the four that have to be passed over.
    dx7::SetTextureFormatsOverride(
        std::vector<DDPIXELFORMAT>{fourcc, luminance, kA8R8G8B8, kR5G6B5, kX8R8G8B8});
    const std::string file = WritePicture(MarkerPicture(1000, 500), "odd.png");
    beforeLoop = [&] {
        VARIANT_BOOL r = 0;
        ASSERT_EQ(viewer->LoadTextureFromFile(file, &r), com::S_OK);
        EXPECT_EQ(r, VARIANT_TRUE);
        DDSURFACEDESC2 desc{};
        c().ddsTexture->GetSurfaceDesc(desc);
        EXPECT_EQ(desc.ddpfPixelFormat.lRGBBitCount, 32);
        EXPECT_EQ(desc.ddpfPixelFormat.lFlags & DDPF_ALPHAPIXELS, 0);
        // No size rounding: 1000 x 500 stays 1000 x 500.
        EXPECT_EQ(desc.lWidth, 1000);
        EXPECT_EQ(desc.lHeight, 500);
        // The new surface must also be bound to stage 0, not merely stored in the control.
        EXPECT_EQ(c().objD3DDevice->Texture(0), c().ddsTexture.get());
    };
    Snapshot();
}

TEST_F(ImagesTest, MissingFilesKeepThePreviousTexture) {
    const std::string file = WritePicture(MarkerPicture(64, 32), "first.png");
    const std::string missing = (dir / "missing.png").string();
    beforeLoop = [&] {
        VARIANT_BOOL r = 0;
        ASSERT_EQ(viewer->LoadTexture(file, &r), com::S_OK);
        // Kept as a bare address to tell whether the surface was replaced; it holds no reference.
        DirectDrawSurface7* first = c().ddsTexture.get();
        r = -1;
        EXPECT_EQ(viewer->LoadTexture(missing, &r), com::S_OK);
        EXPECT_EQ(r, VARIANT_FALSE);
        EXPECT_EQ(c().ddsTexture.get(), first);
        EXPECT_EQ(c().objD3DDevice->Texture(0), first);

        // The two file loaders report the same failure differently: LoadTexture returns S_OK with
        // a false result, LoadTextureFromFile returns a failing status.
        EXPECT_TRUE(com::Failed(viewer->LoadTextureFromFile(missing, &r)));
        EXPECT_EQ(c().objD3DDevice->Texture(0), first);
        // A damaged file is no better: truncated in the middle of its data.
        const std::string damaged = (dir / "damaged.png").string();
        std::filesystem::copy_file(file, damaged);
        // Half the length keeps the start of the PNG intact, so the file opens and the failure
        // comes while it is being read.
        std::filesystem::resize_file(damaged, std::filesystem::file_size(file) / 2);
        EXPECT_EQ(viewer->LoadTexture(damaged, &r), com::S_OK);
        EXPECT_EQ(r, VARIANT_FALSE);
        EXPECT_TRUE(com::Failed(viewer->LoadTextureFromFile(damaged, &r)));
        EXPECT_EQ(c().objD3DDevice->Texture(0), first);
        EXPECT_TRUE(c().objDIMouse->IsAcquired());
        EXPECT_EQ(hosting::Screen::MousePointer(), 0);

        // Two successful loads: the second is bound, the first released.
        ASSERT_EQ(viewer->LoadTexture(file, &r), com::S_OK);
        // The first surface may be gone by now, so its address is compared and never followed.
        EXPECT_NE(c().ddsTexture.get(), first);
        EXPECT_EQ(c().objD3DDevice->Texture(0), c().ddsTexture.get());
    };
    Snapshot();
}

// A load gives the device back only if the component is not paused; otherwise a load during a
// pause would end the pause for the mouse.
TEST_F(ImagesTest, LoadersGiveTheMouseDeviceBackUnlessPaused) {
    const std::string file = WritePicture(MarkerPicture(64, 32), "p.png");
    beforeLoop = [&] {
        VARIANT_BOOL r = 0;
        ASSERT_EQ(viewer->LoadTextureFromFile(file, &r), com::S_OK);
        EXPECT_TRUE(c().objDIMouse->IsAcquired());
        viewer->PauseComponent();
        ASSERT_EQ(viewer->LoadTextureFromFile(file, &r), com::S_OK);
        EXPECT_FALSE(c().objDIMouse->IsAcquired());
        viewer->ResumeComponent();
        EXPECT_TRUE(c().objDIMouse->IsAcquired());
        ASSERT_EQ(viewer->LoadTexture(file, &r), com::S_OK);
        EXPECT_TRUE(c().objDIMouse->IsAcquired());
    };
    Snapshot();
}

// Both sources store the panorama size in twips at once, before any frame has run.
TEST_F(ImagesTest, PictureSourcesRecordTheSizeInTwips) {
    auto box = BoxShowing(form, MarkerPicture(640, 480));
    Variant v = ObjectOf(box);
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(v), com::S_OK);
    // At 96 pixels to the inch, 640 pixels are 640 / 96 * 2540 = 16933.3 HIMETRIC, held as 16933.
    // Turning that back into twips gives 9599.8, so a conversion from it must round, not truncate,
    // to reach 9600.
    EXPECT_EQ(box->Image()->Width(), 16933);
    EXPECT_EQ(box->Image()->Height(), 12700);
    EXPECT_EQ(c().lPanoramaWidth, 9600);
    EXPECT_EQ(c().lPanoramaHeight, 7200);
    EXPECT_EQ(c().bTextureReloadPending, -1);

    auto inch = hosting::CreatePicture(MarkerPicture(96, 48));  // 2540 x 1270 HIMETRIC
    ASSERT_EQ(inch->Width(), 2540);
    // 96 pixels are one inch, hence 1440 twips, and 48 pixels are 720. The path names no existing
    // folder and the call still succeeds.
    ASSERT_EQ(viewer->LoadPictureFromSTDPicture(inch.get(), "/no/such/folder"), com::S_OK);
    EXPECT_EQ(c().lPanoramaWidth, 1440);
    EXPECT_EQ(c().lPanoramaHeight, 720);
}

TEST_F(ImagesTest, TwoBoxesBeforeAFrameGiveOneReloadFromTheSecond) {
    auto first = BoxShowing(form, MarkerPicture(64, 32));
    auto second = BoxShowing(form, MarkerPicture(128, 64));
    Variant a = ObjectOf(first), b = ObjectOf(second);
    viewer->LoadPictureFromPictureBox(a);
    viewer->LoadPictureFromPictureBox(b);
    // The second call has already replaced the first one's size: 128 * 15 = 1920 twips.
    EXPECT_EQ(c().lPanoramaWidth, 128 * 15);
    beforeLoop = nullptr;
    // Replaces the observer from SetUp, so it has to record the markers itself or Count would find
    // nothing. The texture is checked from in here because the run releases it at its end.
    c().traceObserver = [this](std::string_view m) {
        trace.emplace_back(m);
        if (m == "Line23") {
            // The frame has run: the texture came from the second box.
            ASSERT_TRUE(c().ddsTexture);
            EXPECT_EQ(c().ddsTexture->Width(), 128);
        }
    };
    Snapshot();
    EXPECT_EQ(Count("Line21"), 1u);
    EXPECT_EQ(c().bTextureReloadPending, 0);
    // The cast makes both sides the same interface pointer. The source stays referenced after its
    // request has been served.
    EXPECT_EQ(c().picPendingTextureSource.get(), static_cast<com::IDispatch*>(second.get()));
}

TEST_F(ImagesTest, CopiesServeEachRequestOnceAndOnlyTheLastBox) {
    auto first = hosting::CreatePictureBox(form, 0, 0, 640 * 15, 480 * 15);
    auto second = hosting::CreatePictureBox(form, 0, 0, 640 * 15, 480 * 15);
    // A copy taken before the run, to show later that the replaced target was never drawn into.
    const backend::Pixels blank = first->ImagePixels();
    Variant a = ObjectOf(first), b = ObjectOf(second);
    viewer->BltToPicBox(a);
    viewer->BltToPicBox(b);
    // The request for picMain is kept apart from the box target, so it neither replaces the second
    // box nor is replaced by it.
    viewer->DoBltToPicMain();
    ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
    EXPECT_EQ(first->ImagePixels().data, blank.data);
    // The mask drops the top byte, so only the colour is compared.
    EXPECT_EQ(second->ImagePixels().at(320, 240) & 0xFFFFFF, 0xFFFFFFu);  // the untextured cylinder
    EXPECT_EQ(c().picMain->ImagePixels().at(320, 240) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(c().picBltTarget);
    EXPECT_EQ(c().bBltToPicMainRequested, 0);
}

TEST_F(ImagesTest, CopyIntoAWindowGrownSinceInitIsStretched) {
    viewer->MoveSite(RECT{0, 0, 400, 300});
    user32::MoveWindow(form, 0, 0, 600, 400);
    // Init, BuildCylinder and MainLoop are called one by one here, so that the site can grow
    // between them.
    ASSERT_EQ(c().Init(c().lMainHwnd), VARIANT_TRUE);
    float r = 100, h = 700, z = 100;
    D3DVECTOR size{r, h, z};
    std::int32_t n = 254;
    c().BuildCylinder(size, n);
    // Grows the site from the 400 x 300 it had at Init to 500 x 375, a factor of 1.25 both ways.
    viewer->MoveSite(RECT{0, 0, 500, 375});
    auto target = hosting::CreatePictureBox(form, 0, 0, 600 * 15, 400 * 15);
    const std::uint32_t untouched = target->ImagePixels().at(550, 390);
    Variant v = ObjectOf(target);
    viewer->BltToPicBox(v);
    c().MainLoop(VARIANT_TRUE);
    EXPECT_EQ(c().rPicBlt, (RECT{0, 0, 500, 375}));
    // (499, 374) is the last pixel inside the grown rectangle, and an unstretched 400 x 300 copy
    // would not reach it. (550, 390) lies outside and must keep its old value.
    EXPECT_EQ(target->ImagePixels().at(499, 374) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(target->ImagePixels().at(550, 390), untouched);
}

TEST_F(ImagesTest, ObjectsThatAreNoPictureBoxesAreRefused) {
    // One argument is an object of the wrong kind and the other is no object at all; both must
    // give the same error.
    Variant timer = ObjectOf(com::ComPtr<com::IDispatch>(hosting::CreateTimer(100, false)));
    Variant number(std::int32_t{7});
    for (Variant* arg : {&timer, &number}) {
        EXPECT_EQ(viewer->BltToPicBox(*arg), com::CTL_E_TYPEMISMATCH);
        EXPECT_EQ(viewer->LoadPictureFromPictureBox(*arg), com::CTL_E_TYPEMISMATCH);
    }
    com::ComPtr<com::IDispatch> box(hosting::CreatePictureBox(form, 0, 0, 150, 150));
    EXPECT_EQ(viewer->LoadPictureFromSTDPicture(box.get(), ""), com::CTL_E_TYPEMISMATCH);
    VARIANT_BOOL loaded = -1;
    EXPECT_EQ(viewer->LoadTextureFromSTDPicture(box.get(), &loaded), com::CTL_E_TYPEMISMATCH);
    // A refused call must leave no target, source or request behind for a later run to act on.
    EXPECT_FALSE(c().picBltTarget);
    EXPECT_FALSE(c().picPendingTextureSource);
    EXPECT_EQ(c().bTextureReloadPending, 0);
    // Loaders called while no engine runs find no device.
    VARIANT_BOOL r = 0;
    // Here too the two loaders differ: LoadTexture answers S_OK with false, LoadTextureFromFile
    // returns an error status.
    EXPECT_EQ(viewer->LoadTexture("x.png", &r), com::S_OK);
    EXPECT_EQ(r, VARIANT_FALSE);
    EXPECT_EQ(viewer->LoadTextureFromFile("x.png", &r), com::CTL_E_OBJECTNOTSET);
}

}  // namespace
}  // namespace orvo::testing
