// Draws the pictures of the demo tour: reads the tour file, and for each panorama paints a
// landscape (sky, hills on the horizon, ground) with the compass directions written around
// it, a door at each hotspot that leads somewhere and a sign at each one that does not, each
// labelled; then the pointers the tour names. Writes everything, with the tour file, into
// OUTDIR.
//   make_demo_tour TOUR.json OUTDIR
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "imaging/picture_file.h"
#include "panorama/tour.h"
#include "view/tiny_font.h"

namespace {

namespace fs = std::filesystem;
using orvo::DrawText;
using orvo::TextWidth;

constexpr int kWidth = 4096;
constexpr int kHeight =
    1304;  // 2 pi 100 x 1304 / 4096 = 200: the cylinder height that keeps shapes true
constexpr int kHorizon = kHeight / 2;

struct Theme {
    std::uint32_t skyTop, skyHorizon, hills, groundNear, groundFar, text, door, frame;
};

constexpr Theme kThemes[] = {
    {0x3A78C8, 0xBFE0F5, 0x4E8A3A, 0x3F7A2A, 0x8CC063, 0xFFFFFF, 0x8A4B22, 0xE8D8B0},  // meadow
    {0x2B4F86, 0xE8C9A0, 0x4A5A6A, 0x2F5F8F, 0x6FA6C8, 0xFFF4D8, 0x6B2F2F, 0xF0F0F0},  // harbour
    {0xD86A2B, 0xF8D89A, 0xC08A4A, 0xC8964E, 0xE8C07A, 0x402010, 0x2E4A7A, 0xF8E8C8},  // dunes
};

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

void FillRect(backend::Pixels& p, int x, int y, int w, int h, std::uint32_t color) {
    for (int yy = std::max(0, y); yy < std::min(p.height, y + h); ++yy)
        for (int xx = x; xx < x + w; ++xx) p.at(((xx % p.width) + p.width) % p.width, yy) = color;
}

void Landscape(backend::Pixels& p, const Theme& t, int seed) {
    for (int y = 0; y < kHeight; ++y) {
        const std::uint32_t sky = Mix(t.skyTop, t.skyHorizon, double(y) / kHorizon);
        const std::uint32_t ground =
            Mix(t.groundFar, t.groundNear, double(y - kHorizon) / (kHeight - kHorizon));
        for (int x = 0; x < kWidth; ++x) p.at(x, y) = y < kHorizon ? sky : ground;
    }
    // Hills that join up across the seam: whole numbers of waves around the picture.
    for (int x = 0; x < kWidth; ++x) {
        const double a = 2 * M_PI * x / kWidth;
        const double h = 40 + 30 * std::sin(3 * a + seed) + 20 * std::sin(7 * a + 2 * seed) +
                         10 * std::sin(13 * a + seed);
        for (int y = kHorizon - static_cast<int>(h); y < kHorizon; ++y) p.at(x, y) = t.hills;
    }
    for (int x = 0; x < kWidth; ++x) p.at(x, kHorizon) = Mix(t.hills, 0x000000, 0.3);
}

// North faces heading 45, so that no letter straddles the picture's seam at heading 0.
constexpr int kNorth = 45;

void Compass(backend::Pixels& p, const Theme& t) {
    const char* letters[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        const int c = kWidth * (kNorth + 90 * i) / 360;
        DrawText(p, c - TextWidth(letters[i], 14) / 2, 300, letters[i], 14, t.text);
    }
    // A tick on the horizon every 15 degrees, longer at the eight winds.
    for (int d = 0; d < 360; d += 15) {
        const int c = kWidth * (kNorth + d) / 360;
        FillRect(p, c - 2, kHorizon + 4, 4, d % 45 == 0 ? 40 : 16, Mix(t.groundFar, 0, 0.5));
    }
}

void Door(backend::Pixels& p, const Theme& t, const orvo::TourHotspot& h, const std::string& to) {
    const int x = static_cast<int>(h.left), y = static_cast<int>(h.top);
    const int w = static_cast<int>(h.width), hh = static_cast<int>(h.height);
    FillRect(p, x - 12, y - 12, w + 24, hh + 12, t.frame);
    FillRect(p, x, y, w, hh, t.door);
    for (int k = 1; k < 4; ++k)
        FillRect(p, x + 10, y + k * hh / 4, w - 20, 4, Mix(t.door, 0, 0.35));
    FillRect(p, x + w - 34, y + hh / 2, 14, 14, 0xE0C040);  // the handle
    const std::string label = "TO " + to;
    int scale = 5;
    while (scale > 1 && TextWidth(label, scale) > w + 120) --scale;
    DrawText(p, x + w / 2 - TextWidth(label, scale) / 2, y - 20 - 7 * scale, label, scale, t.text);
}

void Sign(backend::Pixels& p, const orvo::TourHotspot& h, const std::string& name) {
    const int x = static_cast<int>(h.left), y = static_cast<int>(h.top);
    const int w = static_cast<int>(h.width), hh = static_cast<int>(h.height);
    FillRect(p, x + w / 2 - 6, y + hh, 12, 120, 0x6B4A2A);  // the post
    FillRect(p, x, y, w, hh, 0x8B5A2B);
    FillRect(p, x + 6, y + 6, w - 12, hh - 12, 0xF2E2B8);
    int scale = 4;
    while (scale > 1 && TextWidth(name, scale) > w - 16) --scale;
    DrawText(p, x + w / 2 - TextWidth(name, scale) / 2, y + hh / 2 - 7 * scale / 2, name, scale,
             0x40200A);
}

// 32 x 32 pointers, alpha 0 outside the shape: a door shows an arrow pointing in, a sign an
// "i" in a circle.
imaging::Image Pointer(bool door) {
    imaging::Image img;
    img.width = img.height = 32;
    img.argb.assign(32 * 32, 0);
    auto set = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) img.argb[y * 32 + x] = c;
    };
    if (door) {
        // A white upward arrow with a black outline.
        for (int y = 2; y < 30; ++y)
            for (int x = 2; x < 30; ++x) {
                const bool head = y < 16 && std::abs(x - 16) <= (y - 2);
                const bool shaft = y >= 16 && std::abs(x - 16) <= 5;
                if (head || shaft) set(x, y, 0xFFFFFFFF);
            }
    } else {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double r = std::hypot(x - 15.5, y - 15.5);
                if (r < 14) set(x, y, 0xFF2A6FD0);
            }
        for (int y = 7; y < 11; ++y)
            for (int x = 14; x < 18; ++x) set(x, y, 0xFFFFFFFF);
        for (int y = 13; y < 25; ++y)
            for (int x = 14; x < 18; ++x) set(x, y, 0xFFFFFFFF);
    }
    // Outline: a transparent pixel next to an opaque one becomes black.
    imaging::Image out = img;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (img.argb[y * 32 + x]) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && xx < 32 && yy >= 0 && yy < 32 && img.argb[yy * 32 + xx])
                        edge = true;
                }
            if (edge) out.argb[y * 32 + x] = 0xFF000000;
        }
    return out;
}

