// The state record and the members that only read or write it, through both paths.
#include <climits>

#include "control/viewer/main_control_interface.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

using com::Variant;

// Adds calls by name to the fixture's direct calls on viewer; c() gives the stored state to
// compare with.
class ControlStateTest : public ViewerTest {
protected:
    // Calls a member by name through dispatch, as a late-bound host does.
    com::HRESULT CallByName(const char* name, std::vector<Variant> args, Variant* result = nullptr) {
        // A name that is not found returns its own error code and never gets as far as Invoke.
        com::DISPID id = 0;
        const com::HRESULT hr = viewer->GetIDsOfNames(name, &id);
        if (com::Failed(hr)) return hr;
        // Both flags are set so that one helper serves methods and property reads alike. The
        // arguments were taken by value because Invoke wants a span it may write to.
        return viewer->Invoke(id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, args, result,
                              nullptr);
    }
};

TEST_F(ControlStateTest, NewInstanceAfterInitialize) {
    // The outputs start at 1 so that a 0 afterwards proves the call wrote them.
    VARIANT_BOOL running = 1, end = 1;
    std::int16_t clicked = 1;
    EXPECT_EQ(viewer->IsEngineRunning(&running), com::S_OK);
    EXPECT_EQ(viewer->get_EndNow(&end), com::S_OK);
    EXPECT_EQ(viewer->GetClickedHotspot(&clicked), com::S_OK);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(c().lCylinderHeight, 700);
    EXPECT_EQ(c().lMainHwnd, c().picMain->hWnd());
    EXPECT_NE(c().lMainHwnd, 0);
}

// Values outside 10 to 12000 are pulled to the nearer limit, and the call still reports success,
// so a caller cannot tell from the status that 20000 became 12000.
TEST_F(ControlStateTest, CylinderHeightIsClamped) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {5, 10}, {20000, 12000}, {10, 10}, {12000, 12000}, {-1, 10}, {700, 700}, {INT_MIN, 10}};
    for (auto [in, stored] : cases) {
        EXPECT_EQ(viewer->SetCylinderHeight(in), com::S_OK);
        EXPECT_EQ(c().lCylinderHeight, stored) << in;
    }
}

// The field holds the angle plus one, so 0 is stored as 1 and -1 as 0. INT_MAX has no successor in
// 32 bits; that call must fail and leave the 91 stored for angle 90.
TEST_F(ControlStateTest, SetAngleStoresPlusOneAndOverflowsAtTheTop) {
    EXPECT_EQ(viewer->SetAngle(0), com::S_OK);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 1);
    EXPECT_EQ(viewer->SetAngle(-1), com::S_OK);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 0);
    EXPECT_EQ(viewer->SetAngle(90), com::S_OK);
    EXPECT_EQ(viewer->SetAngle(INT_MAX), com::CTL_E_OVERFLOW);
    EXPECT_EQ(c().lRequestedAnglePlusOne, 91);
}

TEST_F(ControlStateTest, ResetClickedHotspotReturnsEmpty) {
    c().iClickedHotspot = 3;
    // Starts as a number, so finding it empty shows that the call overwrote it.
    Variant result = Variant(std::int32_t{7});
    EXPECT_EQ(viewer->ResetClickedHotspot(&result), com::S_OK);
    EXPECT_TRUE(result.IsEmpty());
    std::int16_t clicked = -1;
    viewer->GetClickedHotspot(&clicked);
    EXPECT_EQ(clicked, 0);
}

TEST_F(ControlStateTest, PictureBoxRefIsAlwaysPicMain) {
    Variant a, b;
    ASSERT_EQ(viewer->GetPictureBoxRef(&a), com::S_OK);
    // Written in lower case on purpose: name lookup ignores case.
    ASSERT_EQ(CallByName("getpictureboxref", {}, &b), com::S_OK);
    EXPECT_TRUE(a.IsObject());
    EXPECT_EQ(a, b);
    // Compares object identity by pointer; going through IDispatch selects that interface's
    // IUnknown base.
    EXPECT_EQ(a.AsUnknown().get(),
              static_cast<com::IUnknown*>(static_cast<com::IDispatch*>(c().picMain.get())));
}

