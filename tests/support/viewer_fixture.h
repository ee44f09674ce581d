#pragma once
// A viewer sited on a host form of a headless screen, with fresh platform state per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless/headless.h"
#include "control/viewer/main_control_object.h"
#include "hosting/message_loop.h"
#include "testing/faults/injection.h"
#include "user32/user32.h"

namespace orvo::testing {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        faults::ClearAll();
        backend::Install(std::make_unique<backend::Headless>());
        headless = backend::CurrentHeadless();
        viewer = com::Make<MainControlObject>();
        c().traceObserver = [this](std::string_view m) { trace.emplace_back(m); };
    }
    void TearDown() override {
        if (viewer) {
            viewer->CloseSite();
            viewer = nullptr;
        }
        if (form) user32::DestroyWindow(form);
        hosting::DiscardPostedTasks();  // nothing posted by this test outlives it
        faults::ClearAll();
    }

    // Sites the viewer filling a W x H form at screen (x, y).
    void Site(std::int32_t w = 640, std::int32_t h = 480, std::int32_t x = 0, std::int32_t y = 0) {
        form = user32::CreateWindow(0, x, y, w, h);
        ASSERT_EQ(viewer->SetSite(form, RECT{0, 0, w, h}), com::S_OK);
        ASSERT_EQ(viewer->ShowSite(), com::S_OK);
    }

    MainControl_ID6& c() { return viewer->control(); }

    // The trace markers since the last call, and forget them.
    std::vector<std::string> TakeTrace() { return std::exchange(trace, {}); }

    backend::Headless* headless = nullptr;
    com::ComPtr<MainControlObject> viewer;
    HWND form = 0;
    std::vector<std::string> trace;
};

}  // namespace orvo::testing