bool Write(const fs::path& path, const imaging::Image& image) {
    std::string error;
    if (!imaging::WritePng(path.string(), image, error)) {
        std::cerr << "make_demo_tour: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_demo_tour TOUR.json OUTDIR\n";
        return 2;
    }
    orvo::Tour tour;
    try {
        tour = orvo::LoadTour(argv[1]);
    } catch (const orvo::TourError& e) {
        std::cerr << "make_demo_tour: " << e.what() << "\n";
        return 2;
    }
    const fs::path out(argv[2]);
    std::error_code ec;
    fs::create_directories(out, ec);
    bool ok = true;
    std::vector<std::string> icons;
    for (std::size_t i = 0; i < tour.panoramas.size(); ++i) {
        const orvo::TourPanorama& pano = tour.panoramas[i];
        const Theme& theme = kThemes[i % std::size(kThemes)];
        backend::Pixels p(kWidth, kHeight);
        Landscape(p, theme, static_cast<int>(i));
        Compass(p, theme);
        for (const orvo::TourHotspot& h : pano.hotspots) {
            if (h.leadsTo)
                Door(p, theme, h, tour.panoramas[*h.leadsTo].name);
            else
                Sign(p, h, pano.name);
            if (!h.icon.empty()) icons.push_back(fs::path(h.icon).filename().string());
        }
        imaging::Image img{p.width, p.height, std::move(p.data)};
        for (std::uint32_t& px : img.argb) px |= 0xFF000000u;
        ok = Write(out / fs::path(pano.picture).filename(), img) && ok;
    }
    for (const std::string& icon : icons)
        ok = Write(out / icon, Pointer(icon.find("door") != std::string::npos)) && ok;
    fs::copy_file(argv[1], out / fs::path(argv[1]).filename(), fs::copy_options::overwrite_existing,
                  ec);
    if (ec) {
        std::cerr << "make_demo_tour: " << ec.message() << "\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
