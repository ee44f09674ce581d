// orvo view's host, driven headless through the real viewer control: the demo tour opens
// facing a door, a click goes through it, the mouse turns the view and back, Escape brings
// the menu strip whose Save view writes what the window shows, and Ctrl+Q or the close
// button end the run with the pointer free.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "../imaging/test_pictures.h"
#include "backend/headless/headless.h"
#include "com/core/dispatch.h"
#include "common/host_start.h"
#include "imaging/picture_file.h"
#include "user32/user32.h"
#include "view/viewer_host.h"

namespace orvo {
namespace {

using imaging::test::TempDir;
constexpr std::int32_t kWidth = 480, kHeight = 304;  // a 480 x 280 view under the strip

class ViewerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVO_REGISTRY", dir.File("registry").c_str(), 1);
        KeepControlLibraryRegistered();
        auto headless = std::make_unique<backend::Headless>();
        screen = headless.get();
        auto wrapped = std::make_unique<ViewerBackend>(std::move(headless));
        viewerBackend = wrapped.get();
        backend::Install(std::move(wrapped));
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());  // saved views land here
        options.width = kWidth;
        options.height = kHeight;
        options.backend = "headless";
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        backend::Install(nullptr);
    }

    // Runs the host; each step runs in one pass and says whether it is done, and the run is
    // ended when all are done or after too many passes.
    int Play(Tour tour, std::vector<std::function<bool(ViewerHost&)>> steps) {
        ViewerHost host(std::move(tour), options, *viewerBackend, out);
        std::size_t step = 0;
        int passes = 0;
        host.onPass = [&](ViewerHost& h) {
            if (++passes > 200000) {
                ADD_FAILURE() << "step " << step << " never finished";
                h.Quit();
            }
            while (step < steps.size() && steps[step](h)) ++step;
        };
        std::ostringstream err;
        const int status = host.Run(err);
        EXPECT_EQ(step, steps.size()) << err.str() << out.str();
        errors = err.str();
        return status;
    }

    // The view's pixels on the screen, below the strip.
    backend::Pixels ViewOnScreen() const {
        backend::Pixels p(kWidth, kHeight - kMenuStripHeight);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.at(x, y) = screen->Screen().at(x, y + kMenuStripHeight) & 0x00FFFFFF;
        return p;
    }

    void Press(HWND window, std::int32_t button, std::int32_t x = 5, std::int32_t y = 5) {
        screen->InjectInput({backend::InputEvent::Kind::MouseDown, window, button, 0, x, y, 0, 0});
    }
    void Key(std::int32_t code, std::int32_t shift = 0) {
        screen->InjectInput({backend::InputEvent::Kind::KeyDown, 0, 0, shift, 0, 0, code, 0});
    }
    static HWND PicMain(const ViewerHost& h) {
        const com::Variant box = com::late::Call(h.Viewer(), "GetPictureBoxRef");
        return com::late::Get(box, "hWnd").ToI4();
    }
    // Waits some frames, so the control's last request is served and the view stands still.
    std::function<bool(ViewerHost&)> Frames(std::uint64_t n) {
        auto until = std::make_shared<std::uint64_t>(0);
        return [this, n, until](ViewerHost&) {
            if (*until == 0) *until = viewerBackend->Presents() + n;
            return viewerBackend->Presents() >= *until;
        };
    }

    TempDir dir;
    std::filesystem::path previous;
    backend::Headless* screen = nullptr;
    ViewerBackend* viewerBackend = nullptr;
    ViewOptions options;
    std::ostringstream out;
    std::string errors;
};

Tour Demo() {
    const std::string file = DemoTourFile();
    EXPECT_FALSE(file.empty());
    return LoadTour(file);
}

