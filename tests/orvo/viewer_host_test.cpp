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
#include "panorama/tour_report.h"
#include "snapshot.h"
#include "user32/user32.h"
#include "view/viewer_host.h"

namespace orvo {
namespace {

using imaging::test::TempDir;
// A 480 x 360 view between the strip and the status line.
constexpr std::int32_t kWidth = 480, kHeight = 360;

// Fixture that runs a ViewerHost on a simulated screen. Tests inject input and read pixels through
// screen, count presented frames through viewerBackend, and hand Play a list of steps that it
// feeds to the host's pass callback. Both pointers are borrowed: the installed back end owns the
// objects, so they hold only as long as it stays installed.
class ViewerHostTest : public ::testing::Test {
protected:
    // The registry path is set before the control library is registered, so that the registration
    // finds it. The last argument of setenv replaces a value left by an earlier test, whose folder
    // was a different one.
    void SetUp() override {
        ::setenv("ORVO_REGISTRY", dir.File("registry").c_str(), 1);
        KeepControlLibraryRegistered();
        auto headless = std::make_unique<backend::Headless>();
        // The plain pointer has to be taken before the owner is moved into the wrapper, after
        // which headless is empty. The same goes for viewerBackend two lines on.
        screen = headless.get();
        auto wrapped = std::make_unique<ViewerBackend>(std::move(headless));
        viewerBackend = wrapped.get();
        backend::Install(std::move(wrapped));
        // The working folder belongs to the whole process, so the old one is remembered here and
        // put back in TearDown; otherwise later tests would start in this test's folder.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());  // saved views land here
        options.width = kWidth;
        options.height = kHeight;
        options.backend = "headless";
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        // Uninstalling leaves screen and viewerBackend pointing at nothing usable, so whatever a
        // test needs from them has to be read earlier.
        backend::Install(nullptr);
    }

    // Runs the host; each step runs in one pass and says whether it is done, and the run is
    // ended when all are done or after too many passes.
    int Play(Tour tour, std::vector<std::function<bool(ViewerHost&)>> steps) {
        // The host lives for this one call, so values a test wants afterwards have to be copied
        // out in a step. The back end stays installed across calls, and a test may call Play
        // twice.
        ViewerHost host(std::move(tour), options, *viewerBackend, out);
        std::size_t step = 0;
        int passes = 0;
        // The callback refers to step, passes and steps on this stack frame, which is sound
        // because Run returns before they go away. A step that returns false is called again on
        // the next pass, so waiting steps only look and acting steps return true at once. Steps
        // that are ready follow one another within a single pass. The last step brings the end
        // about itself, by Quit, a key, a click or the close event, since passes keep counting
        // after it.
        host.onPass = [&](ViewerHost& h) {
            // The limit turns a condition that never comes true into a failure that names the
            // step, where the test would otherwise hang.
            if (++passes > 200000) {
                ADD_FAILURE() << "step " << step << " never finished";
                h.Quit();
            }
            while (step < steps.size() && steps[step](h)) ++step;
        };
        // Standard error starts empty for each run, while out keeps growing over the runs of a
        // test.
        err.str("");
        const int status = host.Run(err);
        // This also catches a run that ended early, for instance on a start failure, with steps
        // still to go.
        EXPECT_EQ(step, steps.size()) << err.str() << out.str();
        // Kept so that tests can print it beside a wrong status after Play has returned.
        errors = err.str();
        return status;
    }

    // The view's pixels on the screen, below the strip.
    backend::Pixels ViewOnScreen() const {
        // The right and bottom edges of a RECT lie just outside it, so this covers exactly kWidth
        // by kHeight pixels.
        return OnScreen(RECT{0, kMenuStripHeight, kWidth, kMenuStripHeight + kHeight});
    }
    // Copies part of the screen with the top byte cleared, so that comparisons look at colour
    // alone. The result is a copy and stays the same while the host goes on drawing.
    backend::Pixels OnScreen(const RECT& r) const {
        backend::Pixels p(r.Right - r.Left, r.Bottom - r.Top);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.at(x, y) = screen->Screen().at(x + r.Left, y + r.Top) & 0x00FFFFFF;
        return p;
    }

    // Buttons are 1 for left and 2 for right, and x and y count from the window's own corner. No
    // release is sent, so what the tests expect has to happen on the press. The default point is
    // good enough for the view, where the door is chosen by what the view faces.
    void Press(HWND window, std::int32_t button, std::int32_t x = 5, std::int32_t y = 5) {
        screen->InjectInput({backend::InputEvent::Kind::MouseDown, window, button, 0, x, y, 0, 0});
    }
    // The window is 0, so the key is not addressed to one and reaches whichever has the keyboard.
    // A shift of 2 is Ctrl, as in Ctrl+Q.
    void Key(std::int32_t code, std::int32_t shift = 0) {
        screen->InjectInput({backend::InputEvent::Kind::KeyDown, 0, 0, shift, 0, 0, code, 0});
    }
    // Asks the control for its picture box by name through late binding, then reads that box's
    // window handle. Clicks meant for the view have to go to this window and not to the host's.
    static HWND PicMain(const ViewerHost& h) {
        const com::Variant box = com::late::Call(h.Viewer(), "GetPictureBoxRef");
        return com::late::Get(box, "hWnd").ToI4();
    }
    // Waits some frames, so the control's last request is served and the view stands still.
    std::function<bool(ViewerHost&)> Frames(std::uint64_t n) {
        // The target is shared because std::function may be copied and every copy has to see the
        // same one. It is set on the first call, not when the step list is built, because that
        // happens before the run. Example: with 10 frames presented and n = 3, the step is done at
        // 13. The value 0 means not started, so each Frames call serves one place in a list.
        auto until = std::make_shared<std::uint64_t>(0);
        return [this, n, until](ViewerHost&) {
            if (*until == 0) *until = viewerBackend->Presents() + n;
            return viewerBackend->Presents() >= *until;
        };
    }

