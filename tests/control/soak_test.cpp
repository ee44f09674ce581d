// Soak: the engine runs headless for a long time under a seeded stream of what a user and a
// host do (motion, hotspot clicks, Escape, presses, picture reloads, angle requests, snapshots,
// form resizes). Every request is served, the view, the pointer and the clip stay consistent,
// and resident memory stays flat once the caches have warmed up.
//
//   ORVO_SOAK_SECONDS=3600 ORVO_SOAK_SEED=7 build/release/bin/control_tests --gtest_filter='Soak*'
//
// runs it for an hour by hand (default 60 s, 20 s under the sanitizers, whose allocator keeps
// freed memory in quarantine: the memory check is skipped there).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "host_objects.h"
#include "hosting/message_loop.h"
#include "pump.h"
#include "render/full_turn.h"
#include "user32/user32.h"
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

#ifdef ORVO_SOAK_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    return end && *end == 0 && d > 0 ? d : fallback;
}

// Resident set size in bytes.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

struct Figures {
    std::uint64_t frames = 0, events = 0, clicks = 0, hotspotHits = 0, escapes = 0;
    std::uint64_t reloads = 0, reloadsServed = 0, angles = 0, anglesServed = 0;
    std::uint64_t snapshots = 0, snapshotsServed = 0, resizes = 0, menusShown = 0, menusHidden = 0;
    std::uint64_t captures = 0;
};

class SoakTest : public ViewerTest {
protected:
    // Each present: what the frame served and the state it showed, before the yield that
    // follows dispatches anything new.
    void Presented() {
        CheckServed();
        CheckConsistent();
    }

    // One pass of the host inside the frame loop's yield: one random thing a frame, and
    // now and then a checkpoint.
    void Pass() {
        if (headless->PresentCount() == lastPresents) return;  // no frame since the last pass
        lastPresents = headless->PresentCount();
        // The host's menu calls, taken as they come: the record holds only the latest.
        for (const std::string& call : actions->calls)
            ++(call == "ShowMenu" ? figures.menusShown : figures.menusHidden);
        actions->calls.clear();
        if (checkpointFrame && lastPresents > checkpointFrame) {
            Sample();
            checkpointFrame = 0;
        }
        if (hosting::Now() >= end && !checkpointFrame && !rss.empty() && lastCheckpoint >= end) {
            viewer->StopEngine();
            return;
        }
        if (hosting::Now() >= nextCheckpoint && !checkpointFrame) {
            Checkpoint();
            return;
        }
        Act();
    }

    // What the engine holds depends on the picture shown and the window's size, so memory is
    // compared in one state: the first panorama in the first window, reached by requests
    // that the next frame serves.
    void Checkpoint() {
        Variant box = ObjectOf(panoramas.front());
        ASSERT_EQ(viewer->LoadPictureFromPictureBox(box), com::S_OK);
        reloadPending = true;
        ++figures.reloads;
        Resize(kWidth, kHeight);
        checkpointFrame = headless->PresentCount();
        lastCheckpoint = hosting::Now();
        nextCheckpoint = lastCheckpoint + 1;
    }
    // Freed memory that the allocator keeps for later is returned first: what stays
    // resident is what is held.
    void Sample() {
        ::malloc_trim(0);
        const long bytes = ResidentBytes();
        if (lastCheckpoint >= warmUp) rss.push_back(bytes);
    }

    // Each capture clips the cursor to the centre pixel of the render window as it is then.
    void ClipChanged(const std::optional<RECT>& clip) {
        if (!clip) return;
        RECT r{};
        GetWindowRect(c().picMain->hWnd(), &r);
        EXPECT_EQ(clip->Left, r.Left + (r.Right - r.Left) / 2);
        EXPECT_EQ(clip->Top, r.Top + (r.Bottom - r.Top) / 2);
        ++figures.captures;
    }

