// The user control: its lifecycle events in order, siting, its child controls, key presses,
// and a host form that sites a control object.
#include <string>
#include <vector>

#include "hosting/form.h"
#include "hosting/screen.h"
#include "hosting/user_control.h"
#include "hosting_fixture.h"

namespace hosting::testing {
namespace {

// A control that logs its events, and its automation object.
class LoggingControl : public UserControl {
public:
    // The size is in twips, 320 x 240 pixels at 96 dpi. The windows nest: picMain in the control,
    // inner in picMain, caption in inner, which lets the tests check that events and destruction
    // reach every depth.
    explicit LoggingControl(std::vector<std::string>& log) : UserControl(4800, 3600), log_(log) {
        picMain = AddPictureBox(hWnd(), 0, 0, 4800, 3600, 0);
        // Colours are 0x00BBGGRR here, so this is blue 0x80; the screen's pixels read it as
        // 0x000080.
        picMain->SetBackColor(0x00800000);  // dark blue
        inner = AddPictureBox(picMain->hWnd(), 240, 240, 1815, 2535, 1, false);
        caption = AddLabel(inner->hWnd(), 0, 480, 480, 195, "Label2", 2, true);
        tick = AddTimer(1, false);
        // The callback keeps a bare this, so the timer must not fire once the control is gone,
        // even if someone still holds the timer.
        tick->onTimer = [this] { log_.push_back("Timer"); };
    }
    com::ComPtr<PictureBox> picMain, inner;
    com::ComPtr<Label> caption;
    com::ComPtr<Timer> tick;
    std::function<void(std::int16_t)> onKey;

protected:
    void UserControl_Initialize() override { log_.push_back("Initialize"); }
    void UserControl_Resize() override {
        log_.push_back("Resize " + std::to_string(Width()) + "x" + std::to_string(Height()));
        // Keeps picMain filling the control; the lifecycle test reads this back from the window's
        // rectangle.
        picMain->Move(0, 0, Width(), Height());
    }
    void UserControl_Show() override {
        log_.push_back("Show");
        Refresh();
    }
    void UserControl_Terminate() override { log_.push_back("Terminate"); }
    void UserControl_KeyDown(std::int16_t& key, std::int16_t shift) override {
        log_.push_back("KeyDown " + std::to_string(key) + "," + std::to_string(shift));
        // Runs whatever the test installed, which may drop the last outside reference to this
        // control.
        if (onKey) onKey(key);
    }

private:
    std::vector<std::string>& log_;
};

class LoggingObject final : public com::Object<IHostedControl> {
public:
    // Initialize is fired here and not from a base constructor, because only a fully built control
    // dispatches the virtual event to its override.
    explicit LoggingObject(std::vector<std::string>& log) : control(log) {
        control.SetComOwner(this);
        control.FireInitialize();
    }
    // Counts destructions, so that tests can tell a released object from one that something still
    // holds.
    ~LoggingObject() override { ++destroyed; }
    com::HRESULT SetSite(HWND p, const RECT& r) override {
        return Run([&] { control.Site(p, r); });
    }
    com::HRESULT MoveSite(const RECT& r) override { return Run([&] { control.MoveSite(r); }); }
    com::HRESULT ShowSite() override { return Run([&] { control.ShowSite(); }); }
    // Closing ends the control's life but not the object's: Terminate is fired and the windows go,
    // while the object stays valid for whoever holds it.
    com::HRESULT CloseSite() override { return Run([&] { control.FireTerminate(); }); }
    LoggingControl control;
    static inline int destroyed = 0;

protected:
    // Gives an object released without CloseSite its Terminate. After a CloseSite this second call
    // logs nothing, so the event comes once.
    void OnFinalRelease() override { control.FireTerminate(); }

private:
    // The result of f is not looked at: it reports trouble by throwing, and Guarded makes a failed
    // HRESULT of that, so no exception leaves the interface methods.
    template <class F>
    com::HRESULT Run(F&& f) {
        return com::Guarded([&] {
            f();
            return com::S_OK;
        });
    }
};

class UserControlTest : public HostingTest {
protected:
    void SetUp() override {
        HostingTest::SetUp();
        // The object is made afresh for every test, so each one starts with Initialize already in
        // the log.
        object = com::Make<LoggingObject>(log);
    }
    LoggingControl& c() { return object->control; }
    // Declared before object and so destroyed after it: the control keeps a reference to this log
    // and still writes Terminate during the final release.
    std::vector<std::string> log;
    com::ComPtr<LoggingObject> object;
};

TEST_F(UserControlTest, LifecycleEventsInOrderAndTerminateOnce) {
    EXPECT_EQ(log, (std::vector<std::string>{"Initialize"}));
    // The handles are copied now because they are checked again after the windows have been
    // destroyed.
    const HWND own = c().hWnd(), box = c().picMain->hWnd();
    EXPECT_EQ(user32::GetParent(own), 0);  // parked until sited
    EXPECT_FALSE(user32::IsWindowVisible(own));
    EXPECT_EQ(c().Width(), 4800);

    Form form(50, 40, 320, 240);
    form.SiteControl(object.get());
    EXPECT_EQ(user32::GetParent(own), form.hWnd());
    EXPECT_TRUE(user32::IsWindowVisible(box));
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_EQ(r, (RECT{50, 40, 370, 280}));  // Resize made picMain fill the control
    // Show repainted the surface: picMain's image is on the screen.
    EXPECT_EQ(screen().Screen().at(60, 50), 0x000080u);

    EXPECT_EQ(object->ShowSite(), com::S_OK);   // already showing: no second Show
    // The rectangle moves but stays 320 x 240.
    EXPECT_EQ(object->MoveSite(RECT{10, 0, 330, 240}), com::S_OK);  // same size: no Resize
    form.Resize(400, 300);
    // 400 pixels * 15 = 6000 twips, and 300 * 15 = 4500 for the height in the log.
    EXPECT_EQ(c().ScaleWidth(), 6000);
    // Hiding first is what makes the next ShowSite log a second Show.
    c().HideSite();
    EXPECT_EQ(object->ShowSite(), com::S_OK);

    EXPECT_EQ(object->CloseSite(), com::S_OK);
    EXPECT_FALSE(user32::IsWindow(own));
    EXPECT_FALSE(user32::IsWindow(box));
    EXPECT_FALSE(user32::IsWindow(c().caption->hWnd()));
    // A closed control cannot be sited again.
    EXPECT_TRUE(com::Failed(object->SetSite(form.hWnd(), RECT{0, 0, 10, 10})));
    form.CloseSites();
    object = nullptr;  // the final release does not fire Terminate again
    EXPECT_EQ(log, (std::vector<std::string>{"Initialize", "Resize 4800x3600", "Show",
                                             "Resize 6000x4500", "Show", "Terminate"}));
}

TEST_F(UserControlTest, TerminateOnFinalReleaseAndTimersStop) {
    c().tick->SetEnabled(true);
    Advance(2);
    DoEvents();
    auto timer = c().tick;  // a reference that outlives the control
    const HWND own = c().hWnd();
    const int destroyedBefore = LoggingObject::destroyed;
    object = nullptr;
    EXPECT_EQ(LoggingObject::destroyed, destroyedBefore + 1);
    EXPECT_FALSE(user32::IsWindow(own));
    EXPECT_FALSE(timer->Enabled());
    // Another round of time and events: a timer still running would add a second Timer entry,
    // through a callback into the destroyed control.
    Advance(2);
    DoEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"Initialize", "Timer", "Terminate"}));
}