    // Declared first and so destroyed last, after the members that hold paths and output.
    TempDir dir;
    std::filesystem::path previous;
    backend::Headless* screen = nullptr;
    ViewerBackend* viewerBackend = nullptr;
    // Tests change these before calling Play, which passes them to the host as they are at that
    // moment.
    ViewOptions options;
    std::ostringstream out;
    std::ostringstream err;  // what the run has said on standard error so far
    std::string errors;
};

// The check is an EXPECT because the ASSERT macros return without a value and cannot be used in a
// function that returns a Tour.
Tour Demo() {
    const std::string file = DemoTourFile();
    EXPECT_FALSE(file.empty());
    return LoadTour(file);
}

// Walks the main path of a visit. The window title tells which hotspot the view faces, so it
// stands in for looking at the door, and the pixels show whether the view has really moved.
TEST_F(ViewerHostTest, DemoTourOpensFacingADoorThatTheFirstClickGoesThrough) {
    // Declared outside the steps because three of them share it through references.
    backend::Pixels first;
    const int status =
        Play(Demo(), {
                         Frames(3),
                         [&](ViewerHost& h) {
                             EXPECT_EQ(h.Title(), "Meadow - Door to the Harbour - orvo");
                             EXPECT_EQ(user32::GetWindowText(h.Window()), h.Title());
                             // Held on the view's centre pixel.
                             const auto clip = screen->CursorClip();
                             // The clip is tested before it is looked into, as it is empty while
                             // the pointer is free. A width and height of 1 hold the pointer to a
                             // single pixel.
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
                             // Without a hotspot under the centre the title is just the panorama
                             // and the program.
                             EXPECT_EQ(h.Title(), "Meadow - orvo");
                             EXPECT_NE(ViewOnScreen().data, first.data);
                             // Equal and opposite motions have to cancel exactly; a turn that
                             // depended on elapsed time or rounded differently each way would fail
                             // the pixel comparison that follows.
                             screen->InjectMouseMotion(-400, 0);
                             return true;
                         },
                         Frames(3),
                         [&](ViewerHost& h) {
                             EXPECT_EQ(ViewOnScreen().data, first.data);
                             EXPECT_EQ(h.Title(), "Meadow - Door to the Harbour - orvo");
                             // The door opens for what the view faces, so the press goes to the
                             // view's window at the default point, far from the centre.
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
                             // Ends the run through the keyboard while the pointer is held, which
                             // makes the check after Play meaningful: the clip has to be gone
                             // although no menu was opened first.
                             Key('Q', 2);
                             return true;
                         },
                     });
    EXPECT_EQ(status, 0) << errors;
    EXPECT_FALSE(screen->CursorClip());
}

// Goes through the ways in and out of the menu in turn: Escape, Resume, a right click, a press on
// the view, and Quit. In each state the pointer's clip and the strip have to agree, free with the
// menu and held without it.
TEST_F(ViewerHostTest, EscapeBringsTheMenuWhoseSaveViewWritesWhatTheWindowShows) {
    const std::int32_t saveX = 150;  // inside "Save view as PNG"
    // The click positions are plain numbers, so they are checked against the strip's layout first.
    // A changed label width then fails here and does not send a click to another item.
    ASSERT_EQ(MenuStrip().ItemAt(saveX), MenuItem::SaveView);
    ASSERT_EQ(MenuStrip().ItemAt(10), MenuItem::Resume);
    std::uint32_t inactive = 0;
    const int status = Play(
        Demo(), {
                    Frames(2),
                    [&](ViewerHost& h) {
                        EXPECT_FALSE(h.MenuActive());
                        // One pixel near the corner, clear of the labels, serves to compare the
                        // strip's background before and after the menu becomes active.
                        inactive = h.Strip()->ImagePixels().at(1, 1);
                        Key(27);
                        return true;
                    },
                    [&](ViewerHost& h) { return h.MenuActive(); },
                    [&](ViewerHost& h) {
                        EXPECT_FALSE(screen->CursorClip());  // the pointer is free for the menu
                        EXPECT_NE(h.Strip()->ImagePixels().at(1, 1), inactive);
                        // This click goes to the strip's window, so 150 and 10 count from the
                        // strip's corner, the same measure ItemAt uses.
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
                        // The file's pixels carry alpha while ViewOnScreen has cleared the top
                        // byte, so it is cleared here as well before the two are compared.
                        for (std::uint32_t& p : saved.argb) p &= 0x00FFFFFF;
                        EXPECT_EQ(saved.argb, view.data);
                        // The name is relative and lands in the temporary folder that SetUp made
                        // current. Numbering starts at 1.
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
                        // The start view faces a door, so a press that counted as a click would
                        // have led to panorama 1. Still being at 0 shows that this press just took
                        // the pointer back.
                        EXPECT_EQ(h.CurrentPanorama(), 0u);
                        EXPECT_TRUE(screen->CursorClip());
                        Press(PicMain(h), 2);
                        return true;
                    },
                    [&](ViewerHost& h) { return h.MenuActive(); },
                    [&](ViewerHost& h) {
                        // Checked like the other positions, but with EXPECT, since ASSERT cannot
                        // be used in a step that returns bool.
                        const std::int32_t quitX = 340;
                        EXPECT_EQ(MenuStrip().ItemAt(quitX), MenuItem::Quit);
                        Press(h.Strip()->hWnd(), 1, quitX, 10);
                        return true;
                    },
                });
    EXPECT_EQ(status, 0) << errors;
    // The message goes to the output stream and not to standard error; it is looked for after the
    // run because out is not cleared.
    EXPECT_NE(out.str().find("saved the view as orvo-view-1.png"), std::string::npos);
    EXPECT_FALSE(screen->CursorClip());
}

// Closing from outside has to release the pointer just as the program's own ways of quitting do.
// The pointer is first seen to be held, so that the final check cannot pass by accident.
TEST_F(ViewerHostTest, TheCloseButtonEndsTheRunWithThePointerFree) {
    options.stats = true;
    const int status = Play(Demo(), {
                                        Frames(2),
                                        [&](ViewerHost&) {
                                            EXPECT_TRUE(screen->CursorClip());
                                            // The close event needs nothing but its kind; the
                                            // remaining fields are zero.
                                            screen->InjectInput({backend::InputEvent::Kind::Quit});
                                            return true;
                                        },
                                    });
    EXPECT_EQ(status, 0) << errors;
    EXPECT_FALSE(screen->CursorClip());
}

TEST_F(ViewerHostTest, AResizedWindowKeepsTheStripOnTopTheStatusLineBelowAndA43ViewBetween) {
    const int status = Play(
        Demo(), {
                    Frames(2),
                    [&](ViewerHost& h) {
                        // A resize carries the new width and height in the fields that hold x and
                        // y for a mouse event, here 600 and 400.
                        screen->InjectInput(
                            {backend::InputEvent::Kind::Resize, h.Window(), 0, 0, 600, 400, 0, 0});
                        return true;
                    },
                    Frames(2),
                    [&](ViewerHost& h) {
                        EXPECT_EQ(h.Strip()->PixelWidth(), 600);
                        // The window and the picture drawn into it are separate sizes. If just the
                        // window had grown, the strip would be left with an unpainted end.
                        EXPECT_EQ(h.Strip()->ImagePixels().width, 600);
                        RECT bottom{};
                        GetWindowRect(h.StatusBox()->hWnd(), &bottom);
                        EXPECT_EQ(bottom, (RECT{0, 400 - kStatusLineHeight, 600, 400}));
                        // 600 x 356 between them: a 474 x 356 view in the middle, bars beside.
                        RECT view{};
                        GetWindowRect(PicMain(h), &view);
                        // The strip and the status line take 44 of the 400 rows, leaving 356. Four
                        // thirds of that is 474.67, rounded down to 474, and the remaining 126
                        // columns are split into 63 on each side, so the view ends at 63 + 474 =
                        // 537.
                        EXPECT_EQ(view, (RECT{63, kMenuStripHeight, 537, kMenuStripHeight + 356}));
                        // One point in each bar; black there shows that the old, differently
                        // placed picture was cleared away.
                        EXPECT_EQ(screen->Screen().at(10, 200) & 0xFFFFFF, 0u);
                        EXPECT_EQ(screen->Screen().at(590, 200) & 0xFFFFFF, 0u);
                        // Still held on the centre of the view, now the larger one.
                        EXPECT_EQ(screen->CursorClip(),
                                  std::optional(RECT{300, kMenuStripHeight + 178, 301,
                                                     kMenuStripHeight + 179}));
                        h.Quit();
                        return true;
                    },
                });
    EXPECT_EQ(status, 0) << errors;
}

// Focus has to move to the strip and back. If Resume left the keyboard with the strip, the second
// Escape would not bring the menu up and the run would stop at that step.
TEST_F(ViewerHostTest, EscapeWorksAfterResumeAndTheMenuWorksFromTheKeyboard) {
    // Releases have their own helper because Key sends just the press.
    const auto keyUp = [&](std::int32_t code) {
        screen->InjectInput({backend::InputEvent::Kind::KeyUp, 0, 0, 0, 0, 0, code, 0});
    };
    const int status =
        Play(Demo(), {
                         Frames(2),
                         [&](ViewerHost&) {
                             Key(27);
                             return true;
                         },
                         [&](ViewerHost& h) { return h.MenuActive(); },
                         [&](ViewerHost& h) {
                             Press(h.Strip()->hWnd(), 1, 10, 10);  // Resume
                             return true;
                         },
                         [&](ViewerHost& h) { return !h.MenuActive(); },
                         [&](ViewerHost&) {
                             EXPECT_TRUE(screen->CursorClip());
                             Key(27);  // the view has the keyboard again
                             return true;
                         },
                         [&](ViewerHost& h) { return h.MenuActive(); },
                         [&](ViewerHost& h) {
                             // The menu opens with Resume highlighted, so pressing Enter straight
                             // away would return to the view.
                             EXPECT_EQ(h.Highlighted(), MenuItem::Resume);
                             // The pointer over an item highlights it; the arrows move on from it,
                             // round the strip, and do not turn the view.
                             screen->InjectInput({backend::InputEvent::Kind::MouseMove,
                                                  h.Strip()->hWnd(), 0, 0, 150, 10, 0, 0});
                             return true;
                         },
                         [&](ViewerHost& h) { return h.Highlighted() == MenuItem::SaveView; },
                         [&](ViewerHost&) {
                             // Three steps right from Save view reach Resume, which lies to its
                             // left, so the highlight has wrapped round the end.
                             for (int i = 0; i < 3; ++i) Key(kKeyRight);
                             // The release is sent to show that neither half of the key stroke
                             // reaches the view; the title checked a few frames later still names
                             // the door.
                             keyUp(kKeyRight);
                             return true;
                         },
                         [&](ViewerHost& h) { return h.Highlighted() == MenuItem::Resume; },
                         Frames(3),
                         [&](ViewerHost& h) {
                             EXPECT_EQ(h.Title(), "Meadow - Door to the Harbour - orvo");
                             // Going left from Resume wraps the other way, and two steps reach
                             // Quit.
                             Key(kKeyLeft);
                             Key(kKeyLeft);
                             return true;
                         },
                         [&](ViewerHost& h) { return h.Highlighted() == MenuItem::Quit; },
                         [&](ViewerHost&) {
                             // Enter chooses the highlighted item, and as that is Quit it also
                             // ends the run.
                             Key(kKeyEnter);
                             return true;
                         },
                     });
    EXPECT_EQ(status, 0) << errors;
}

// A single press with no release stands for a held key, so the turning has to continue by itself
// and not depend on repeated key events.
TEST_F(ViewerHostTest, HeldArrowKeysTurnTheViewUntilTheyAreLetGo) {
    backend::Pixels stopped;
    const int status = Play(Demo(), {
                                        Frames(2),
                                        [&](ViewerHost&) {
                                            // No repeats are sent. The next step waits until the
                                            // door has left the title, which takes as many frames
                                            // as the turn needs.
                                            screen->InjectInput({backend::InputEvent::Kind::KeyDown,
                                                                 0, 0, 0, 0, 0, kKeyRight, 0});
                                            return true;
                                        },
                                        [&](ViewerHost& h) { return h.Title() == "Meadow - orvo"; },
                                        [&](ViewerHost&) {
                                            screen->InjectInput({backend::InputEvent::Kind::KeyUp,
                                                                 0, 0, 0, 0, 0, kKeyRight, 0});
                                            return true;
                                        },
                                        Frames(2),
                                        [&](ViewerHost&) {
                                            // Taken two frames after the release, so that a turn
                                            // already under way has been shown and does not count
                                            // as movement.
                                            stopped = ViewOnScreen();
                                            return true;
                                        },
                                        Frames(3),
                                        [&](ViewerHost& h) {
                                            // Three frames later the picture has to be identical
                                            // to the pixel; any leftover turning would change it.
                                            EXPECT_EQ(ViewOnScreen().data, stopped.data);
                                            h.Quit();
                                            return true;
                                        },
                                    });
    EXPECT_EQ(status, 0) << errors;
}

// The same heading on a window of another shape: the view is the 4:3 part, with the same
// pixels as a window of that part's size.
TEST_F(ViewerHostTest, AWideWindowShowsTheSameUnstretchedViewWithBarsBeside) {
    // The first run gives the reference: 800 x 600 is 4:3 already, so the view fills the space
    // between the strip and the status line.
    options.width = 800;
    options.height = 600;
    backend::Pixels exact;
    EXPECT_EQ(
        Play(Demo(),
             {Frames(3),
              [&](ViewerHost& h) {
                  EXPECT_EQ(h.ViewRect(), (RECT{0, kMenuStripHeight, 800, kMenuStripHeight + 600}));
                  // Copied out because the second run redraws the same simulated screen.
                  exact = OnScreen(h.ViewRect());
                  h.Quit();
                  return true;
              }}),
        0)
        << errors;
    // Only the width changes. The height still allows an 800 x 600 view, and the other 480 columns
    // become two bars of 240.
    options.width = 1280;
    EXPECT_EQ(Play(Demo(), {Frames(3),
                            [&](ViewerHost& h) {
                                EXPECT_EQ(h.ViewRect(), (RECT{240, kMenuStripHeight, 1040,
                                                              kMenuStripHeight + 600}));
                                EXPECT_EQ(OnScreen(h.ViewRect()).data, exact.data);
                                // The bars run from row 24, below the strip, to 624, which makes
                                // each of them 240 x 600 pixels, all of which have to be black.
                                for (const RECT& bar : {RECT{0, kMenuStripHeight, 240, 624},
                                                        RECT{1040, kMenuStripHeight, 1280, 624}})
                                    EXPECT_EQ(OnScreen(bar).data,
                                              std::vector<std::uint32_t>(240 * 600, 0u));
                                h.Quit();
                                return true;
                            }}),
              0)
        << errors;
}

// On a screen too short for the default window the view shrinks to the largest 4:3 view
// whose window fits; a size asked for is kept, and a default that fits is kept too.
TEST_F(ViewerHostTest, TheDefaultWindowFitsTheScreenAndAnAskedSizeIsKept) {
    // The sizeGiven flag tells a size that was asked for from a default of the same numbers; the
    // first two rows differ in nothing else but the result.
    struct Case {
        std::int32_t screenW, screenH;
        bool sizeGiven;
        RECT view;
    };
    // On the 600-row screen, 44 rows go to the strip and the status line and leave 556. The
    // largest exact 4:3 size within that is 740 x 555, which is 185 times 4 and 3. The second row
    // keeps its 768 rows although they reach past the screen, and in the third 768 + 44 = 812 fits
    // into 1024.
    const Case cases[] = {
        {1024, 600, false, {0, kMenuStripHeight, 740, kMenuStripHeight + 555}},
        {1024, 600, true, {0, kMenuStripHeight, 1024, kMenuStripHeight + 768}},
        {1280, 1024, false, {0, kMenuStripHeight, 1024, kMenuStripHeight + 768}},
    };
    for (const Case& c : cases) {
        // Each row needs a screen of its own size, so the back end from SetUp is replaced. Both
        // borrowed pointers have to be set again, since Play uses them and the old objects go away
        // with the old back end.
        auto headless =
            std::make_unique<backend::Headless>(backend::HeadlessOptions{c.screenW, c.screenH, 96});
        screen = headless.get();
        auto wrapped = std::make_unique<ViewerBackend>(std::move(headless));
        viewerBackend = wrapped.get();
        backend::Install(std::move(wrapped));
        // The fixture's small size is undone by reading the defaults from a fresh ViewOptions,
        // which keeps the test in step with them.
        options.width = ViewOptions{}.width;
        options.height = ViewOptions{}.height;
        options.sizeGiven = c.sizeGiven;
        EXPECT_EQ(Play(Demo(), {Frames(2),
                                [&](ViewerHost& h) {
                                    EXPECT_EQ(h.ViewRect(), c.view);
                                    RECT client{};
                                    ::GetClientRect(h.Window(), &client);
                                    // The window is exactly as large as its parts: the view ends
                                    // where the status line begins, and nothing is left over at
                                    // the right.
                                    EXPECT_EQ(client.Bottom, c.view.Bottom + kStatusLineHeight);
                                    EXPECT_EQ(client.Right, c.view.Right);
                                    h.Quit();
                                    return true;
                                }}),
                  0)
            << c.screenW << "x" << c.screenH << " " << errors;
    }
}

// Zooming has to draw the scene in more detail, not stretch the pixels. The reference is therefore
// a run in a window twice as large, whose middle is compared with the small window at 2x.
TEST_F(ViewerHostTest, ZoomMagnifiesTheMiddleOfTheViewAndKeepsItsCentre) {
    backend::Pixels large;
    options.width = 2 * kWidth;
    options.height = 2 * kHeight;
    EXPECT_EQ(Play(Demo(), {Frames(3),
                            [&](ViewerHost& h) {
                                // From a 960 x 720 view this takes the middle 480 x 360, starting
                                // 240 columns in and 180 rows below the strip.
                                large = OnScreen(RECT{kWidth / 2, kMenuStripHeight + kHeight / 2,
                                                      kWidth / 2 + kWidth,
                                                      kMenuStripHeight + kHeight / 2 + kHeight});
                                h.Quit();
                                return true;
                            }}),
              0)
        << errors;
    options.width = kWidth;
    options.height = kHeight;
    const auto wheel = [&](std::int32_t notches) {
        // One notch of a wheel is 120 units in Windows messages; positive turns zoom in.
        screen->InjectInput({backend::InputEvent::Kind::Wheel, 0, 0, 0, 0, 0, 0, notches * 120});
    };
    const int status = Play(
        Demo(),
        {Frames(2),
         [&](ViewerHost&) {
             // The two plus keys have different codes and both have to work. Together they go from
             // 1 to 1.5 and then to 2.
             Key(kKeyPlus);
             Key(kKeyPadPlus);
             return true;
         },
         [&](ViewerHost& h) { return h.ZoomFactor() == 2; }, Frames(3),
         [&](ViewerHost& h) {
             // At 2x the control's site is 960 x 720 around the same centre. It reaches 240
             // columns past the view at either side and 180 rows above and below, and the part
             // outside the view is cut off.
             EXPECT_EQ(h.SiteRect(),
                       (RECT{-kWidth / 2, kMenuStripHeight - kHeight / 2, kWidth + kWidth / 2,
                             kMenuStripHeight + kHeight + kHeight / 2}));
             // Equal pixels here prove both the centre and the sharpness of the zoomed view.
             EXPECT_EQ(ViewOnScreen().data, large.data);
             // The pointer, and so the hotspot test, stay on the view's centre.
             EXPECT_EQ(screen->CursorClip(),
                       std::optional(RECT{kWidth / 2, kMenuStripHeight + kHeight / 2,
                                          kWidth / 2 + 1, kMenuStripHeight + kHeight / 2 + 1}));
             EXPECT_EQ(h.Title(), "Meadow - Door to the Harbour - orvo");
             // The zoom is told at the right of the status line, apart from the text that names
             // saves and errors.
             EXPECT_EQ(h.Status().RightText(), "zoom 2x");
             // The strip and the status line are not drawn over.
             EXPECT_EQ(screen->Screen().at(2, 2) & 0xFFFFFF,
                       h.Strip()->ImagePixels().at(2, 2) & 0xFFFFFF);
             wheel(3);  // 3x, 4x, and no further
             return true;
         },
         [&](ViewerHost& h) { return h.ZoomFactor() == 4; },
         [&](ViewerHost&) {
             // Each step down undoes one step up: from 4 the two keys give 3 and 2, and the wheel
             // notch gives 1.5.
             Key(kKeyMinus);
             Key(kKeyPadMinus);
             wheel(-1);
             return true;
         },
         [&](ViewerHost& h) { return h.ZoomFactor() == 1.5; },
         [&](ViewerHost& h) {
             h.Quit();
             return true;
         }});
    EXPECT_EQ(status, 0) << errors;
}

// Both ways of switching are used, the key to enter and the menu item to leave, so the item has to
// act as a toggle on the same state as F11.
TEST_F(ViewerHostTest, F11AndTheMenuItemPutTheWindowOnTheWholeScreenAndBack) {
    // Measures the outer window. The expected sizes leave no room for a frame, so it also shows
    // that the window is nothing but its content.
    const auto clientSize = [](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return SIZE{r.Right - r.Left, r.Bottom - r.Top};
    };
    const SIZE windowed{kWidth, kMenuStripHeight + kHeight + kStatusLineHeight};
    // Read from the simulated screen itself, so the expectation follows its default size.
    const SIZE whole{screen->Screen().width, screen->Screen().height};
    const int status =
        Play(Demo(), {Frames(2),
                      [&](ViewerHost& h) {
                          EXPECT_EQ(clientSize(h.Window()), windowed);
                          Key(kKeyF11);
                          return true;
                      },
                      [&](ViewerHost& h) { return clientSize(h.Window()) == whole; }, Frames(2),
                      [&](ViewerHost& h) {
                          // The screen's 1024 rows less 44 leave 980. A view 1280 wide is 960
                          // high, and the 20 spare rows are split, which puts its top 10 below the
                          // strip.
                          EXPECT_TRUE(h.FullScreen());
                          // 1280 x 980 between the strip and the status line: a 1280 x 960 view.
                          EXPECT_EQ(h.ViewRect(),
                                    (RECT{0, kMenuStripHeight + 10, 1280, kMenuStripHeight + 970}));
                          EXPECT_EQ(screen->CursorClip(),
                                    std::optional(RECT{640, kMenuStripHeight + 490, 641,
                                                       kMenuStripHeight + 491}));
                          // Escape has to bring up the menu here as well and not leave full
                          // screen, because the next steps still count on being in it.
                          Key(27);
                          return true;
                      },
                      [&](ViewerHost& h) { return h.MenuActive(); },
                      [&](ViewerHost& h) {
                          // The item is chosen directly, without a click, so the test does not
                          // depend on where it sits on the strip.
                          h.Choose(MenuItem::FullScreen);
                          return true;
                      },
                      [&](ViewerHost& h) { return clientSize(h.Window()) == windowed; },
                      [&](ViewerHost& h) {
                          EXPECT_FALSE(h.FullScreen());
                          h.Quit();
                          return true;
                      }});
    EXPECT_EQ(status, 0) << errors;
}

// A failed move must leave the visitor where he was, with the reason in words. The tour has to be
// good when the host is built, as the host checks its pictures then, so the second picture is
// spoilt during the run.
TEST_F(ViewerHostTest, TheStatusLineTellsOfSavesHotspotsAndAPanoramaThatCannotBeShown) {
    imaging::Image image{400, 300, std::vector<std::uint32_t>(400 * 300, 0xFF808080)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("a.png"), image, error)) << error;
    ASSERT_TRUE(imaging::WritePng(dir.File("b.png"), image, error)) << error;
    // The start faces the hotspot: heading 90 of 360 on a picture 400 wide is column 100, the
    // middle of 80 to 120, and rows 100 to 200 surround the picture's middle row, 150.
    const Tour tour = ParseTour(
        R"({"panoramas": [{"name": "A", "picture": "a.png", "heading": 90, "hotspots": [
             {"index": 1, "rect": [80, 100, 40, 100], "pointer": 2, "title": "Way out",
              "leadsTo": "B"}]}, {"name": "B", "picture": "b.png"}]})",
        dir.File("t.json"));
    const int status = Play(
        tour,
        {Frames(3),
         [&](ViewerHost& h) {
             EXPECT_EQ(h.Status().Text(), "Way out");
             // B's picture is spoilt after the tour was checked.
             std::filesystem::copy_file(ORVO_IMAGING_FIXTURES "/truncated.png", dir.File("b.png"),
                                        std::filesystem::copy_options::overwrite_existing);
             // The press goes through the faced hotspot to B and makes the host read the file just
             // overwritten.
             Press(PicMain(h), 1);
             return true;
         },
         [&](ViewerHost& h) { return h.Status().Text() != "Way out"; },
         [&](ViewerHost& h) {
             // Told at once, on the status line and on standard error; A stays.
             const std::string why = h.Status().Text();
             // The message names the panorama and then the file; what follows is the reader's own
             // reason, so just the start is checked.
             EXPECT_EQ(why.rfind("cannot go to B: " + dir.File("b.png") + ": ", 0), 0u) << why;
             // Guards against a bare error number in hexadecimal reaching the user.
             EXPECT_EQ(why.find("0x"), std::string::npos) << why;
             // The whole stream is compared, so the failure has to be told exactly once and
             // nothing else may have been written.
             EXPECT_EQ(err.str(), "orvo: " + why + "\n");
             EXPECT_EQ(h.CurrentPanorama(), 0u);
             Key(27);
             return true;
         },
         [&](ViewerHost& h) { return h.MenuActive(); },
         [&](ViewerHost& h) {
             h.Choose(MenuItem::SaveView);
             return true;
         },
         [&](ViewerHost& h) { return !h.SavedViews().empty(); },
         [&](ViewerHost& h) {
             // A later message replaces the earlier one, so the failure does not linger after a
             // save that worked.
             EXPECT_EQ(h.Status().Text(), "saved orvo-view-1.png");
             h.Quit();
             return true;
         }});
    EXPECT_EQ(status, 0) << errors;
}

