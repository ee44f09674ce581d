/*
 * Times the viewer's frame loop from within: a hook in the loop's once-a-frame yield loads the
 * panorama on its first turn, lets the warm-up frames go by, then records figures for each frame
 * and stops the engine. RunBench pumps events until the engine has ended. The two share one
 * Measurement, which outlives the viewer so that the figures can be printed afterwards. When the
 * caller names no picture, a generated JPEG serves and stays on disk until RunBench returns.
 */
#include "bench.h"

#include <jpeglib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <thread>
#include <vector>

#include "backend/backend.h"
#include "backend/headless/headless.h"
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/server/activation.h"
#include "common/cli_options.h"
#include "common/exit_status.h"
#include "common/host_start.h"
#include "dx7/timings.h"
#include "hosting/form.h"
#include "hosting/message_loop.h"
#include "snapshot.h"
#include "workers/pool.h"

namespace orvo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kPanoramaWidth = 8192, kPanoramaHeight = 2048;
constexpr int kWarmUpFrames = 10;

// The built-in panorama as a JPEG file in the temporary folder, removed with this object: sky
// above a horizon, coloured bands around the turn, and fine detail that keeps the file honest.
class TestPanorama {
public:
    TestPanorama() {
        const char* dir = std::getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/orvo-bench-XXXXXX.jpg";
        const int fd = mkstemps(name.data(), 4);
        // path_ stays empty on the early returns, which is how RunBench learns that there is no
        // file.
        if (fd < 0) return;
        FILE* file = fdopen(fd, "wb");
        if (!file) {
            close(fd);
            unlink(name.c_str());
            return;
        }
        path_ = name;
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr jerr{};
        cinfo.err = jpeg_std_error(&jerr);  // writing a file we made; libjpeg's exit() stays unused
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = kPanoramaWidth;
        cinfo.image_height = kPanoramaHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<JSAMPLE> row(std::size_t(kPanoramaWidth) * 3);
        for (std::int32_t y = 0; y < kPanoramaHeight; ++y) {
            const bool sky = y < kPanoramaHeight / 2;
            for (std::int32_t x = 0; x < kPanoramaWidth; ++x) {
                // Sixteen bands of 512 pixels: x = 511 gives 8176 / 8192 = 0, x = 512 gives 1, and
                // the last column gives 15.
                const int band = x * 16 / kPanoramaWidth;
                // Squares of 8 by 8 pixels, in turn plain and 24 brighter: x = 8, y = 0 gives 1 ^
                // 0 = 1, so 24.
                const int detail = ((x >> 3) ^ (y >> 3)) & 1 ? 24 : 0;
                JSAMPLE* p = &row[std::size_t(x) * 3];
                // Each sum must fit a byte. The ground's highest red is 40 + 15 * 9 + 24 = 199,
                // and the remainder caps its green at 90 + 99 + 24 = 213.
                p[0] = JSAMPLE(sky ? 90 + y * 100 / kPanoramaHeight : 40 + band * 9 + detail);
                p[1] =
                    JSAMPLE(sky ? 140 + y * 80 / kPanoramaHeight : 90 + (band * 37 % 100) + detail);
                p[2] = JSAMPLE(sky ? 230 : 50 + (band * 71 % 120) + detail);
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        // Buffered data may reach the disk only here, so a failed close means an incomplete file:
        // it is removed, and the empty path tells the caller.
        if (std::fclose(file) != 0) {
            unlink(path_.c_str());
            path_.clear();
        }
    }
    ~TestPanorama() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    // A copy would name the same file, and whichever object went first would delete it under the
    // other.
    TestPanorama(const TestPanorama&) = delete;
    TestPanorama& operator=(const TestPanorama&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count takes the mean of the middle pair: 1, 2, 3, 10 gives 2.5. `v` is a copy, so
    // the caller's frame order survives the sort.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value below which 99 % of the values lie (nearest rank).
double Percentile99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Ten values give ceil(9.9) = 10, the largest; 300 give rank 297, at index 296.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * double(v.size())));
    return v[std::min(v.size(), std::max<std::size_t>(rank, 1)) - 1];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of every thread of the process so far.
double ProcessCpuMs() {
    // Threads running side by side all add to this clock, so it can advance faster than wall time.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Ms(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; }

// What the pass hook sees of each turn of the frame loop.
struct Measurement {
    // `loaded` is set before the load is tried, so there is one attempt even if it fails;
    // `failure` tells how it went.
    bool loaded = false, stopped = false;
    std::string failure;
    double textureLoadMs = 0;
    int warmUp = kWarmUpFrames;
    Clock::time_point last;  // the start of the frame under way
    // The measured frames: from the first one's start to the end of the last one's turn
    // (its pause included), in time and in the process's processor time.
    Clock::time_point measuredStart, measuredEnd;
    double cpuStartMs = 0, cpuEndMs = 0;
    // Running totals as of the start of the frame; a frame's share is the next reading minus this
    // one.
    dx7::Timings lastTimings;
    std::vector<double> frameMs, renderNs, presentNs;
};

}  // namespace

void AddBenchOptions(CLI::App& app, BenchOptions& o) {
    AddSizeOption(app, o.width, o.height, "the form's client area");
    app.add_option("--texture", o.texture,
                   "the panorama picture loaded with LoadTextureFromFile "
                   "(default: a built-in 8192 x 2048 test panorama)")
        ->type_name("FILE");
    app.add_option("--frames", o.frames, "frames measured (default 300)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    AddViewOptions(app, o.angle, o.cylinderHeight);
    app.add_option("--pace", o.pace,
                   "frames a second: after each frame a pause until the next is due, as a "
                   "window's frames have (default: none, frames back to back)")
        ->type_name("HZ")
        ->check(CLI::Range(1, 1000));
}

int RunBench(const BenchOptions& options, std::ostream& out, std::ostream& err) {
    // Declared outside the try block, so the file is deleted on each return below, and only after
    // the viewer's block has ended.
    std::optional<TestPanorama> panorama;
    std::string texture = options.texture;
    if (texture.empty()) {
        panorama.emplace();
        texture = panorama->path();
        if (texture.empty()) {
            err << "orvo: bench: cannot write the test panorama to the temporary folder\n";
            return kExitFatal;
        }
    }
    Measurement m;
    try {
        com::ComPtr<com::IDispatch> viewer = CreateHeadlessViewer(options.width, options.height);
        hosting::Form form(0, 0, options.width, options.height);
        form.SiteControl(static_cast<com::IUnknown*>(viewer.get()));
        com::Variant v(viewer);
        if (options.cylinderHeight)
            com::late::Call(v, "SetCylinderHeight", {com::Variant(*options.cylinderHeight)});
        com::late::Call(v, "SetAngle", {com::Variant(options.angle)});

        backend::Headless* screen = backend::CurrentHeadless();
        std::int32_t turn = 0;
        const auto period = options.pace > 0
                                ? std::chrono::nanoseconds(1'000'000'000 / options.pace)
                                : std::chrono::nanoseconds(0);
        // The pause of a paced frame: until the next one is due.
        const auto pause = [&] {
            // Counted from the frame's start, not from now: at 50 a second, a frame that took 15
            // ms sleeps 5 ms, and one that took more than 20 ms does not sleep.
            if (options.pace > 0) std::this_thread::sleep_until(m.last + period);
        };
        // The frame loop yields once a frame; the hook runs inside that yield (one pass deeper
        // than the host's own passes).
        hosting::SetPassHook([&] {
            // Depth 1 is the host's own DoEvents below, which is no frame. Once a stop is asked
            // for, later turns are ignored.
            if (hosting::PassDepth() < 2 || m.stopped) return;
            // Both readings come first, so the hook's own work and its pause stay out of the
            // frame's figures.
            const Clock::time_point now = Clock::now();
            const dx7::Timings t = dx7::TimingsSoFar();
            if (!m.loaded) {
                m.loaded = true;
                com::Variant file(texture);
                const Clock::time_point start = Clock::now();
                // Starts as false so that a call that throws and one that answers false end in the
                // same branch below.
                com::Variant ok = com::Variant::Bool(false);
                std::string why;
                try {
                    ok = com::late::Call(v, "LoadTextureFromFile", {com::Variant::ByRef(file)});
                } catch (const com::Error& e) {
                    why = DescribeFailure(e);
                }
                m.textureLoadMs = Ms(Clock::now() - start);
                if (ok.AsBool() != com::VARIANT_TRUE) {
                    // The reason names the file too: it is said once.
                    if (why.rfind(texture + ": ", 0) == 0) why.erase(0, texture.size() + 2);
                    m.failure = texture + ": the viewer could not load it as a texture" +
                                (why.empty() ? "" : " (" + why + ")");
                    m.stopped = true;
                    com::late::Call(v, "StopEngine");
                    return;
                }
            } else if (m.warmUp > 0) {
                // Turn 1 loads, turns 2 to 11 count down the ten warm-up frames, and turn 12
                // records the first measured frame.
                --m.warmUp;
            } else {
                m.frameMs.push_back(Ms(now - m.last));
                m.renderNs.push_back(double(t.drawingNs - m.lastTimings.drawingNs));
                m.presentNs.push_back(double(t.presentingNs - m.lastTimings.presentingNs));
                if (std::int32_t(m.frameMs.size()) >= options.frames) {
                    // The last frame gets its pause before the clock is read, so that N paced
                    // frames span N periods; without it the frame rate would come out too high.
                    pause();
                    m.measuredEnd = Clock::now();
                    m.cpuEndMs = ProcessCpuMs();
                    m.stopped = true;
                    com::late::Call(v, "StopEngine");
                    return;
                }
            }
            pause();
            // A little to the right each frame, and a little up and down.
            ++turn;
            // The vertical steps of 1 and -1 cancel out over two turns, while the sideways 3 adds
            // up.
            if (screen) screen->InjectMouseMotion(3, turn % 2 ? 1 : -1);
            // The next frame starts here, after the pause and the input. The timings are read
            // afresh because `t` dates from before the hook's work, which may include the load.
            m.last = Clock::now();
            m.lastTimings = dx7::TimingsSoFar();
            // Overwritten on each turn until a frame is recorded, so what remains is the end of
            // the last warm-up turn, where the first measured frame begins.
            if (m.frameMs.empty()) {
                m.measuredStart = m.last;
                m.cpuStartMs = ProcessCpuMs();
            }
        });
        com::late::Call(v, "StartEngine");
        const Clock::time_point started = Clock::now();
        // StopEngine only asks, from inside the frame loop; the pumping goes on until the engine
        // says it has ended.
        while (!m.stopped || com::late::Call(v, "IsEngineRunning").AsBool() == com::VARIANT_TRUE) {
            hosting::DoEvents();
            // The limit covers only the wait for the first frame. A slow load or a long run is not
            // cut off, as `loaded` is set by then.
            if (!m.loaded && Clock::now() - started > std::chrono::seconds(10)) {
                m.failure = "the engine did not start";
                break;
            }
            if (screen && !screen->MessageBoxes().empty()) {
                const auto& box = screen->MessageBoxes().front();
                m.failure = box.caption + " " + box.text;
                break;
            }
        }
        // The hook refers to locals of this block, so it is taken out before they go and before
        // the control is closed.
        hosting::SetPassHook(nullptr);
        form.CloseSites();
    } catch (const com::Error& e) {
        hosting::SetPassHook(nullptr);
        err << "orvo: bench failed: " << DescribeFailure(e) << "\n";
        return kExitFatal;
    }
    if (!m.failure.empty()) {
        err << "orvo: bench: " << m.failure << "\n";
        return kExitFatal;
    }

    const double pixels = double(options.width) * options.height;
    const double frames = double(m.frameMs.size());
    // This span includes the pauses, while frame_ms leaves them out, so a paced run shows a rate
    // near its pace beside much shorter frame times.
    const double totalMs = Ms(m.measuredEnd - m.measuredStart);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << std::fixed;
    out << "threads " << workers::DefaultRenderThreads() << "\n";
    out << "texture_load_ms " << std::setprecision(1) << m.textureLoadMs << "\n";
    out << "frames " << m.frameMs.size() << "\n";
    out << "frames_per_second " << std::setprecision(1)
        << (totalMs > 0 ? 1000.0 * frames / totalMs : 0) << "\n";
    out << "frame_ms_median " << std::setprecision(3) << Median(m.frameMs) << "\n";
    out << "frame_ms_p99 " << std::setprecision(3) << Percentile99(m.frameMs) << "\n";
    // A median of 1,843,200 ns over 1280 x 720 = 921,600 pixels prints 2.000.
    out << "render_ns_per_pixel " << std::setprecision(3) << Median(m.renderNs) / pixels << "\n";
    out << "present_ns_per_pixel " << std::setprecision(3) << Median(m.presentNs) / pixels << "\n";
    out << "cpu_ms_per_frame " << std::setprecision(3)
        << (frames > 0 ? (m.cpuEndMs - m.cpuStartMs) / frames : 0) << "\n";
    // Covers the whole process so far, start-up and loading included, where cpu_ms_per_frame
    // covers the measured frames alone.
    out << "process_cpu_ms " << std::setprecision(1) << Ms(usage.ru_utime) + Ms(usage.ru_stime)
        << "\n";
    // Linux gives ru_maxrss in kilobytes; the 512 rounds to the nearest megabyte, so 1535 gives 1
    // and 1536 gives 2.
    out << "peak_rss_mb " << (usage.ru_maxrss + 512) / 1024 << "\n";
    return kExitOk;
}

}  // namespace orvo
