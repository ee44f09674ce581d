/*
 * Renders one view of a panorama without a visible screen and writes it as a PNG. The tour is
 * loaded and planned first, and the picture prepared, so bad input is reported before a viewer
 * exists. The viewer is then driven late-bound through two hidden picture boxes: one hands it the
 * panorama, the other receives the frame. The middle of that frame is cropped to the requested
 * size and saved.
 */
#include "snapshot.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "backend/headless/headless.h"
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/server/activation.h"
#include "common/cli_options.h"
#include "common/exit_status.h"
#include "common/host_start.h"
#include "common/registration.h"
#include "common/view_geometry.h"
#include "hosting/form.h"
#include "hosting/picture_box.h"
#include "hosting/units.h"
#include "imaging/picture_file.h"
#include "panorama/plan.h"
#include "panorama/viewer_picture.h"

namespace orvo {

// The options and callbacks write straight into o, so it must outlive the parsing done with app.
void AddSnapshotOptions(CLI::App& app, SnapshotOptions& o) {
    app.add_option("FILE", o.picture, "the panorama picture, or a tour (.json)")->required();
    app.add_option("-o,--output", o.output, "the PNG file to write")
        ->required()
        ->type_name("OUT.png");
    AddSizeOption(app, o.width, o.height, "the form's client area");
    AddAngleOption(
        app, [&o](std::int32_t v) { o.angle = v; }, "the heading, instead of the panorama's");
    AddHeightOption(
        app, [&o](std::int32_t v) { o.cylinderHeight = v; },
        "the cylinder height (10 to 12000), instead of the panorama's");
    app.add_option("--panorama", o.panorama, "of a tour: the panorama to show (default the first)")
        ->type_name("NAME");
    app.add_option("--zoom", o.zoom, "show the middle of a view Z times larger (1 to 4)")
        ->check(CLI::Range(1.0, 4.0))
        ->type_name("Z");
}

std::optional<SnapshotOptions> ParseSnapshotArguments(const std::vector<std::string>& args,
                                                      std::string& error) {
    SnapshotOptions o;
    CLI::App app("one headless view", "snapshot");
    AddSnapshotOptions(app, o);
    // An empty message means success; a partly filled o is not returned.
    error = ParseWords(app, args);
    if (!error.empty()) return std::nullopt;
    return o;
}

// The back end is installed before the viewer is created. A form of 2000 x 800 gets a screen of
// 2000 x 1024, since each dimension is raised to its minimum separately.
com::ComPtr<com::IDispatch> CreateHeadlessViewer(std::int32_t width, std::int32_t height) {
    KeepControlLibraryRegistered();
    // The screen holds the form whatever its size.
    backend::Install(std::make_unique<backend::Headless>(
        backend::HeadlessOptions{std::max(width, 1280), std::max(height, 1024), 96}));
    com::ComPtr<com::IDispatch> viewer;
    std::string why;
    if (com::Failed(com::CreateObject(ControlProgIds()[0], &viewer, &why)))
        com::Raise(com::REGDB_E_CLASSNOTREG, "cannot create the viewer: " + why);
    return viewer;
}

int RunSnapshot(const SnapshotOptions& options, std::ostream& err) {
    // A single picture that cannot be shown is a failure to show it; a bad tour is bad input.
    const bool isTour = IsTourFile(options.picture);
    PanoramaPlan plan;
    std::size_t index = 0;
    Tour tour;
    try {
        tour = isTour ? LoadTour(options.picture) : SinglePictureTour(options.picture);
        if (const std::string note = IgnoredMembersNote(tour); !note.empty())
            err << "orvo: " << note << "\n";
        if (!options.panorama.empty()) {
            // Among panoramas of the same name the first wins, and reaching the end of the list
            // means none matched. Without a name the index stays 0.
            while (index < tour.panoramas.size() && tour.panoramas[index].name != options.panorama)
                ++index;
            if (index == tour.panoramas.size())
                throw TourError(options.picture, "",
                                "no panorama is named \"" + options.panorama + "\"");
        }
        plan = InspectAndPlan(tour, index, options.cylinderHeight);
    } catch (const TourError& e) {
        err << "orvo: " << e.what() << "\n";
        return isTour ? kExitScriptError : kExitFatal;
    }
    imaging::Image picture;
    std::string error;
    // The prepared picture follows the plan's layout, so its own width and height, not those of
    // the file, size the source box below.
    if (!MakeViewerPicture(tour.panoramas[index].picture, plan.layout, picture, error)) {
        err << "orvo: " << error << "\n";  // the message names the file
        return kExitFatal;
    }
    // Zoomed, the control draws a larger view and the middle of it is written.
    const std::optional<RECT> site =
        ZoomedSite(RECT{0, 0, options.width, options.height}, options.zoom);
    if (!site) {
        err << "orvo snapshot: --zoom: a " << options.width << "x" << options.height
            << " view cannot be zoomed " << options.zoom
            << " times: the viewer would be larger than any screen\n";
        return kExitScriptError;
    }
    // The form, viewer and target box take the zoomed size; only the final crop uses options.width
    // and options.height.
    const std::int32_t siteWidth = site->Right - site->Left, siteHeight = site->Bottom - site->Top;
    try {
        com::ComPtr<com::IDispatch> viewer = CreateHeadlessViewer(siteWidth, siteHeight);
        hosting::Form form(0, 0, siteWidth, siteHeight);
        form.SiteControl(static_cast<com::IUnknown*>(viewer.get()));

        // The host's picture box showing the panorama, sized to it.
        auto source =
            hosting::CreatePictureBox(form.hWnd(), 0, 0, hosting::PixelSizeInTwipsX(picture.width),
                                      hosting::PixelSizeInTwipsY(picture.height));
        source->SetVisible(false);
        // The box takes the decoded pixels themselves: the picture is held once.
        backend::Pixels pixels;
        pixels.width = picture.width;
        pixels.height = picture.height;
        pixels.data = std::move(picture.argb);
        // The move took only the pixel data; the reset also clears the width and height, which
        // were copied out above.
        picture = imaging::Image{};
        source->SetImagePixels(std::move(pixels));
        auto target =
            hosting::CreatePictureBox(form.hWnd(), 0, 0, hosting::PixelSizeInTwipsX(siteWidth),
                                      hosting::PixelSizeInTwipsY(siteHeight));
        target->SetVisible(false);

        com::Variant v(viewer);
        // Both boxes are wrapped in named variables because ByRef arguments must refer to
        // something that lives through the calls.
        com::Variant box{com::ComPtr<com::IDispatch>(source)};
        com::Variant copy{com::ComPtr<com::IDispatch>(target)};
        // The order matters: the picture is loaded first, then the height and heading are set, and
        // the copy is requested before the single loop that draws the frame. The target's pixels
        // are read only after that loop.
        com::late::Call(v, "LoadPictureFromPictureBox", {com::Variant::ByRef(box)});
        com::late::Call(v, "SetCylinderHeight", {com::Variant(plan.cylinderHeight)});
        // An angle of 0 given by the user still overrides the plan, since value_or tests for
        // presence, not for zero.
        com::late::Call(v, "SetAngle", {com::Variant(options.angle.value_or(plan.heading))});
        com::late::Call(v, "BltToPicBox", {com::Variant::ByRef(copy)});
        com::late::Call(v, "DoEngineSingleLoop");
        // A message box recorded by the back end counts as a failure even if every call returned
        // normally. The first one supplies the error text.
        if (auto* headless = backend::CurrentHeadless();
            headless && !headless->MessageBoxes().empty()) {
            const auto& box0 = headless->MessageBoxes().front();
            com::Raise(com::E_FAIL, box0.caption + " " + box0.text);
        }

        const backend::Pixels& shot = target->ImagePixels();
        // The crop below indexes the shot by the site's geometry, so a copy of another size must
        // stop here.
        if (shot.width != siteWidth || shot.height != siteHeight)
            com::Raise(com::E_FAIL, "the viewer's copy is not the size of its view");
        imaging::Image out;
        out.width = options.width;
        out.height = options.height;
        // Widening before the multiplication keeps the pixel count out of 32-bit arithmetic.
        out.argb.resize(std::size_t(out.width) * std::size_t(out.height));
        // The site's corner is relative to the output. A site from (-320, -240) to (960, 720)
        // around a 640 x 480 output makes output pixel (0, 0) come from (320, 240) of the shot.
        const std::int32_t left = -site->Left, top = -site->Top;
        // The OR sets each pixel's alpha byte to full, so the PNG is opaque whatever alpha the
        // copy held.
        for (std::int32_t y = 0; y < out.height; ++y)
            for (std::int32_t x = 0; x < out.width; ++x)
                out.argb[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] =
                    shot.at(x + left, y + top) | 0xFF000000u;
        if (!imaging::WritePng(options.output, out, error)) {
            err << "orvo: " << error << "\n";  // the writer's message names the file
            return kExitFatal;
        }
        // Done while the form and viewer are both still alive.
        form.CloseSites();
        return kExitOk;
    } catch (const com::Error& e) {
        err << "orvo: " << options.picture << ": the snapshot failed: " << DescribeFailure(e)
            << "\n";
        return kExitFatal;
    }
}

}  // namespace orvo