    void Resize(int w, int h) {
        user32::MoveWindow(form, 0, 0, w, h);
        ASSERT_EQ(viewer->MoveSite(RECT{0, 0, w, h}), com::S_OK);
        if (c().bMouseLocked) {  // the cursor is held on the new centre
            ASSERT_EQ(viewer->LockMouse(), com::S_OK);
            const std::optional<RECT> clip = headless->CursorClip();
            ASSERT_TRUE(clip.has_value());
            ASSERT_EQ(clip->Left, w / 2);
            ASSERT_EQ(clip->Top, h / 2);
        }
    }

    void CheckServed() {
        if (reloadPending) {
            ASSERT_EQ(c().bTextureReloadPending, 0) << "a reload was not served by the next frame";
            ++figures.reloadsServed;
            reloadPending = false;
        }
        if (anglePending) {
            ASSERT_EQ(c().lRequestedAnglePlusOne, 0) << "an angle was not served by the next frame";
            const float yaw = c().udtViewAngles.y;
            const float expected = static_cast<float>(requestedAngle * 3.141592 / 180);
            // The same direction (negative headings turn the same way as their positive twins).
            ASSERT_NEAR(std::remainder(double(yaw) - expected, double(kFullTurn)), 0, 1e-3)
                << requestedAngle;
            ASSERT_EQ(c().udtViewAngles.x, 0.0f);  // levelled
            ++figures.anglesServed;
            anglePending = false;
        }
        if (snapshotPending) {
            ASSERT_FALSE(c().picBltTarget) << "a snapshot was not served by the next frame";
            ASSERT_EQ(c().bBltToPicMainRequested, 0) << "a copy was not served by the next frame";
            ++figures.snapshotsServed;
            snapshotPending = false;
        }
    }

    void CheckConsistent() {
        const D3DVECTOR& a = c().udtViewAngles;
        ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y)) << a.x << " " << a.y;
        ASSERT_EQ(a.z, 0.0f);
        ASSERT_GE(a.x, 0.0f);
        ASSERT_LE(a.x, kFullTurn);
        ASSERT_GE(a.y, 0.0f);
        ASSERT_LE(a.y, 2 * kFullTurn + 0.001f);  // headings are not wrapped: up to 720 degrees
        if (c().bMouseLocked) {
            // The arrow in still frames, else the pointer of the hotspot at the view centre
            // (2 or 13) or of element 0 (0).
            const std::int16_t pointer = c().picMain->MousePointer();
            ASSERT_TRUE(pointer == 0 || pointer == 1 || pointer == 2 || pointer == 13) << pointer;
            // The cursor is held on one pixel: the clip is that pixel.
            const std::optional<RECT> clip = headless->CursorClip();
            ASSERT_TRUE(clip.has_value());
            ASSERT_EQ(clip->Right - clip->Left, 1);
            ASSERT_EQ(clip->Bottom - clip->Top, 1);
            ASSERT_EQ(headless->CursorPos().x, clip->Left);
            ASSERT_EQ(headless->CursorPos().y, clip->Top);
        } else {
            ASSERT_FALSE(headless->CursorClip().has_value()) << "a free cursor is clipped";
            ASSERT_EQ(c().picMain->MousePointer(), 1) << "a free cursor shows the arrow";
        }
    }

    void Act() {
        ++figures.events;
        const HWND render = c().picMain->hWnd();
        switch (std::uniform_int_distribution<int>(0, 19)(random)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7: {
                std::uniform_int_distribution<int> d(-40, 40);
                headless->InjectMouseMotion(d(random), d(random));
                break;
            }
            case 8:
            case 9: {  // a left click on the view: captures the cursor, hits hotspots
                backend::InputEvent e;
                e.kind = backend::InputEvent::Kind::MouseDown;
                e.window = render;
                e.button = 1;
                headless->InjectInput(e);
                ++figures.clicks;
                break;
            }
            case 10: {  // Escape releases the cursor and shows the host's menu
                backend::InputEvent e;
                e.kind = backend::InputEvent::Kind::KeyDown;
                e.window = render;
                e.keyCode = 27;
                headless->InjectInput(e);
                ++figures.escapes;
                break;
            }
            case 11: {  // a right or middle press
                backend::InputEvent e;
                e.kind = backend::InputEvent::Kind::MouseDown;
                e.window = render;
                e.button = random() % 2 ? 2 : 4;
                headless->InjectInput(e);
                break;
            }
            case 12:
            case 13: {
                Variant box = ObjectOf(panoramas[random() % panoramas.size()]);
                ASSERT_EQ(viewer->LoadPictureFromPictureBox(box), com::S_OK);
                reloadPending = true;
                ++figures.reloads;
                break;
            }
            case 14:
            case 15: {
                requestedAngle = std::uniform_int_distribution<int>(-720, 720)(random);
                if (requestedAngle == -1) requestedAngle = 0;  // -1 asks for nothing
                ASSERT_EQ(viewer->SetAngle(requestedAngle), com::S_OK);
                anglePending = true;
                ++figures.angles;
                break;
            }
            case 16:
            case 17: {
                Variant target = ObjectOf(snapshot);
                if (random() % 3 == 0)
                    ASSERT_EQ(viewer->DoBltToPicMain(), com::S_OK);
                else
                    ASSERT_EQ(viewer->BltToPicBox(target), com::S_OK);
                snapshotPending = true;
                ++figures.snapshots;
                break;
            }
            case 18: {  // the host resizes its form
                std::uniform_int_distribution<int> w(32, 480), h(24, 360);
                Resize(w(random), h(random));
                ++figures.resizes;
                break;
            }
            case 19: {  // the host reads a clicked hotspot and clears it
                std::int16_t hit = 0;
                ASSERT_EQ(viewer->GetClickedHotspot(&hit), com::S_OK);
                if (hit) {
                    ++figures.hotspotHits;
                    Variant ignored;
                    ASSERT_EQ(viewer->ResetClickedHotspot(&ignored), com::S_OK);
                }
                break;
            }
        }
    }

    std::mt19937 random;
    Figures figures;
    std::vector<com::ComPtr<hosting::PictureBox>> panoramas;
    com::ComPtr<hosting::PictureBox> snapshot;
    com::ComPtr<RecordingActions> actions;
    static constexpr int kWidth = 320, kHeight = 240;
    double end = 0, warmUp = 0, nextCheckpoint = 0, lastCheckpoint = 0;
    std::uint64_t lastPresents = 0, checkpointFrame = 0;
    std::vector<long> rss;  // at each checkpoint after warm-up
    bool reloadPending = false, anglePending = false, snapshotPending = false;
    int requestedAngle = 0;
};

