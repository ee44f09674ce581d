// Soak: the engine kept running headless while a host and a user do everything at random
// (motion, hotspot clicks, Escape and presses, picture reloads, angle requests, snapshots,
// form resizes). Every request must be served, the view, the pointer and the clip must stay
// consistent, and resident memory must stay flat once warmed up.
//
// ORVO_SOAK_SECONDS sets the length (default 20 s; an hour by hand:
//   ORVO_SOAK_SECONDS=3600 build/release/bin/control_tests --gtest_filter='Soak*'
// ). ORVO_SOAK_SEED picks the random sequence.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "host_objects.h"
#include "hosting/form.h"
#include "pump.h"
#include "render/full_turn.h"
#include "viewer_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVO_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVO_SOAK_SANITIZED 1
#endif
#endif

namespace orvo::testing {
namespace {

using com::Variant;

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    return end && *end == 0 && d > 0 ? d : fallback;
}

// Resident set size in bytes.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

class SoakTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        host = std::make_unique<hosting::Form>(100, 50, 320, 240);
        host->SiteControl(viewer.get());
        c().traceObserver = [this](std::string_view m) {
            if (m == "Line21") ++reloadsServed;
            if (m == "Line22") ++anglesServed;
        };
        boxes[0] = BoxShowing(host->hWnd(), MarkerPicture(256, 128));
        boxes[1] = BoxShowing(host->hWnd(), MarkerPicture(128, 64));
        target = hosting::CreatePictureBox(host->hWnd(), 0, 0, 320 * 15, 240 * 15);
        actions = com::Make<RecordingActions>();
        hotspots = hosting::CreateControlArray();
        timer = hosting::CreateTimer(0, true);  // the host's timed-event timer
        // Element 0 gives the panorama's pointer; 1 and 2 are hotspots on the picture.
        for (std::int16_t i = 0; i < 3; ++i) {
            auto image = hosting::CreateImageControl(host->hWnd(), 600.0f * i, 300.0f,
                                                     i ? 900.0f : 1.0f, 1200.0f);
            image->SetMousePointer(i == 0 ? 0 : 2 + i);
            hotspots->Add(com::ComPtr<com::IDispatch>(image), i);
        }
        Variant h = ObjectOf(hotspots), t = ObjectOf(timer), a = ObjectOf(actions);
        ASSERT_EQ(viewer->PassHotspotsReference(h), com::S_OK);
        ASSERT_EQ(viewer->PassTimedEventReference(t), com::S_OK);
        ASSERT_EQ(viewer->PassActionObjectReference(a), com::S_OK);
    }
    void TearDown() override {
        headless->onPresent = nullptr;
        headless->onClipChanged = nullptr;
        for (int i = 0; i < 3; ++i) hosting::DoEvents();
        host.reset();
        ViewerTest::TearDown();
    }

    // What a consistent frame shows, checked after each one.
    void CheckConsistent() {
        const D3DVECTOR& a = c().udtViewAngles;
        ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && a.z == 0.0f);
        ASSERT_GE(a.x, 0.0f);
        ASSERT_LE(a.x, kFullTurn);
        ASSERT_GE(a.y, 0.0f);
        ASSERT_LE(a.y, 2 * kFullTurn + 0.001f);  // headings are not wrapped: up to 720 degrees
        const std::int16_t pointer = c().picMain->MousePointer();
        if (c().bMouseLocked != VARIANT_TRUE) {
            ASSERT_EQ(pointer, 1);  // a still frame shows the arrow
            ASSERT_FALSE(headless->CursorClip().has_value());
        } else {
            ASSERT_TRUE(pointer == 1 || pointer == 2 || pointer == 3 || pointer == 4) << pointer;
            // The cursor is held on one pixel (the centre of the render window as it was
            // when the capture was made; see ClipIsTheCentre).
            const auto clip = headless->CursorClip();
            ASSERT_TRUE(clip.has_value());
            ASSERT_EQ(clip->Right - clip->Left, 1);
            ASSERT_EQ(clip->Bottom - clip->Top, 1);
        }
    }
    // Each capture clips the cursor to the centre pixel of the render window as it is then.
    void ClipIsTheCentre(const std::optional<RECT>& clip) {
        if (!clip) return;
        RECT r{};
        GetWindowRect(c().picMain->hWnd(), &r);
        EXPECT_EQ(clip->Left, r.Left + (r.Right - r.Left) / 2);
        EXPECT_EQ(clip->Top, r.Top + (r.Bottom - r.Top) / 2);
        ++captures;
    }

    // One thing a host or a user does, in the yield after a frame.
    void Act(std::mt19937& random) {
        const int what = std::uniform_int_distribution<int>(0, 99)(random);
        auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        backend::InputEvent e;
        e.window = c().picMain->hWnd();
        if (what < 40) {
            headless->InjectMouseMotion(number(-40, 40), number(-25, 25));
        } else if (what < 50) {
            e.kind = backend::InputEvent::Kind::MouseDown;
            e.button = what < 47 ? 1 : 4;
            headless->InjectInput(e);  // a click on a hotspot, or a capture
            ++events;
        } else if (what < 55) {
            e.kind = backend::InputEvent::Kind::KeyDown;
            e.keyCode = 27;
            headless->InjectInput(e);
            ++events;
        } else if (what < 60) {
            e.kind = backend::InputEvent::Kind::MouseDown;
            e.button = 2;
            headless->InjectInput(e);
            ++events;
        } else if (what < 70) {
            Variant b = ObjectOf(boxes[number(0, 1)]);
            ASSERT_EQ(viewer->LoadPictureFromPictureBox(b), com::S_OK);
            ++reloadsRequested;
        } else if (what < 80) {
            const int degrees = number(-720, 720);
            ASSERT_EQ(viewer->SetAngle(degrees == -1 ? 0 : degrees), com::S_OK);  // -1 asks nothing
            ++anglesRequested;
        } else if (what < 90) {
            Variant t = ObjectOf(target);
            ASSERT_EQ(viewer->BltToPicBox(t), com::S_OK);
            ++snapshotsRequested;
        } else if (what < 95) {
            ASSERT_EQ(viewer->DoBltToPicMain(), com::S_OK);
            ++snapshotsRequested;
        } else {
            host->Resize(number(64, 480), number(48, 360));
            ++resizes;
        }
    }

    std::unique_ptr<hosting::Form> host;
    com::ComPtr<hosting::PictureBox> boxes[2], target;
    com::ComPtr<RecordingActions> actions;
    com::ComPtr<hosting::ControlArray> hotspots;
    com::ComPtr<hosting::Timer> timer;
    std::int64_t reloadsRequested = 0, reloadsServed = 0, anglesRequested = 0, anglesServed = 0;
    std::int64_t snapshotsRequested = 0, events = 0, resizes = 0;
    std::int64_t captures = 0;
};