TEST_F(UserControlTest, SiteRefusesBadParentsAndMovesBeforeSiting) {
    EXPECT_TRUE(com::Failed(object->MoveSite(RECT{0, 0, 5, 5})));
    EXPECT_TRUE(com::Failed(object->ShowSite()));
    EXPECT_TRUE(com::Failed(object->SetSite(0, RECT{0, 0, 5, 5})));
    HWND w = user32::CreateWindow(0, 0, 0, 50, 50);
    // The right edge lies left of the left edge, so the width is negative.
    EXPECT_TRUE(com::Failed(object->SetSite(w, RECT{0, 0, -5, 5})));
    EXPECT_TRUE(com::Failed(object->SetSite(c().picMain->hWnd(), RECT{0, 0, 5, 5})));  // its own child
    // The refused calls left no trace: no Resize or Show was fired on the way to failing.
    EXPECT_EQ(log, (std::vector<std::string>{"Initialize"}));
    EXPECT_EQ(object->SetSite(w, RECT{0, 0, 30, 15}), com::S_OK);
    // 30 * 15 = 450 and 15 * 15 = 225 twips. Siting fires Resize but not Show, which waits for
    // ShowSite.
    EXPECT_EQ(log.back(), "Resize 450x225");
    user32::DestroyWindow(w);
}

