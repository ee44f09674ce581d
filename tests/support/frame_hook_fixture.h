#pragma once
// A viewer fixture whose host calls arrive as a host's do: in the frame loop's yield, after
// the frame was presented. Once HookFrames is called, the n-th present from then on posts a
// task that calls onFrame(n).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

#include "hosting/message_loop.h"
#include "viewer_fixture.h"

namespace orvo::testing {

class FrameHookTest : public ViewerTest {
protected:
    // Called once the viewer is sited, so that the presents of siting it are not counted.
    void HookFrames() {
        headless->onPresent = [this](const RECT&) {
            const int n = ++frames;
            hosting::PostTask([this, n] {
                if (onFrame) onFrame(n);
            });
        };
    }
    void TearDown() override {
        StopFrameHooks();
        ViewerTest::TearDown();
    }

    // Unhooks the frames; the calls the last frames posted run now, in three passes of the
    // message loop, while the fixture still exists.
    void StopFrameHooks() {
        onFrame = nullptr;
        headless->onPresent = nullptr;
        headless->onMessageBox = nullptr;
        for (int i = 0; i < 3; ++i) hosting::DoEvents();
    }

    // How often the trace holds `marker`.
    std::size_t Count(const std::string& marker) const {
        return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), marker));
    }

    int frames = 0;  // presented so far
    std::function<void(int)> onFrame;
};

}  // namespace orvo::testing