TEST_F(ControlStateTest, PassReferencesKeepObjectsAndRejectValues) {
    Variant timer(com::ComPtr<com::IDispatch>(c().timerStartEngine));
    EXPECT_EQ(viewer->PassTimedEventReference(timer), com::S_OK);
    EXPECT_EQ(c().vTimedEventTimer, timer);

    // A null object pointer still has an object type, so it is accepted, in contrast to the number
    // and the empty value below.
    Variant nothing(com::ComPtr<com::IDispatch>{});
    EXPECT_EQ(viewer->PassActionObjectReference(nothing), com::S_OK);
    EXPECT_TRUE(c().vActionObject.IsObject());

    // Not an object: refused, and the reference held before stays.
    Variant number(std::int32_t{5});
    EXPECT_EQ(viewer->PassTimedEventReference(number), com::CTL_E_OBJECTREQUIRED);
    Variant empty;
    // The argument is judged by what the reference points to, here an empty value, not by the
    // reference itself.
    EXPECT_EQ(CallByName("PassTimedEventReference", {Variant::ByRef(empty)}),
              com::CTL_E_OBJECTREQUIRED);
    EXPECT_EQ(c().vTimedEventTimer, timer);
}

// EndNow is the stop flag: StopEngine sets it to -1, the automation value for True, and
// StartEngine clears it and enables the start timer.
TEST_F(ControlStateTest, StartAndStopWriteEndNow) {
    EXPECT_EQ(viewer->StopEngine(), com::S_OK);
    EXPECT_EQ(c().EndNow, -1);
    EXPECT_EQ(viewer->StartEngine(), com::S_OK);
    EXPECT_EQ(c().EndNow, 0);
    EXPECT_TRUE(c().timerStartEngine->Enabled());
    // The property stores what it is given.
    EXPECT_EQ(viewer->put_EndNow(1), com::S_OK);
    // The 1 is kept as it is and not turned into -1, so code reading the field should test for
    // nonzero instead of comparing with -1.
    EXPECT_EQ(c().EndNow, 1);
}

// Writes through Invoke and reads through the direct getter or the state record, so the two paths
// cannot drift apart unnoticed.
TEST_F(ControlStateTest, DispatchAndEarlyBoundReachTheSameMembers) {
    Variant v;
    // Passes through two steps: dispatch turns the text into 20000, then the member limits it to
    // 12000.
    std::vector<Variant> height{Variant("20000")};
    ASSERT_EQ(viewer->Invoke(dispid::SetCylinderHeight, com::DISPATCH_METHOD, height, nullptr,
                             nullptr),
              com::S_OK);
    EXPECT_EQ(c().lCylinderHeight, 12000);

    // A boolean True arrives as -1, which is what both ways of reading it back must give.
    std::vector<Variant> put{Variant::Bool(true)};
    ASSERT_EQ(viewer->Invoke(dispid::EndNow, com::DISPATCH_PROPERTYPUT, put, nullptr, nullptr),
              com::S_OK);
    VARIANT_BOOL end = 0;
    viewer->get_EndNow(&end);
    EXPECT_EQ(end, -1);
    ASSERT_EQ(viewer->Invoke(dispid::EndNow, com::DISPATCH_PROPERTYGET, {}, &v, nullptr),
              com::S_OK);
    EXPECT_EQ(v.vt(), com::VT_BOOL);
    EXPECT_EQ(v.AsBool(), -1);
}