TEST_F(ViewerHostTest, DemoTourOpensFacingADoorThatTheFirstClickGoesThrough) {
    backend::Pixels first;
    const int status =
        Play(Demo(), {
                         Frames(3),
                         [&](ViewerHost& h) {
                             EXPECT_EQ(h.Title(), "Meadow - Door to the Harbour - orvo");
                             EXPECT_EQ(user32::GetWindowText(h.Window()), h.Title());
                             // Held on the view's centre pixel.
                             const auto clip = screen->CursorClip();
                             EXPECT_TRUE(clip && clip->Right - clip->Left == 1 &&
                                         clip->Bottom - clip->Top == 1);
                             first = ViewOnScreen();
                             // Turning away leaves the door; turning back shows the first view
                             // again.
                             screen->InjectMouseMotion(400, 0);
                             return true;
                         },
                         Frames(3),
                         [&](ViewerHost& h) {
                             EXPECT_EQ(h.Title(), "Meadow - orvo");
                             EXPECT_NE(ViewOnScreen().data, first.data);
                             screen->InjectMouseMotion(-400, 0);
                             return true;
                         },
                         Frames(3),
                         [&](ViewerHost& h) {
                             EXPECT_EQ(ViewOnScreen().data, first.data);
                             EXPECT_EQ(h.Title(), "Meadow - Door to the Harbour - orvo");
                             Press(PicMain(h), 1);
                             return true;
                         },
                         [&](ViewerHost& h) { return h.CurrentPanorama() == 1; },
                         Frames(3),
                         [&](ViewerHost& h) {
                             // Arrived facing the next door, the view captured as before.
                             EXPECT_EQ(h.Title(), "Harbour - Door to the Dunes - orvo");
                             EXPECT_NE(ViewOnScreen().data, first.data);
                             EXPECT_TRUE(screen->CursorClip());
                             Key('Q', 2);
                             return true;
                         },
                     });
    EXPECT_EQ(status, 0) << errors;
    EXPECT_FALSE(screen->CursorClip());
}

TEST_F(ViewerHostTest, EscapeBringsTheMenuWhoseSaveViewWritesWhatTheWindowShows) {
    const std::int32_t saveX = 150;  // inside "Save view as PNG"
    ASSERT_EQ(MenuStrip().ItemAt(saveX), MenuItem::SaveView);
    ASSERT_EQ(MenuStrip().ItemAt(10), MenuItem::Resume);
    std::uint32_t inactive = 0;
    const int status = Play(
        Demo(), {
                    Frames(2),
                    [&](ViewerHost& h) {
                        EXPECT_FALSE(h.MenuActive());
                        inactive = h.Strip()->ImagePixels().at(1, 1);
                        Key(27);
                        return true;
                    },
                    [&](ViewerHost& h) { return h.MenuActive(); },
                    [&](ViewerHost& h) {
                        EXPECT_FALSE(screen->CursorClip());  // the pointer is free for the menu
                        EXPECT_NE(h.Strip()->ImagePixels().at(1, 1), inactive);
                        Press(h.Strip()->hWnd(), 1, saveX, 10);
                        return true;
                    },
                    [&](ViewerHost& h) { return !h.SavedViews().empty(); },
                    [&](ViewerHost& h) {
                        imaging::Image saved;
                        std::string error;
                        EXPECT_TRUE(imaging::LoadImage(h.SavedViews()[0], saved, error)) << error;
                        const backend::Pixels view = ViewOnScreen();
                        EXPECT_EQ(saved.width, view.width);
                        EXPECT_EQ(saved.height, view.height);
                        for (std::uint32_t& p : saved.argb) p &= 0x00FFFFFF;
                        EXPECT_EQ(saved.argb, view.data);
                        EXPECT_EQ(h.SavedViews()[0], "orvo-view-1.png");
                        // Resume captures the mouse again and puts the strip away.
                        Press(h.Strip()->hWnd(), 1, 10, 10);
                        return true;
                    },
                    [&](ViewerHost& h) { return !h.MenuActive(); },
                    [&](ViewerHost& h) {
                        EXPECT_TRUE(screen->CursorClip());
                        // A right click brings the menu back; the strip's Quit ends the run.
                        Press(PicMain(h), 2);
                        return true;
                    },
                    [&](ViewerHost& h) { return h.MenuActive(); },
                    [&](ViewerHost& h) {
                        // A left press on the view while free: the control's HideMenu puts the
                        // strip away, and the press captures without going through a door.
                        Press(PicMain(h), 1);
                        return true;
                    },
                    [&](ViewerHost& h) { return !h.MenuActive(); },
                    Frames(3),
                    [&](ViewerHost& h) {
                        EXPECT_EQ(h.CurrentPanorama(), 0u);
                        EXPECT_TRUE(screen->CursorClip());
                        Press(PicMain(h), 2);
                        return true;
                    },
                    [&](ViewerHost& h) { return h.MenuActive(); },
                    [&](ViewerHost& h) {
                        const std::int32_t quitX = 340;
                        EXPECT_EQ(MenuStrip().ItemAt(quitX), MenuItem::Quit);
                        Press(h.Strip()->hWnd(), 1, quitX, 10);
                        return true;
                    },
                });
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(out.str().find("saved the view as orvo-view-1.png"), std::string::npos);
    EXPECT_FALSE(screen->CursorClip());
}

