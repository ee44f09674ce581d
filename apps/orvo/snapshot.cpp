#include "snapshot.h"

#include <charconv>
#include <ostream>

#include "backend/headless/headless.h"
#include "com/server/activation.h"
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "container.h"
#include "hosting/form.h"
#include "hosting/picture_box.h"
#include "hosting/units.h"
#include "imaging/picture_file.h"
#include "registration.h"

namespace orvo {

namespace {

bool ParseInt(const std::string& text, std::int32_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseSize(const std::string& text, std::int32_t& w, std::int32_t& h) {
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && ParseInt(text.substr(0, x), w) &&
           ParseInt(text.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// The status of a failed late-bound call, as a message.
std::string Describe(const com::Error& e) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.hr()));
    return std::string(code) + " " + e.description();
}

}  // namespace

std::optional<SnapshotOptions> ParseSnapshotArguments(const std::vector<std::string>& args,
                                                      std::string& error) {
    SnapshotOptions o;
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "-o" || a == "--output") {
            const std::string* v = value("-o");
            if (!v) return std::nullopt;
            o.output = *v;
        } else if (a == "--size") {
            const std::string* v = value("--size");
            if (!v) return std::nullopt;
            if (!ParseSize(*v, o.width, o.height)) {
                error = "--size wants WxH with both from 1 to 16384, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--angle") {
            const std::string* v = value("--angle");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, o.angle)) {
                error = "--angle wants whole degrees, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--height") {
            const std::string* v = value("--height");
            if (!v) return std::nullopt;
            std::int32_t h = 0;
            if (!ParseInt(*v, h)) {
                error = "--height wants a whole number, not '" + *v + "'";
                return std::nullopt;
            }
            o.cylinderHeight = h;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        } else if (o.picture.empty()) {
            o.picture = a;
        } else {
            error = "more than one picture given";
            return std::nullopt;
        }
    }
    if (o.picture.empty()) error = "no picture given";
    else if (o.output.empty()) error = "no output file given (-o OUT.png)";
    if (!error.empty()) return std::nullopt;
    return o;
}

int RunSnapshot(const SnapshotOptions& options, std::ostream& err) {
    imaging::Image picture;
    std::string error;
    if (!imaging::LoadImage(options.picture, picture, error)) {
        err << "orvo: " << options.picture << ": " << error << "\n";
        return kExitFatal;
    }
    try {
        EnsureRegistered(ExecutableFolder() + "/" + kControlLibraryFile);
        // The screen holds the form whatever its size.
        backend::Install(std::make_unique<backend::Headless>(backend::HeadlessOptions{
            std::max(options.width, 1280), std::max(options.height, 1024), 96}));

        com::ComPtr<com::IDispatch> viewer;
        std::string why;
        if (com::Failed(com::CreateObject(ControlProgIds()[0], &viewer, &why)))
            com::Raise(com::REGDB_E_CLASSNOTREG, "cannot create the viewer: " + why);
        hosting::Form form(0, 0, options.width, options.height);
        form.SiteControl(static_cast<com::IUnknown*>(viewer.get()));

        // The host's picture box showing the panorama, sized to it.
        auto source = hosting::CreatePictureBox(form.hWnd(), 0, 0,
                                                hosting::PixelSizeInTwipsX(picture.width),
                                                hosting::PixelSizeInTwipsY(picture.height));
        source->SetVisible(false);
        backend::Pixels pixels(picture.width, picture.height);
        for (std::size_t i = 0; i < pixels.data.size(); ++i)
            pixels.data[i] = picture.argb[i] & 0x00FFFFFF;
        picture = imaging::Image{};  // the box holds the pixels from here on
        source->SetImagePixels(pixels);
        pixels = backend::Pixels{};
        auto target = hosting::CreatePictureBox(form.hWnd(), 0, 0,
                                                hosting::PixelSizeInTwipsX(options.width),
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
        if (auto* headless = backend::CurrentHeadless(); headless && !headless->MessageBoxes().empty()) {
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
            err << "orvo: " << options.output << ": " << error << "\n";
            return kExitFatal;
        }
        form.CloseSites();
        return kExitOk;
    } catch (const com::Error& e) {
        err << "orvo: snapshot failed: " << Describe(e) << "\n";
        return kExitFatal;
    }
}

}  // namespace orvo