TEST_F(ViewerHostTest, ALoadThatTakesAWhileShowsItsRowsInTheStatusLine) {
    imaging::Image image{600, 300, std::vector<std::uint32_t>(600 * 300, 0xFF205080)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("slow.png"), image, error)) << error;
    // Progress is normally held back for loads that are over quickly. Zero makes this small
    // picture report, and the test does not depend on how fast the machine is.
    options.progressAfter = 0;  // every load counts as slow
    const int status =
        Play(SinglePictureTour(dir.File("slow.png")),
             {Frames(2), [&](ViewerHost& h) {
                  // Each entry is a pair, rows done and rows in all.
                  const auto& shown = h.ProgressShown();
                  EXPECT_GE(shown.size(), 2u);
                  // Strictly rising, so the same row count is never shown twice and the bar does
                  // not jump back.
                  for (std::size_t i = 1; i < shown.size(); ++i)
                      EXPECT_GT(shown[i].first, shown[i - 1].first);
                  // EXPECT_GE does not stop the step, so an empty list has to be kept away from
                  // back(). The final entry must be all 300 of the picture's 300 rows.
                  if (!shown.empty()) {
                      EXPECT_EQ(shown.back(), (std::pair<std::int64_t, std::int64_t>{300, 300}));
                  }
                  EXPECT_EQ(h.Status().Text(), "");  // the bar is gone
                  h.Quit();
                  return true;
              }});
    EXPECT_EQ(status, 0) << errors;
}