TEST_F(ViewerHostTest, TheCloseButtonEndsTheRunWithThePointerFree) {
    options.stats = true;
    const int status = Play(Demo(), {
                                        Frames(2),
                                        [&](ViewerHost&) {
                                            EXPECT_TRUE(screen->CursorClip());
                                            screen->InjectInput({backend::InputEvent::Kind::Quit});
                                            return true;
                                        },
                                    });
    EXPECT_EQ(status, 0) << errors;
    EXPECT_FALSE(screen->CursorClip());
}

TEST_F(ViewerHostTest, AResizedWindowKeepsTheStripOnTopAndTheViewBelowIt) {
    const int status = Play(
        Demo(), {
                    Frames(2),
                    [&](ViewerHost& h) {
                        screen->InjectInput(
                            {backend::InputEvent::Kind::Resize, h.Window(), 0, 0, 600, 400, 0, 0});
                        return true;
                    },
                    Frames(2),
                    [&](ViewerHost& h) {
                        EXPECT_EQ(h.Strip()->PixelWidth(), 600);
                        EXPECT_EQ(h.Strip()->ImagePixels().width, 600);
                        RECT view{};
                        GetWindowRect(PicMain(h), &view);
                        EXPECT_EQ(view.Right - view.Left, 600);
                        EXPECT_EQ(view.Bottom - view.Top, 400 - kMenuStripHeight);
                        EXPECT_EQ(view.Top, kMenuStripHeight);
                        // Still held on the centre of the view, now the larger one.
                        const auto clip = screen->CursorClip();
                        EXPECT_TRUE(clip && clip->Left == 300 &&
                                    clip->Top == kMenuStripHeight + (400 - kMenuStripHeight) / 2);
                        h.Quit();
                        return true;
                    },
                });
    EXPECT_EQ(status, 0) << errors;
}

TEST_F(ViewerHostTest, ASinglePictureIsATourOfOneNamedAfterIt) {
    const backend::Pixels picture(400, 100, 0x336699);
    imaging::Image image{400, 100, std::vector<std::uint32_t>(picture.data.size(), 0xFF336699)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("wide.png"), image, error)) << error;
    const int status = Play(SinglePictureTour(dir.File("wide.png")),
                            {Frames(2), [&](ViewerHost& h) {
                                 EXPECT_EQ(h.Title(), "wide.png - orvo");
                                 EXPECT_EQ(ViewOnScreen().at(kWidth / 2, 100), 0x336699u);
                                 h.Quit();
                                 return true;
                             }});
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(NaturalCylinderHeight(400, 100), 157);
    EXPECT_EQ(NaturalCylinderHeight(10, 100000), 12000);
}

