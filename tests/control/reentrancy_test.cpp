// Host calls and host events that arrive while the engine is under way on the stack below
// them: inside the frame loop's yield (of a timer-started run and of a host-called
// MainLoop), inside the modal message box of a frame, and inside Pause called in a yield.
// Each has one outcome: refused with a failure status, or accepted with its effect deferred
// to a frame boundary or to the end of the run; nothing the loop uses is released under it.
#include <algorithm>

#include "control/companion/event_monitor.h"
#include "frame_hook_fixture.h"
#include "host_objects.h"
#include "hosting/form.h"
#include "pump.h"

namespace orvo::testing {
namespace {

using com::Variant;

enum class Where { RunYield, HostLoopYield, ModalBox, PauseInYield };
enum class Outcome { Refused, Accepted };
// What ends the loop once the case has run.
enum class End { ByStop, ByItself };

struct Case {
    const char* name;
    Outcome outcome;
    End end;
};

const char* Name(Where w) {
    switch (w) {
        case Where::RunYield:
            return "yield of a run";
        case Where::HostLoopYield:
            return "yield of a host-called MainLoop";
        case Where::ModalBox:
            return "modal box of a frame";
        case Where::PauseInYield:
            return "Pause inside a yield";
    }
    return "";
}

class ReentrancyTest : public FrameHookTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        host = std::make_unique<hosting::Form>(100, 50, 320, 240);
        host->SiteControl(viewer.get());
        c().traceObserver = [this](std::string_view m) { trace.emplace_back(m); };
        box = BoxShowing(host->hWnd(), MarkerPicture(64, 32));
        target = hosting::CreatePictureBox(host->hWnd(), 0, 0, 320 * 15, 240 * 15);
        empty = hosting::CreatePicture(backend::Pixels());
        HookFrames();
    }
    void TearDown() override {
        StopFrameHooks();
        host.reset();
        ViewerTest::TearDown();
    }

    // The call or event of a case, as the host makes it; its status.
    com::HRESULT Make(const std::string& what) {
        VARIANT_BOOL ok = 0;
        Variant b = ObjectOf(box), t = ObjectOf(target);
        if (what == "StartEngine") return viewer->StartEngine();
        if (what == "DoEngineSingleLoop") return viewer->DoEngineSingleLoop();
        if (what == "Init") return viewer->Init(c().lMainHwnd, &ok);
        if (what == "CleanUp") return viewer->CleanUp();
        if (what == "MainLoop") return viewer->MainLoop(VARIANT_TRUE);
        if (what == "LoadTextureFromPictureBox") return viewer->LoadTextureFromPictureBox(b, &ok);
        if (what == "LoadTextureFromSTDPicture")
            return viewer->LoadTextureFromSTDPicture(box->Image().get(), &ok);
        if (what == "LoadPictureFromPictureBox") return viewer->LoadPictureFromPictureBox(b);
        if (what == "BltToPicBox") return viewer->BltToPicBox(t);
        if (what == "Pause") return viewer->Pause(0.001, VARIANT_FALSE);
        if (what == "form resized to 0 x 0") {
            host->Resize(0, 0);
            return com::S_OK;
        }
        if (what == "form resized beyond any screen") {
            try {
                host->Resize(40000, 40000);
            } catch (const com::Error& e) {
                return e.hr();
            }
            return com::S_OK;
        }
        if (what == "site closed") return viewer->CloseSite();
        if (what == "form closed") {
            host.reset();
            return com::S_OK;
        }
        if (what == "companion released") {
            auto monitor = com::Make<EventMonitorObject>();
            monitor->SetMainControlRef(viewer.get());
            return com::S_OK;  // its Terminate runs as it goes
        }
        if (what == "host drops its reference") {
            // The host's last own reference goes; the form still holds the control.
            viewer = nullptr;
            return com::S_OK;
        }
        ADD_FAILURE() << "no such case " << what;
        return com::E_FAIL;
    }