// One even colour is enough here: wherever the view points, the middle column has to show it.
TEST_F(ViewerHostTest, ASinglePictureIsATourOfOneNamedAfterIt) {
    // Serves for its pixel count; the file itself is written from image, which has the alpha byte
    // added.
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
    // The height is a hundred times the picture's height in cylinder radii. A full turn over 400
    // columns makes the radius 400 / 2 pi = 63.7, and 100 rows are 1.57 of those, hence 157.
    EXPECT_EQ(NaturalCylinderHeight(400, 100), 157);
    // The same sum gives over six million for this thin picture, so it is held to the largest
    // height a tour accepts.
    EXPECT_EQ(NaturalCylinderHeight(10, 100000), 12000);
}

// Pointer 2 is not the icon pointer, so the title must come from facing the hotspot and not from
// an icon being shown. Heading 90 on 400 columns is column 100, the middle of the hotspot.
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
                                       // The way back is checked as well: turning off the hotspot
                                       // has to take its name out of the title.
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

// These tours are well formed, so ParseTour accepts them. The faults show when the constructor
// looks at the pictures, and still have to be reported as a TourError with the place in the tour.
// No window is run.
TEST_F(ViewerHostTest, ToursThatDoNotFitTheirPicturesAreRefusedWithThePlace) {
    imaging::Image image{200, 100, std::vector<std::uint32_t>(200 * 100, 0xFF000000)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("p.png"), image, error)) << error;
    // Three bytes that match no picture format, for the icon row.
    imaging::test::WriteBytes(dir.File("bad.png"), {'n', 'o', 't'});
    // Pictures whose headers are whole but whose data stops half way, in every format.
    imaging::test::JpegSpec jpeg;
    jpeg.width = 64;
    jpeg.height = 32;
    jpeg.samples = imaging::test::Gradient(64, 32, 3);
    imaging::test::Bytes cut = imaging::test::MakeJpeg(jpeg);
    // Half of the file keeps the header, so the size can still be read and reading the size alone
    // would let the picture pass.
    cut.resize(cut.size() / 2);
    imaging::test::WriteBytes(dir.File("cut.jpg"), cut);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(imaging::WritePng(dir.File("whole.png"), image, error)) << error;
    ASSERT_TRUE(imaging::ReadFile(dir.File("whole.png"), png, error)) << error;
    // The closing chunk of a PNG is 12 bytes long, so taking off 20 also cuts into the chunk
    // before it.
    png.resize(png.size() - 20);
    imaging::test::WriteBytes(dir.File("cut.png"), png);
    struct Case {
        const char* json;
        // A string, because some rows contain the temporary folder's path, which is known only at
        // run time.
        std::string message;
    };
    // In the first row 150 + 60 = 210 goes past 200. In the one with hfov 0.01 the picture covers
    // so little of a turn that its height comes to less than a hundredth of a unit and rounds to
    // 0. The last row shows that a scene config's fault is placed by scene name, as
    // scenes.s.panorama, and not by position.
    const Case cases[] = {
        {R"({"panoramas": [{"name": "A", "picture": "p.png", "hotspots": [{"index": 1, "rect": [150, 0, 60, 10]}]}]})",
         "/t.json: panoramas[0].hotspots[0].rect: reaches past the picture's 200 x 100 pixels"},
        {R"({"panoramas": [{"name": "A", "picture": "missing.png"}]})",
         "/t.json: panoramas[0].picture: "},
        {R"({"panoramas": [{"name": "A", "picture": "p.png", "hotspots": [{"index": 1, "rect": [1, 1, 5, 5], "icon": "bad.png"}]}]})",
         "/t.json: panoramas[0].hotspots[0].icon: "},
        {R"({"panoramas": [{"name": "A", "picture": "cut.jpg"}]})",
         "/t.json: panoramas[0].picture: " + dir.File("cut.jpg") + ": truncated JPEG data"},
        {R"({"panoramas": [{"name": "A", "picture": "cut.png"}]})",
         "/t.json: panoramas[0].picture: " + dir.File("cut.png") + ": truncated PNG data"},
        {R"({"panoramas": [{"name": "A", "picture": "p.png", "hfov": 0.01}]})",
         "/t.json: panoramas[0]: the picture needs a cylinder height of 0, beyond"},
        {R"({"scenes": {"s": {"panorama": "missing.png"}}})", "/t.json: scenes.s.panorama: "},
    };
    for (const Case& c : cases) {
        try {
            ViewerHost host(ParseTour(c.json, dir.File("t.json")), options, *viewerBackend, out);
            // Runs only if neither the parsing nor the constructor threw; the remaining rows are
            // still tried.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const TourError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << "\nwanted: " << c.message;
        }
    }
}

