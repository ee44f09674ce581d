#pragma once
// orvo view: the host program as the viewer control expects one. It places the viewer below
// its menu strip on a window, hands it the hotspot images, its timed-event timer and its
// action object, gives it each panorama of the tour through a picture box, and follows the
// hotspots the user clicks.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/core/variant.h"
#include "hosting/control_array.h"
#include "hosting/picture.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"
#include "hosting/user_control.h"
#include "panorama/plan.h"
#include "panorama/tour.h"
#include "view/menu_strip.h"
#include "view/status_line.h"
#include "view/viewer_backend.h"

namespace CLI {
class App;
}

namespace orvo {

class ActionObject;

struct ViewOptions {
    std::string file;  // a tour (.json) or a picture; "" for the demo tour
    // The area between the menu strip and the status line; the view is its largest 4:3 part.
    std::int32_t width = 1024;
    std::int32_t height = 768;
    // A size the user asked for (--size) is kept; the default one shrinks to the largest 4:3
    // view whose window fits the screen's work area.
    bool sizeGiven = false;
    bool fullScreen = false;
    std::optional<std::int32_t> angle;           // the first heading, instead of the tour's
    std::optional<std::int32_t> cylinderHeight;  // for every panorama, instead of the tour's
    bool stats = false;
    std::string backend = "sdl";
    std::int64_t frames = 0;  // quit after this many frames; 0 runs until the user quits
    double progressAfter = 0.25;  // a load taking longer than this shows a progress bar
};

void AddViewOptions(CLI::App& app, ViewOptions& options);

// Reads the tour or picture, opens the window and plays the tour until the user quits.
// Returns the exit status: 0 after Quit, Ctrl+Q or the close button; 1 when there is no
// display, a picture cannot be read or the viewer cannot run; 2 for a bad tour file.
int RunView(const ViewOptions& options, std::ostream& out, std::ostream& err);

// The window title: "NAME - orvo", or "NAME - HOTSPOT - orvo" while a hotspot with a title
// is under the view centre.
std::string ComposeTitle(const std::string& panorama, const std::string& hotspot);

// The demo tour's file: beside the program in tour/, or where an installed program keeps
// it (../share/orvo/tour); "" when neither exists.
std::string DemoTourFile();

// A panorama's cylinder height that keeps shapes true: the circumference 2 pi 100 over the
// picture's aspect, within the control's limits.
std::int32_t NaturalCylinderHeight(std::int32_t pictureWidth, std::int32_t pictureHeight);

class ViewerHost {
public:
    // Checks the tour against its pictures (sizes, hotspot rectangles, icons); throws
    // TourError. The back end must be installed (as `backend`) before.
    ViewerHost(Tour tour, const ViewOptions& options, ViewerBackend& backend, std::ostream& out);
    ~ViewerHost();
    ViewerHost(const ViewerHost&) = delete;
    ViewerHost& operator=(const ViewerHost&) = delete;

    // Creates the window and the controls, shows the first panorama and runs the engine until
    // the user quits. Returns the exit status; a failure's reason goes to `err`.
    int Run(std::ostream& err);

    // What the user can do, as the window's events do it.
    void Choose(MenuItem item);
    void Quit();

    void ToggleFullScreen();
    // One zoom step in or out, as + and - do.
    void Zoom(bool in);

    // State, for the status line and for tests.
    std::size_t CurrentPanorama() const { return current_; }
    double ZoomFactor() const { return zoom_; }
    bool FullScreen() const { return fullScreen_; }
    // The visible view in the window's client pixels, and the control's site there.
    RECT ViewRect() const { return view_; }
    RECT SiteRect() const;
    std::optional<MenuItem> Highlighted() const { return highlighted_; }
    const StatusLine& Status() const { return status_; }
    const hosting::PictureBox* StatusBox() const { return statusBox_.get(); }
    // Each load progress the status line showed: rows decoded, rows in all.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& ProgressShown() const {
        return progressShown_;
    }
    const std::string& Title() const { return title_; }
    bool MenuActive() const { return menuActive_; }
    const std::vector<std::string>& SavedViews() const { return saved_; }
    const com::Variant& Viewer() const { return viewer_; }
    HWND Window() const { return window_; }
    const hosting::PictureBox* Strip() const { return strip_.get(); }

    // Runs at the end of every pass of the message loop, after the host's own work.
    std::function<void(ViewerHost&)> onPass;

private:
    struct Loaded;  // a panorama's picture box and hotspot images

    void CreateControls();
    void Show(std::size_t panorama, std::optional<std::int32_t> heading);
    std::unique_ptr<Loaded> Load(std::size_t panorama);
    void OnPass();
    void Resize(std::int32_t width, std::int32_t height);
    void Layout();
    void HoldPointerOnView();
    void RestartEngine();
    void FocusView();
    void OnHostInput(const backend::InputEvent& e);
    void OnTimedEvent();
    void OnStripPress(std::int16_t button, float xTwips);
    void SetMenuActive(bool active);
    void DrawStrip();
    void DrawStatus();
    void Tell(const std::string& message);
    void OnLoadRows(const std::string& what, double started, std::int64_t done,
                    std::int64_t total) noexcept;
    void UpdateTitle();
    void ServeSave();
    void PrintStats();
    void Teardown();

    Tour tour_;
    ViewOptions options_;
    ViewerBackend& backend_;
    std::ostream& out_;

    struct Checked {
        PanoramaPlan plan;                                    // what the viewer gets of it
        std::vector<com::ComPtr<hosting::StdPicture>> icons;  // one a hotspot; empty: none
    };
    std::vector<Checked> checked_;

    HWND window_ = 0;
    std::int32_t areaWidth_ = 0, areaHeight_ = 0;  // between the strip and the status line
    RECT view_{};                                  // the 4:3 part of it, in client pixels
    double zoom_ = 1;
    RECT siteShown_{};  // the control's site as last placed
    bool fullScreen_ = false;
    HWND port_ = 0;  // the view's window: the control's site inside it is clipped to it
    com::ComPtr<hosting::PictureBox> bars_;  // black behind the view
    com::ComPtr<hosting::PictureBox> strip_;
    com::ComPtr<hosting::PictureBox> statusBox_;
    StatusLine status_;
    std::optional<MenuItem> highlighted_;
    std::ostream* err_ = nullptr;
    double lastProgressDraw_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> progressShown_;
    com::Variant viewer_;
    com::ComPtr<hosting::IHostedControl> viewerSite_;
    com::Variant monitor_;
    com::ComPtr<hosting::Timer> timer_;
    com::ComPtr<ActionObject> actions_;
    com::ComPtr<hosting::StdPicture> lookPointer_;
    std::unique_ptr<Loaded> shown_;
    std::size_t current_ = 0;
    std::int32_t meshHeight_ = 0;  // the height of the running engine's cylinder

    bool menuActive_ = false;
    bool quitting_ = false;
    bool restartPending_ = false;
    bool frameLoopSeen_ = false;
    std::string title_;
    std::string hotspotTitle_;

    com::Variant saveTarget_;
    com::ComPtr<hosting::PictureBox> saveBox_;
    std::uint64_t savePass_ = 0;  // the message loop's pass that asked for the copy
    std::vector<std::string> saved_;

    double nextStats_ = 0;
    double statsCpu_ = 0;  // the process's processor seconds when the last line was printed
    std::uint64_t statsPresents_ = 0;
    std::string failure_;
};

}  // namespace orvo