TEST_F(ViewerHostTest, AHotspotWithAPlainPointerIsNamedInTheTitleToo) {
    imaging::Image image{400, 100, std::vector<std::uint32_t>(400 * 100, 0xFF808080)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("plain.png"), image, error)) << error;
    const Tour tour = ParseTour(
        R"({"panoramas": [{"name": "Plain", "picture": "plain.png", "heading": 90, "hotspots": [
             {"index": 4, "rect": [80, 40, 40, 20], "pointer": 2, "title": "Spot"}]}]})",
        dir.File("t.json"));
    const int status = Play(tour, {Frames(3),
                                   [&](ViewerHost& h) {
                                       EXPECT_EQ(h.Title(), "Plain - Spot - orvo");
                                       screen->InjectMouseMotion(300, 0);
                                       return true;
                                   },
                                   Frames(3),
                                   [&](ViewerHost& h) {
                                       EXPECT_EQ(h.Title(), "Plain - orvo");
                                       h.Quit();
                                       return true;
                                   }});
    EXPECT_EQ(status, 0) << errors;
}

TEST_F(ViewerHostTest, ToursThatDoNotFitTheirPicturesAreRefusedWithThePlace) {
    imaging::Image image{200, 100, std::vector<std::uint32_t>(200 * 100, 0xFF000000)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("p.png"), image, error)) << error;
    imaging::test::WriteBytes(dir.File("bad.png"), {'n', 'o', 't'});
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"panoramas": [{"name": "A", "picture": "p.png", "hotspots": [{"index": 1, "rect": [150, 0, 60, 10]}]}]})",
         "/t.json: panoramas[0].hotspots[0].rect: reaches past the picture's 200 x 100 pixels"},
        {R"({"panoramas": [{"name": "A", "picture": "missing.png"}]})",
         "/t.json: panoramas[0].picture: "},
        {R"({"panoramas": [{"name": "A", "picture": "p.png", "hotspots": [{"index": 1, "rect": [1, 1, 5, 5], "icon": "bad.png"}]}]})",
         "/t.json: panoramas[0].hotspots[0].icon: "},
    };
    for (const Case& c : cases) {
        try {
            ViewerHost host(ParseTour(c.json, dir.File("t.json")), options, *viewerBackend, out);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const TourError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ViewerHostTest, ViewCommandStatuses) {
    std::ostringstream o, e;
    ViewOptions v = options;
    v.file = dir.File("nothere.json");
    EXPECT_EQ(RunView(v, o, e), 2);
    EXPECT_NE(e.str().find("nothere.json: cannot open the tour file"), std::string::npos);
    v.file = dir.File("nothere.png");
    EXPECT_EQ(RunView(v, o, e), 1);
    v.file.clear();
    v.cylinderHeight = 5;
    EXPECT_EQ(RunView(v, o, e), 2);
    EXPECT_NE(e.str().find("--height: must be from 10 to 12000, not 5"), std::string::npos);
    v.cylinderHeight.reset();
    v.backend = "nosuch";
    EXPECT_EQ(RunView(v, o, e), 1);
    EXPECT_NE(e.str().find("unknown back end 'nosuch'"), std::string::npos);
    v.backend = "headless";
    v.frames = 5;
    EXPECT_EQ(RunView(v, o, e), 0) << e.str();
}

TEST_F(ViewerHostTest, StatsPrintALineASecond) {
    options.stats = true;
    std::ostringstream o;
    ViewerHost host(Demo(), options, *viewerBackend, o);
    host.onPass = [&](ViewerHost& h) {
        if (o.str().find('\n') != std::string::npos) h.Quit();
    };
    std::ostringstream err;
    ASSERT_EQ(host.Run(err), 0) << err.str();
    const std::regex line(
        R"(fps \d+\.\d  render \d+\.\d ms  present \d+\.\d ms  wait \d+\.\d ms\n)");
    EXPECT_TRUE(std::regex_match(o.str(), line)) << o.str();
}

}  // namespace
}  // namespace orvo