TEST_F(SoakTest, EngineServesEveryRequestAndMemoryStaysFlat) {
    const double seconds = EnvNumber("ORVO_SOAK_SECONDS", kSanitized ? 20 : 60);
    random.seed(static_cast<std::uint32_t>(EnvNumber("ORVO_SOAK_SEED", 1)));
    c().traceObserver = nullptr;  // the fixture's trace record would grow with every frame
    Site(kWidth, kHeight);
    // Hotspots over a 3600 x 1800 twips panorama, a host timer and an action object.
    auto hotspots = hosting::CreateControlArray();
    hotspots->Add(com::ComPtr<com::IDispatch>(
                      hosting::CreateImageControl(c().picMain->hWnd(), 0, 0, 3600, 1800)),
                  0);
    for (std::int16_t i = 1; i <= 6; ++i) {
        auto image = hosting::CreateImageControl(c().picMain->hWnd(), i * 500.0f, 300.0f * (i % 4),
                                                 400, 600);
        image->SetMousePointer(i % 2 ? 2 : 13);
        hotspots->Add(com::ComPtr<com::IDispatch>(image), i);
    }
    auto timer = hosting::CreateTimer(60000, true);
    actions = com::Make<RecordingActions>();
    Variant h = ObjectOf(hotspots), t = ObjectOf(timer), a = ObjectOf(actions);
    ASSERT_EQ(viewer->PassHotspotsReference(h), com::S_OK);
    ASSERT_EQ(viewer->PassTimedEventReference(t), com::S_OK);
    ASSERT_EQ(viewer->PassActionObjectReference(a), com::S_OK);
    for (auto [w, h2] : {std::pair{240, 120}, std::pair{512, 256}, std::pair{100, 300}})
        panoramas.push_back(BoxShowing(form, MarkerPicture(w, h2)));
    snapshot = hosting::CreatePictureBox(form, 0, 0, 160 * 15, 120 * 15);

    Variant first = ObjectOf(panoramas.front());
    ASSERT_EQ(viewer->LoadPictureFromPictureBox(first), com::S_OK);
    ::malloc_trim(0);
    const long rssStart = ResidentBytes();
    const double start = hosting::Now();
    warmUp = start + std::min(10.0, seconds / 4);
    end = start + seconds;
    nextCheckpoint = start + 1;
    headless->onPresent = [this](const RECT&) { Presented(); };
    headless->onClipChanged = [this](const std::optional<RECT>& clip) { ClipChanged(clip); };
    hosting::SetPassHook([this] {
        Pass();
        if (::testing::Test::HasFatalFailure()) viewer->StopEngine();
    });
    ASSERT_EQ(viewer->StartEngine(), com::S_OK);
    const bool ended =
        PumpUntil([&] { return hosting::Now() > end && !c().bEngineRunning; }, seconds + 30);
    hosting::SetPassHook(nullptr);
    headless->onPresent = nullptr;
    headless->onClipChanged = nullptr;
    ASSERT_TRUE(ended) << "the engine did not stop";
    if (HasFatalFailure()) return;
    ASSERT_GE(rss.size(), 2u) << "no checkpoints after warm-up";
    const long rssWarm = rss.front(), rssEnd = rss.back();
    const long rssPeak = *std::max_element(rss.begin(), rss.end());
    figures.frames = headless->PresentCount();

    std::printf(
        "soak: %.0f s, seed %u: %llu frames, %llu events (%llu clicks, %llu hotspot hits, "
        "%llu Escapes, %llu captures, %llu resizes, menu shown %llu and hidden %llu times), "
        "reloads %llu/%llu served, angles %llu/%llu, "
        "snapshots %llu/%llu; resident memory %ld KB at start, %ld KB after warm-up, "
        "%ld KB at the end (%zu checkpoints, highest %ld KB)\n",
        seconds, static_cast<unsigned>(EnvNumber("ORVO_SOAK_SEED", 1)),
        (unsigned long long)figures.frames, (unsigned long long)figures.events,
        (unsigned long long)figures.clicks, (unsigned long long)figures.hotspotHits,
        (unsigned long long)figures.escapes, (unsigned long long)figures.captures,
        (unsigned long long)figures.resizes, (unsigned long long)figures.menusShown,
        (unsigned long long)figures.menusHidden, (unsigned long long)figures.reloadsServed,
        (unsigned long long)figures.reloads, (unsigned long long)figures.anglesServed,
        (unsigned long long)figures.angles, (unsigned long long)figures.snapshotsServed,
        (unsigned long long)figures.snapshots, rssStart / 1024, rssWarm / 1024, rssEnd / 1024,
        rss.size(), rssPeak / 1024);
    EXPECT_TRUE(headless->MessageBoxes().empty()) << headless->MessageBoxes().front().text;
    // Escape and right presses show the host's menu, clicks on the view hide it again.
    EXPECT_GT(figures.menusShown, 0u);
    EXPECT_GT(figures.menusHidden, 0u);
    EXPECT_GT(figures.frames, 100u);
    // Every request but one made in the very last frame was served.
    EXPECT_GE(figures.reloadsServed + 1, figures.reloads);
    EXPECT_GE(figures.anglesServed + 1, figures.angles);
    EXPECT_GE(figures.snapshotsServed + 1, figures.snapshots);
    EXPECT_GT(figures.reloadsServed, 0u);
    EXPECT_GT(figures.hotspotHits + figures.escapes, 0u);
    if (!kSanitized) {
        EXPECT_LE(rssPeak - rssWarm, 256 * 1024) << "resident memory grew after warm-up";
    }
}

}  // namespace
}  // namespace orvo::testing
