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
#include "hosting/form.h"
#include "hosting/picture_box.h"
#include "hosting/units.h"
#include "imaging/picture_file.h"

namespace orvo {

void AddSnapshotOptions(CLI::App& app, SnapshotOptions& o) {
    app.add_option("PICTURE", o.picture, "the panorama picture (BMP, PNG or JPEG)")->required();
    app.add_option("-o,--output", o.output, "the PNG file to write")
        ->required()
        ->type_name("OUT.png");
    AddSizeOption(app, o.width, o.height, "the form's client area");
    AddViewOptions(app, o.angle, o.cylinderHeight);
}

std::optional<SnapshotOptions> ParseSnapshotArguments(const std::vector<std::string>& args,
                                                      std::string& error) {
    SnapshotOptions o;
    CLI::App app("one headless view", "snapshot");
    AddSnapshotOptions(app, o);
    error = ParseWords(app, args);
    if (!error.empty()) return std::nullopt;
    return o;
}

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
    imaging::Image picture;
    std::string error;
    if (!imaging::LoadImage(options.picture, picture, error)) {
        err << "orvo: " << error << "\n";  // the reader's message names the file
        return kExitFatal;
    }
    try {
        com::ComPtr<com::IDispatch> viewer = CreateHeadlessViewer(options.width, options.height);
        hosting::Form form(0, 0, options.width, options.height);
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
        picture = imaging::Image{};
        source->SetImagePixels(std::move(pixels));
        auto target =
            hosting::CreatePictureBox(form.hWnd(), 0, 0, hosting::PixelSizeInTwipsX(options.width),
                                      hosting::PixelSizeInTwipsY(options.height));
        target->SetVisible(false);

        com::Variant v(viewer);
        com::Variant box{com::ComPtr<com::IDispatch>(source)};
        com::Variant copy{com::ComPtr<com::IDispatch>(target)};
        com::late::Call(v, "LoadPictureFromPictureBox", {com::Variant::ByRef(box)});
        if (options.cylinderHeight)
            com::late::Call(v, "SetCylinderHeight", {com::Variant(*options.cylinderHeight)});
        com::late::Call(v, "SetAngle", {com::Variant(options.angle)});
        com::late::Call(v, "BltToPicBox", {com::Variant::ByRef(copy)});
        com::late::Call(v, "DoEngineSingleLoop");
        if (auto* headless = backend::CurrentHeadless();
            headless && !headless->MessageBoxes().empty()) {
            const auto& box0 = headless->MessageBoxes().front();
            com::Raise(com::E_FAIL, box0.caption + " " + box0.text);
        }

        const backend::Pixels& shot = target->ImagePixels();
        imaging::Image out;
        out.width = shot.width;
        out.height = shot.height;
        out.argb.resize(shot.data.size());
        for (std::size_t i = 0; i < shot.data.size(); ++i) out.argb[i] = shot.data[i] | 0xFF000000u;
        if (!imaging::WritePng(options.output, out, error)) {
            err << "orvo: " << error << "\n";  // the writer's message names the file
            return kExitFatal;
        }
        form.CloseSites();
        return kExitOk;
    } catch (const com::Error& e) {
        err << "orvo: snapshot failed: " << DescribeFailure(e) << "\n";
        return kExitFatal;
    }
}

}  // namespace orvo