    // Runs the engine in `where`, makes the case once the engine is under way, and ends.
    void Play(Where where, const std::string& what, const Case& expect) {
        SCOPED_TRACE(std::string(Name(where)) + ": " + what);
        auto* raw = &c();
        bool made = false;
        com::HRESULT status = com::S_OK;
        bool objectsKept = false;
        auto make = [&] {
            if (made) return;
            made = true;
            status = Make(what);
            objectsKept = raw->objD3DDevice && raw->ddsBackBuffer && raw->ddsPrimary;
        };
        // Once the case has run, the loop is stopped a few passes later (unless it ended by
        // itself), whether or not frames still reach the screen.
        int passesAfter = -1;
        hosting::SetPassHook([&] {
            if (!made || raw->bEngineRunning != VARIANT_TRUE) return;
            if (++passesAfter == 3) raw->StopEngine();
        });
        onFrame = [&](int n) {
            if (n != 2) return;
            if (where == Where::PauseInYield) {
                hosting::PostTask(make);  // runs in Pause's own pass
                raw->Pause(0.005, VARIANT_FALSE);
            } else if (where == Where::ModalBox) {
                // The next frame's reload fails and shows its box; the case runs inside it.
                raw->LoadPictureFromSTDPicture(empty.get(), "");
                headless->onMessageBox = [&](const backend::MessageBoxRecord&) { make(); };
            } else {
                make();
            }
        };
        const auto runs = Count("Line5");
        if (where == Where::HostLoopYield) {
            ASSERT_EQ(raw->Init(raw->lMainHwnd), VARIANT_TRUE);
            D3DVECTOR size{100, 700, 100};
            std::int32_t n = 254;
            raw->BuildCylinder(size, n);
            com::ComPtr<MainControlObject> keep = viewer;
            EXPECT_EQ(keep->MainLoop(VARIANT_FALSE), com::S_OK);
        } else {
            ASSERT_EQ(viewer->StartEngine(), com::S_OK);
            ASSERT_TRUE(PumpUntil([&] { return Count("Line25") > 0; }));
        }
        headless->onMessageBox = nullptr;
        hosting::SetPassHook(nullptr);
        ASSERT_TRUE(made);
        EXPECT_EQ(com::Failed(status), expect.outcome == Outcome::Refused) << std::hex << status;
        EXPECT_TRUE(objectsKept) << "the loop's objects were released under it";
        // The loop went on after the case until it was stopped, or ended at once by itself.
        if (expect.end == End::ByStop) {
            EXPECT_GE(passesAfter, 3);
        } else {
            EXPECT_LT(passesAfter, 3);
        }
        // The loop has ended; no further run starts by itself.
        for (int i = 0; i < 20; ++i) hosting::DoEvents();
        EXPECT_EQ(Count("Line5"), runs + (where == Where::HostLoopYield ? 0 : 1));
        EXPECT_EQ(raw->bEngineRunning, 0);
        EXPECT_FALSE(raw->timerStartEngine->Enabled());
    }
    std::unique_ptr<hosting::Form> host;
    com::ComPtr<hosting::PictureBox> box, target;
    com::ComPtr<hosting::StdPicture> empty;
};

// The outcome of every case, the same in every place the engine can be re-entered.
const std::vector<std::pair<std::string, Case>>& Cases() {
    static const std::vector<std::pair<std::string, Case>> cases = {
        {"StartEngine", {"clears EndNow only", Outcome::Accepted, End::ByStop}},
        {"DoEngineSingleLoop", {"refused", Outcome::Refused, End::ByStop}},
        {"Init", {"refused", Outcome::Refused, End::ByStop}},
        {"CleanUp", {"refused", Outcome::Refused, End::ByStop}},
        {"MainLoop", {"refused", Outcome::Refused, End::ByStop}},
        {"LoadTextureFromPictureBox",
         {"texture replaced between frames", Outcome::Accepted, End::ByStop}},
        {"LoadTextureFromSTDPicture",
         {"texture replaced between frames", Outcome::Accepted, End::ByStop}},
        {"LoadPictureFromPictureBox", {"served by the next frame", Outcome::Accepted, End::ByStop}},
        {"BltToPicBox", {"served by the next frame", Outcome::Accepted, End::ByStop}},
        {"Pause", {"waits, pumping", Outcome::Accepted, End::ByStop}},
        {"form resized to 0 x 0",
         {"frames go on, presenting nothing", Outcome::Accepted, End::ByStop}},
        {"form resized beyond any screen", {"refused", Outcome::Refused, End::ByStop}},
        {"site closed",
         {"loop ends; released as the run unwinds", Outcome::Accepted, End::ByItself}},
        {"form closed",
         {"loop ends; released as the run unwinds", Outcome::Accepted, End::ByItself}},
        {"companion released", {"loop ends after the yield", Outcome::Accepted, End::ByItself}},
        {"host drops its reference",
         {"the form keeps the control; the run goes on", Outcome::Accepted, End::ByStop}},
    };
    return cases;
}

TEST_F(ReentrancyTest, EveryCaseHasItsOutcomeWhereverTheEngineIsReentered) {
    for (Where where :
         {Where::RunYield, Where::HostLoopYield, Where::ModalBox, Where::PauseInYield}) {
        for (const auto& [what, expect] : Cases()) {
            // A fresh viewer and form for each case.
            TearDown();
            SetUp();
            frames = 0;
            trace.clear();
            hosting::DiscardPostedTasks();
            Play(where, what, expect);
        }
    }
}

TEST_F(ReentrancyTest, ClosingTheSiteInAYieldReleasesEverythingOnceTheRunUnwinds) {
    onFrame = [&](int n) {
        if (n == 2) {
            viewer->CloseSite();
            EXPECT_TRUE(c().objD3DDevice);  // still drawn with until the loop returns
        }
    };
    ASSERT_EQ(viewer->StartEngine(), com::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Count("Line25") > 0; }));
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(c().objD3DDevice);
    EXPECT_FALSE(c().objDIMouse);
    EXPECT_TRUE(c().vHotspotImages.IsEmpty());
    EXPECT_FALSE(c().picPendingTextureSource);
}

}  // namespace
}  // namespace orvo::testing