// Each call must be refused before its member runs; the checks after the loop look for traces in
// the state.
TEST_F(ControlStateTest, BadCallsFailAndChangeNothing) {
    struct Case {
        const char* what;
        com::DISPID id;
        std::uint16_t flags;
        std::vector<Variant> args;
        com::HRESULT expected;
    };
    // An empty list is a wrong argument count, while Variant::Missing fills the place and fails
    // because that parameter is required. The flags take part in finding a member, so a put on a
    // method counts as not found, not as a type error.
    std::vector<Case> cases = {
        {"unknown id", 0x60039999, com::DISPATCH_METHOD, {}, com::DISP_E_MEMBERNOTFOUND},
        {"string that is no number", dispid::SetAngle, com::DISPATCH_METHOD, {Variant("abc")},
         com::DISP_E_TYPEMISMATCH},
        {"too large for 32 bits", dispid::SetAngle, com::DISPATCH_METHOD, {Variant(1e10)},
         com::DISP_E_OVERFLOW},
        {"missing argument", dispid::SetAngle, com::DISPATCH_METHOD, {}, com::DISP_E_BADPARAMCOUNT},
        {"too many arguments", dispid::StopEngine, com::DISPATCH_METHOD, {Variant(std::int32_t{1})},
         com::DISP_E_BADPARAMCOUNT},
        {"object for a number", dispid::SetCylinderHeight, com::DISPATCH_METHOD,
         {Variant(com::ComPtr<com::IDispatch>(c().picMain))}, com::DISP_E_TYPEMISMATCH},
        {"put on a method", dispid::StopEngine, com::DISPATCH_PROPERTYPUT,
         {Variant(std::int32_t{1})}, com::DISP_E_MEMBERNOTFOUND},
        {"required argument left out", dispid::Pause, com::DISPATCH_METHOD,
         {Variant::Missing(), Variant::Bool(true)}, com::DISP_E_PARAMNOTOPTIONAL},
        {"number for a picture object", dispid::LoadTextureFromSTDPicture, com::DISPATCH_METHOD,
         {Variant(std::int32_t{1})}, com::DISP_E_TYPEMISMATCH},
    };
    // Not const, since Invoke takes the arguments as a writable span.
    for (auto& k : cases) {
        EXPECT_EQ(viewer->Invoke(k.id, k.flags, k.args, nullptr, nullptr), k.expected) << k.what;
    }
    com::DISPID id = 0;
    EXPECT_EQ(viewer->GetIDsOfNames("NoSuchMember", &id), com::DISP_E_UNKNOWNNAME);
    // These are the values a new instance starts with, so a case that got through to SetAngle,
    // SetCylinderHeight or StopEngine would show here.
    EXPECT_EQ(c().lRequestedAnglePlusOne, 0);
    EXPECT_EQ(c().lCylinderHeight, 700);
    EXPECT_EQ(c().EndNow, 0);
}

TEST_F(ControlStateTest, TypeInformationListsTheMembersInTableOrder) {
    const com::InterfaceInfo* info = viewer->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    for (const auto& m : info->members) names.push_back(m.name);
    // EndNow appears twice because its getter and setter are separate entries. The order is
    // compared as well, so adding or moving a member means changing this list.
    const std::vector<std::string> expected = {
        "EndNow", "EndNow", "GetClickedHotspot", "ResetClickedHotspot", "PassHotspotsReference",
        "PassTimedEventReference", "PassActionObjectReference", "IsEngineRunning", "Pause",
        "StartEngine", "DoEngineSingleLoop", "StopEngine", "LoadPictureFromSTDPicture",
        "LoadPictureFromPictureBox", "LockMouse", "UnlockMouse", "SetAngle", "SetCylinderHeight",
        "BltToPicBox", "DoBltToPicMain", "MainLoop", "Init", "LoadTextureFromSTDPicture",
        "LoadTextureFromPictureBox", "LoadTextureFromFile", "CleanUp", "LoadTexture",
        "PauseComponent", "ResumeComponent", "GetPictureBoxRef"};
    EXPECT_EQ(names, expected);
    // Checks the ids at both ends of the table only; an id changed in between would not be noticed
    // here.
    EXPECT_EQ(info->members.front().dispid, 0x40030024);
    EXPECT_EQ(info->members.back().dispid, 0x6003002F);
}

}  // namespace
}  // namespace orvo::testing