// Covers the whole way of a scene config, from file through the host to the printed report. Both
// scenes use the same plain picture, so the titles and CurrentPanorama have to tell them apart.
TEST_F(ViewerHostTest, SceneConfigHotspotsLeadFromSceneToScene) {
    // Two spheres, each facing its own door at the start: the hall's at its centre, the
    // yard's 90 degrees right of its centre, where the hall's door arrives facing.
    imaging::Image sphere{720, 360, std::vector<std::uint32_t>(720 * 360, 0xFF405060)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("sphere.png"), sphere, error)) << error;
    const std::string file = dir.File("scenes.json");
    // The helper writes bytes, so the text is turned into them in a lambda that is called on the
    // spot.
    imaging::test::WriteBytes(file, [] {
        const std::string text = R"({"default": {"firstScene": "hall", "autoLoad": true},
          "scenes": {
            "hall": {"title": "Hall", "panorama": "sphere.png", "hotSpots": [
              {"type": "scene", "sceneId": "yard", "yaw": 0, "pitch": 0, "text": "To the yard",
               "targetYaw": 90},
              {"type": "info", "yaw": 90, "pitch": 0, "text": "A clock"}]},
            "yard": {"title": "Yard", "panorama": "sphere.png", "hotSpots": [
              {"type": "scene", "sceneId": "hall", "yaw": 90, "pitch": 0, "text": "Back in"}]}}})";
        return imaging::test::Bytes(text.begin(), text.end());
    }());
    const int status =
        Play(LoadTour(file), {
                                 Frames(3),
                                 [&](ViewerHost& h) {
                                     EXPECT_EQ(h.Title(), "Hall - To the yard - orvo");
                                     Press(PicMain(h), 1);
                                     return true;
                                 },
                                 [&](ViewerHost& h) { return h.CurrentPanorama() == 1; },
                                 Frames(3),
                                 [&](ViewerHost& h) {
                                     // The hall's door has a targetYaw of 90 and the yard's door
                                     // is at yaw 90, so arriving faces it at once. Without the
                                     // target the view would face the yard's centre and the title
                                     // would lack the door.
                                     EXPECT_EQ(h.Title(), "Yard - Back in - orvo");
                                     Press(PicMain(h), 1);
                                     return true;
                                 },
                                 [&](ViewerHost& h) { return h.CurrentPanorama() == 0; },
                                 Frames(3),
                                 [&](ViewerHost& h) {
                                     // The yard's door gives no targetYaw, and the hall is entered
                                     // facing its own start again. A heading carried over from the
                                     // yard would have missed the door at yaw 0.
                                     EXPECT_EQ(h.Title(), "Hall - To the yard - orvo");
                                     h.Quit();
                                     return true;
                                 },
                             });
    EXPECT_EQ(status, 0) << errors;

    // orvo tour prints both scenes, each hotspot a 10-degree square about its point in the
    // 720 x 802 picture the viewer gets (the sphere reprojected, its horizon on row 401).
    std::ostringstream report, notes;
    // The notes are printed on failure, as they say why the report could not be made.
    ASSERT_EQ(RunTourReport(file, report, notes), 0) << notes.str();
    // The whole text is compared, so "autoLoad" has to be the single member reported.
    EXPECT_EQ(notes.str(), "orvo: " + file + R"(: ignored here: "autoLoad")" + "\n");
    const auto j = nlohmann::json::parse(report.str());
    ASSERT_EQ(j["panoramas"].size(), 2u);
    EXPECT_EQ(j["panoramas"][0]["name"], "hall");
    EXPECT_EQ(j["panoramas"][1]["name"], "yard");
    // The centre of a full turn; the scene sets no yaw of its own.
    EXPECT_EQ(j["panoramas"][0]["heading"], 180);
    // One turn over 720 columns makes the radius 114.6 pixels. The 802 rows are 7.0 radii, and the
    // height is a hundred times that.
    EXPECT_EQ(j["panoramas"][0]["cylinderHeight"], 700);
    EXPECT_EQ(j["panoramas"][0]["horizonRow"], 401);
    const auto& door = j["panoramas"][0]["hotspots"][0];
    EXPECT_EQ(door["leadsTo"], "yard");
    // The yard's centre at 180 plus the targetYaw of 90.
    EXPECT_EQ(door["arriveHeading"], 270);
    // The door at yaw 0 is on column 360. Ten degrees are 20 of the 720 columns, so the square
    // runs from 350 to 370.
    EXPECT_DOUBLE_EQ(door["rect"][0].get<double>(), 350);
    EXPECT_DOUBLE_EQ(door["rect"][2].get<double>(), 20);
    const double top = door["rect"][1], height = door["rect"][3];
    // The square's middle is compared with a tolerance, because its top and height come out of a
    // tangent and are not whole numbers.
    EXPECT_NEAR(top + height / 2, 401, 0.1);  // about the horizon
    // Rows on a cylinder go by the tangent: 5 degrees up and down at a radius of 802 / 7 pixels
    // give about 20.05 rows, slightly more than the 20 columns.
    EXPECT_NEAR(height, 2 * 802 / 7.0 * std::tan(5 * 3.14159265358979 / 180), 0.1);
    // The yard's door at yaw 90 is at heading 270, which is column 540, less half of 20.
    EXPECT_DOUBLE_EQ(j["panoramas"][1]["hotspots"][0]["rect"][0].get<double>(), 530);
}