TEST_F(SoakTest, EngineRunsOnWithEveryRequestServedAndMemoryFlat) {
#ifdef ORVO_SOAK_SANITIZED
    // Under the sanitizers the soak looks for leaks and misuse; their quarantine makes
    // resident memory meaningless, and a short run does.
    const double seconds = EnvNumber("ORVO_SOAK_SECONDS", 5);
    const bool checkMemory = false;
#else
    const double seconds = EnvNumber("ORVO_SOAK_SECONDS", 20);
    const bool checkMemory = true;
#endif
    std::mt19937 random(static_cast<std::uint32_t>(EnvNumber("ORVO_SOAK_SEED", 2024)));
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const std::int64_t rssStart = ResidentBytes();
    // Resident size after every frame. Its baseline (the least in a stretch of the run) is
    // what a leak raises; the peaks are transient (a resize's new image beside the old one).
    struct Sample {
        double t;
        std::int64_t rss;
    };
    std::vector<Sample> samples;
    auto baseline = [&](double from, double to) {
        std::int64_t least = INT64_MAX;
        for (const Sample& x : samples)
            if (x.t >= from && x.t < to) least = std::min(least, x.rss);
        return least;
    };
    const double warmUp = std::min(5.0, seconds / 4);
    std::int64_t frames = 0, copiesMissed = 0;
    bool pendingCopy = false;

    bool acting = false;
    headless->onClipChanged = [&](const std::optional<RECT>& clip) { ClipIsTheCentre(clip); };
    headless->onPresent = [&](const RECT&) {
        if (acting || c().bEngineRunning != VARIANT_TRUE) return;  // the host's own painting
        ++frames;
        // Inside the frame, as it presents: what the yield before asked for is served, and
        // the pointer and the clip are those of this frame.
        if (pendingCopy && (c().picBltTarget || c().bBltToPicMainRequested)) ++copiesMissed;
        pendingCopy = false;
        EXPECT_EQ(c().bTextureReloadPending, 0);
        EXPECT_EQ(c().lRequestedAnglePlusOne, 0);
        CheckConsistent();
        hosting::PostTask([&] {
            const double t = elapsed();
            samples.push_back({t, ResidentBytes()});
            if (t >= seconds) {
                viewer->StopEngine();
                return;
            }
            const std::int64_t before = snapshotsRequested;
            acting = true;
            Act(random);
            acting = false;
            pendingCopy = snapshotsRequested != before;
        });
    };
    ASSERT_EQ(viewer->StartEngine(), com::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return c().bEngineRunning == 0 && frames > 0; }, seconds + 60));
    const std::int64_t rssEnd = ResidentBytes();
    const double stretch = std::max(1.0, seconds / 5);
    const std::int64_t rssWarm = baseline(warmUp, warmUp + stretch);
    const std::int64_t rssLast = baseline(seconds - stretch, seconds + 1);
    std::int64_t rssPeak = 0;
    for (const Sample& x : samples)
        if (x.t >= warmUp) rssPeak = std::max(rssPeak, x.rss);

    // One request at most in each yield: each is served by the next frame, once.
    EXPECT_GT(reloadsRequested, 0);
    EXPECT_EQ(reloadsServed, reloadsRequested);
    EXPECT_EQ(anglesServed, anglesRequested);
    EXPECT_EQ(copiesMissed, 0);
    EXPECT_TRUE(headless->MessageBoxes().empty());
    std::printf("soak: %.0f s, %lld frames, %lld input events, %lld reloads requested and %lld "
                "served, %lld angles requested and %lld served, %lld copies, %lld resizes, %lld captures; "
                "resident memory %lld KB at start, %lld KB after warm-up, %lld KB in the "
                "last stretch, %lld KB at the end (peaks to %lld KB)\n",
                elapsed(), static_cast<long long>(frames), static_cast<long long>(events),
                static_cast<long long>(reloadsRequested), static_cast<long long>(reloadsServed),
                static_cast<long long>(anglesRequested), static_cast<long long>(anglesServed),
                static_cast<long long>(snapshotsRequested), static_cast<long long>(resizes),
                static_cast<long long>(captures),
                static_cast<long long>(rssStart / 1024), static_cast<long long>(rssWarm / 1024),
                static_cast<long long>(rssLast / 1024), static_cast<long long>(rssEnd / 1024),
                static_cast<long long>(rssPeak / 1024));
    if (checkMemory) {
        EXPECT_LE(rssLast - rssWarm, 512 * 1024);
    }
}

}  // namespace
}  // namespace orvo::testing
