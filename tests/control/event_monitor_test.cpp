// The companion stops the viewer it was given when the host tears it down.
#include "control/companion/event_monitor.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

// Checks that an EventMonitorObject keeps the viewer passed to SetMainControlRef and stops it when
// the monitor itself is torn down. Teardown happens either by dropping the last reference or by
// calling CloseSite, and the stop shows as EndNow turning to -1 on the viewer's control. The
// fixture supplies one viewer, reached through c(), and a second is made where replacement
// matters.
class EventMonitorTest : public ViewerTest {};

TEST_F(EventMonitorTest, TerminationStopsOnlyTheLastViewerGiven) {
    auto second = com::Make<MainControlObject>();
    auto monitor = com::Make<EventMonitorObject>();
    ASSERT_EQ(monitor->SetMainControlRef(viewer.get()), com::S_OK);
    ASSERT_EQ(monitor->SetMainControlRef(second.get()), com::S_OK);
    monitor = nullptr;  // the host drops it: its Terminate runs
    // The second call replaced the first viewer, so that one is left untouched.
    EXPECT_EQ(c().EndNow, 0);
    EXPECT_EQ(second->control().EndNow, -1);
    // This viewer is the test's own, so the test closes its site itself.
    second->CloseSite();
}

TEST_F(EventMonitorTest, StoppingAnIdleViewerStillSetsEndNowAndStartClearsIt) {
    auto monitor = com::Make<EventMonitorObject>();
    monitor->SetMainControlRef(viewer.get());
    ASSERT_EQ(monitor->CloseSite(), com::S_OK);
    EXPECT_EQ(c().EndNow, -1);
    // Starting resets the flag, so a stop made while idle does not carry over into the next run.
    viewer->StartEngine();
    EXPECT_EQ(c().EndNow, 0);
}

TEST_F(EventMonitorTest, KeepsTheViewerAliveAndAcceptsOnlyViewersByDispatch) {
    auto monitor = com::Make<EventMonitorObject>();
    com::Variant self(static_cast<com::IDispatch*>(viewer.get()));
    std::vector<com::Variant> args{com::Variant::ByRef(self)};
    ASSERT_EQ(monitor->Invoke(dispid::SetMainControlRef, com::DISPATCH_METHOD, args, nullptr,
                              nullptr),
              com::S_OK);
    const auto refs = viewer->RefCount();
    EXPECT_GE(refs, 2u);

    // The monitor is a valid IDispatch but no viewer, so being an object is not enough to be
    // accepted.
    com::Variant other(static_cast<com::IDispatch*>(monitor.get()));
    std::vector<com::Variant> wrong{com::Variant::ByRef(other)};
    EXPECT_EQ(monitor->Invoke(dispid::SetMainControlRef, com::DISPATCH_METHOD, wrong, nullptr,
                              nullptr),
              com::DISP_E_TYPEMISMATCH);
    std::vector<com::Variant> number{com::Variant(std::int32_t{3})};
    EXPECT_EQ(monitor->Invoke(dispid::SetMainControlRef, com::DISPATCH_METHOD, number, nullptr,
                              nullptr),
              com::DISP_E_TYPEMISMATCH);
    // The refused calls must leave the earlier reference in place.
    EXPECT_EQ(monitor->control().objMainControl.get(), viewer.get());
}

TEST_F(EventMonitorTest, TerminationWithoutAViewerDoesNothing) {
    auto monitor = com::Make<EventMonitorObject>();
    EXPECT_EQ(monitor->CloseSite(), com::S_OK);
}

}  // namespace
}  // namespace orvo::testing