// Two separate commands have to agree on the first view of a picture that comes with no settings.
// Both runs use the same size, so the results can be compared pixel by pixel.
TEST_F(ViewerHostTest, ASinglePictureOpensAsOrvoSnapshotShowsIt) {
    // A sphere with a picture on it: the same file, the same geometry, the same first view.
    imaging::Image sphere{720, 360, std::vector<std::uint32_t>(720 * 360)};
    // Red grows with the column, green with the row, and blue is a chequered pattern of 20-pixel
    // squares, so a shift, a flip or a different scale changes many pixels.
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 720; ++x)
            sphere.argb[std::size_t(y) * 720 + std::size_t(x)] =
                0xFF000000u | std::uint32_t(x / 3) << 16 | std::uint32_t(y * 255 / 359) << 8 |
                (((x / 20 + y / 20) % 2) ? 0xFFu : 0u);
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("sphere.png"), sphere, error)) << error;
    backend::Pixels shown;
    const int status =
        Play(SinglePictureTour(dir.File("sphere.png")), {Frames(3), [&](ViewerHost& h) {
                                                             shown = ViewOnScreen();
                                                             h.Quit();
                                                             return true;
                                                         }});
    ASSERT_EQ(status, 0) << errors;
    // The host's back end is taken down before the snapshot runs. From here on screen may not be
    // used, which is why the view was copied in the step; TearDown uninstalling once more does
    // nothing further.
    backend::Install(nullptr);

    SnapshotOptions o;
    o.picture = dir.File("sphere.png");
    o.output = dir.File("snapshot.png");
    o.width = kWidth;
    o.height = kHeight;
    std::ostringstream said;
    ASSERT_EQ(RunSnapshot(o, said), 0) << said.str();
    imaging::Image snapshot;
    ASSERT_TRUE(imaging::LoadImage(o.output, snapshot, error)) << error;
    // The loop below indexes both lists by one counter, so different sizes have to stop the test
    // first.
    ASSERT_EQ(snapshot.argb.size(), shown.data.size());
    // The differences are counted, so a failure prints one number and not two lists of 172800
    // pixels.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shown.data.size(); ++i)
        differ += (snapshot.argb[i] & 0x00FFFFFF) != shown.data[i];
    EXPECT_EQ(differ, 0u);
}