TEST_F(UserControlTest, TheUserResizingTheFormsWindowResizesTheFormAndItsControls) {
    Form form(0, 0, 320, 240);
    form.SiteControl(object.get());
    using Kind = backend::InputEvent::Kind;
    screen().InjectInput({Kind::Resize, form.hWnd(), 0, 0, 400, 300, 0});
    // Naming a control's window instead of a form's, this event must change nothing; otherwise the
    // log would hold one more Resize.
    screen().InjectInput({Kind::Resize, c().picMain->hWnd(), 0, 0, 10, 10, 0});  // no form's
    // Injected events wait until DoEvents delivers them, so both are handled here in order.
    DoEvents();
    EXPECT_EQ((SIZE{form.ClientWidth(), form.ClientHeight()}), (SIZE{400, 300}));
    RECT r{};
    GetWindowRect(form.hWnd(), &r);
    EXPECT_EQ(r, (RECT{0, 0, 400, 300}));
    EXPECT_EQ(log, (std::vector<std::string>{"Initialize", "Resize 4800x3600", "Show",
                                             "Resize 6000x4500"}));
    form.CloseSites();
}

TEST_F(UserControlTest, KeyPressReachesTheControlOwningTheWindow) {
    Form form(0, 0, 100, 100);
    form.SiteControl(object.get());
    using Kind = backend::InputEvent::Kind;
    // The fourth field is the shift state and the last the key code, which gives the entry
    // "KeyDown 27,1".
    screen().InjectInput({Kind::KeyDown, c().caption->hWnd(), 0, 1, 0, 0, 27});  // a grandchild
    user32::SetFocus(c().picMain->hWnd());
    // Window 0 stands for whichever window has the focus.
    screen().InjectInput({Kind::KeyDown, 0, 0, 0, 0, 0, 13});  // the focused window's owner
    screen().InjectInput({Kind::KeyDown, form.hWnd(), 0, 0, 0, 0, 65});  // not the control's
    DoEvents();
    // Skips the Initialize, Resize and Show entries logged by siting.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()),
              (std::vector<std::string>{"KeyDown 27,1", "KeyDown 13,0"}));
    form.CloseSites();
    screen().InjectInput({Kind::KeyDown, 0, 0, 0, 0, 0, 13});  // closed: nobody hears it
    DoEvents();
    EXPECT_EQ(log.back(), "Terminate");
}

TEST_F(UserControlTest, ControlDroppedInsideItsKeyEventLivesUntilTheEventEnds) {
    HWND w = user32::CreateWindow(0, 0, 0, 50, 50);
    ASSERT_EQ(object->SetSite(w, RECT{0, 0, 50, 50}), com::S_OK);
    const int before = LoggingObject::destroyed;
    // Starts at a value no count can have, so the test also fails if the handler never runs.
    int during = -1;
    // The handler is stored inside the control it releases. Something must hold the object until
    // the event returns, or the running function would be destroyed under itself. After DoEvents,
    // object is null and c() must not be used.
    c().onKey = [&](std::int16_t) {
        object = nullptr;  // the host's last reference
        during = LoggingObject::destroyed;
    };
    screen().InjectInput({backend::InputEvent::Kind::KeyDown, c().hWnd(), 0, 0, 0, 0, 27});
    DoEvents();
    EXPECT_EQ(during, before);
    EXPECT_EQ(LoggingObject::destroyed, before + 1);
    EXPECT_EQ(log.back(), "Terminate");
    user32::DestroyWindow(w);
}

}  // namespace
}  // namespace hosting::testing