// Status 2 stands for a bad tour file or a bad option, 1 for a picture that cannot be read, and 0
// for a run that ended normally. Failures are returned as a status with the reason on the error
// stream, and do not come out as exceptions.
TEST_F(ViewerHostTest, ViewCommandStatuses) {
    std::ostringstream o, e;
    // A copy, so the settings tried here stay apart from the fixture's. Each bad one is taken back
    // before the next, so that a run has one fault at a time.
    ViewOptions v = options;
    v.file = dir.File("nothere.json");
    EXPECT_EQ(RunView(v, o, e), 2);
    EXPECT_NE(e.str().find("nothere.json: cannot open the tour file"), std::string::npos);
    v.file = dir.File("nothere.png");
    // The same missing file as before but for its ending, which makes it a picture and the status
    // 1.
    EXPECT_EQ(RunView(v, o, e), 1);
    v.file.clear();
    v.cylinderHeight = 5;
    EXPECT_EQ(RunView(v, o, e), 2);
    EXPECT_NE(e.str().find("--height: must be from 10 to 12000, not 5"), std::string::npos);
    v.cylinderHeight.reset();
    v.backend = "nosuch";
    EXPECT_EQ(RunView(v, o, e), 2);
    EXPECT_NE(e.str().find("--backend: unknown back end 'nosuch' (known: headless"),
              std::string::npos);
    // A picture that cannot be read is named with what is wrong, in words.
    v.backend = "headless";
    v.file = ORVO_IMAGING_FIXTURES "/truncated.jpg";
    // Emptied because the later check that no hexadecimal number appears has to look at this run's
    // message alone.
    e.str("");
    EXPECT_EQ(RunView(v, o, e), 1);
    EXPECT_NE(e.str().find("orvo: " ORVO_IMAGING_FIXTURES "/truncated.jpg: truncated JPEG data\n"),
              std::string::npos)
        << e.str();
    EXPECT_EQ(e.str().find("0x"), std::string::npos) << e.str();
    v.file.clear();
    v.backend = "headless";
    // The frame limit ends the run by itself; nothing presses a key or calls Quit here.
    v.frames = 5;
    EXPECT_EQ(RunView(v, o, e), 0) << e.str();
}

// Builds the host directly, since Play works through a list of steps and this run simply ends when
// a line has appeared.
TEST_F(ViewerHostTest, StatsPrintALineASecond) {
    options.stats = true;
    std::ostringstream o;
    ViewerHost host(Demo(), options, *viewerBackend, o);
    host.onPass = [&](ViewerHost& h) {
        // Quits on the first complete line. Further passes may come before the run is over, but
        // the line is meant to appear once a second, so no second one should follow.
        if (o.str().find('\n') != std::string::npos) h.Quit();
    };
    std::ostringstream said;
    ASSERT_EQ(host.Run(said), 0) << said.str();
    // The figures differ from run to run, so just their form is fixed. The count of presented
    // frames must not start with 0, so at least one frame has to have been shown.
    const std::regex line(R"(fps \d+\.\d  render \d+\.\d ms  present \d+\.\d ms  wait \d+\.\d ms  )"
                          R"(cpu \d+\.\d %  presented [1-9]\d*\n)");
    // The match covers the whole output, so exactly one line may have been printed and nothing
    // before or after it.
    EXPECT_TRUE(std::regex_match(o.str(), line)) << o.str();
}

}  // namespace
}  // namespace orvo
