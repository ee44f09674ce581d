// A dual member list with every automation type, as parameters and as results, and lines
// longer than any of the viewer's: the early-bound interface, the forwarders, the type
// information and the late-bound calls all come from the one list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/headless/headless.h"
#include "com/core/dispatch_server.h"
#include "control/server/control_members.h"
#include "control/server/control_object.h"
#include "hosting/message_loop.h"
#include "hosting/user_control.h"
#include "member_infos.h"

// One list of members is expanded with a different macro family each time, giving the _Gauge
// interface, the dispid constants, the dispatch table and the forwarders in GaugeObject. An entry
// holds the name, the dispatch id, the result type and then the parameters as (type, name) pairs,
// where OPT_ marks an optional one and REF_ one passed by reference. Late-bound calls go through
// Invoke and the table to the Gauge control, while early-bound calls use the interface methods
// directly. The tests compare the type information with a handwritten table and then call members
// by both routes.
#define GAUGE_MEMBERS(PROPERTY, METHOD, GUARDED_METHOD)                                         \
    PROPERTY(Label, 1, BSTR)                                                                    \
    PROPERTY(Level, 2, R8)                                                                      \
    METHOD(Describe, 3, BSTR, (BOOL, flag), (I2, small), (I4, large), (R4, single), (R8, real), \
           (BSTR, text), (VARIANT, any), (OPT_I4, extra))                                       \
    METHOD(Ratio, 4, R4, (I4, a), (I4, b))                                                      \
    METHOD(Echo, 5, UNKNOWN, (OPT_UNKNOWN, who))                                                \
    METHOD(Peer, 6, DISPATCH, (DISPATCH, other), (OPT_BSTR, note), (REF_VARIANT, seen))         \
    METHOD(Count, 7, I2)                                                                        \
    METHOD(Reset, 8, VOID)

namespace orvo {
namespace {

// The control that does the work behind GaugeObject. Its member names and parameter order match
// the list, with BOOL arriving as VARIANT_BOOL, BSTR as std::string and VARIANT as com::Variant.
class Gauge : public hosting::UserControl {
public:
    Gauge() : hosting::UserControl(1000, 1000) {}

    std::string Label;
    double Level = 0;
    // Counts the calls that reached Describe. Count reports it and Reset clears it, so a test can
    // tell a call that ran from one refused beforehand.
    std::int16_t calls = 0;

    // Joins every argument into one string, so a lost, swapped or wrongly converted argument shows
    // in the result. std::to_string prints a float with six decimals, so 1.5 becomes 1.500000.
    std::string Describe(com::VARIANT_BOOL flag, std::int16_t small, std::int32_t large,
                         float single, double real, const std::string& text,
                         const com::Variant& any, std::int32_t extra) {
        ++calls;
        return std::to_string(flag) + " " + std::to_string(small) + " " + std::to_string(large) +
               " " + std::to_string(single) + " " + std::to_string(real) + " " + text + " " +
               any.ToString() + " " + std::to_string(extra);
    }
    float Ratio(std::int32_t a, std::int32_t b) {
        // The raised error comes back to a late-bound caller as the HRESULT of Invoke.
        if (b == 0) com::Raise(com::CTL_E_DIVISIONBYZERO);
        // Both operands are converted before dividing, so 3 and 4 give 0.75 and not the integer
        // quotient 0.
        return static_cast<float>(a) / static_cast<float>(b);
    }
    com::ComPtr<com::IUnknown> Echo(com::IUnknown* who) { return com::ComPtr<com::IUnknown>(who); }
    com::ComPtr<com::IDispatch> Peer(com::IDispatch* other, const std::string& note,
                                     com::Variant& seen) {
        // Writes through the reference, so the caller's own Variant changes from "before" to "seen
        // me" when the note is "me".
        seen = com::Variant("seen " + note);
        return com::ComPtr<com::IDispatch>(other);
    }
    std::int16_t Count() const { return calls; }
    void Reset() { calls = 0; }
};

constexpr com::IID kGaugeIid{
    0x5A3B1E02, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x78}};

struct _Gauge : com::IDispatch {
    static constexpr com::IID iid = kGaugeIid;
    GAUGE_MEMBERS(ORVO_DECLARE_PROPERTY, ORVO_DECLARE_METHOD, ORVO_DECLARE_GUARDED_METHOD)
};

namespace dispid {
// The ids become named constants, such as dispid::Peer with the value 6, and the tests use them in
// place of numbers.
GAUGE_MEMBERS(ORVO_DISPID_PROPERTY, ORVO_DISPID_METHOD, ORVO_DISPID_GUARDED_METHOD)
}  // namespace dispid

// Joins the interface to the control. The three overrides answer late-bound queries from the
// shared table, and the forwarders at the end supply the early-bound methods that _Gauge declares.
class GaugeObject final : public ControlObject<_Gauge, Gauge> {
public:
    using Self = GaugeObject;
    static const com::DispatchTable<Self>& Table() {
        // A function-local static is built on first use and then shared by all GaugeObject
        // instances. It belongs to no single object, which is why Invoke has to hand it *this.
        static const com::DispatchTable<Self> table(
            "_Gauge", kGaugeIid, kDualInterfaceFlags,
            {GAUGE_MEMBERS(ORVO_TABLE_PROPERTY, ORVO_TABLE_METHOD, ORVO_TABLE_GUARDED_METHOD)});
        return table;
    }
    com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override {
        return Table().GetIDsOfNames(name, id);
    }
    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                        com::Variant* result, com::ExcepInfo* excep) override {
        return Table().Invoke(*this, id, flags, args, result, excep);
    }
    // The address points into the static table, so it does not depend on the lifetime of this
    // object.
    const com::InterfaceInfo* GetTypeInfo() override { return &Table().info(); }

    GAUGE_MEMBERS(ORVO_FORWARD_PROPERTY, ORVO_FORWARD_METHOD, ORVO_FORWARD_GUARDED_METHOD)
};

class DualMemberListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is installed first, so it is already in place when the object is made.
        backend::Install(std::make_unique<backend::Headless>());
        gauge = com::Make<GaugeObject>();
    }
    void TearDown() override {
        // The site is closed while the object still exists, and the reference is dropped after
        // that. Discarding the posted tasks last keeps anything queued up to then from reaching
        // the next test.
        gauge->CloseSite();
        gauge = nullptr;
        hosting::DiscardPostedTasks();
    }
    // The arguments are given in declaration order, unlike the reversed array of COM's own
    // DISPPARAMS. The vector is this function's own copy and lives until Invoke returns; a ByRef
    // element still refers to the caller's variable.
    com::HRESULT Call(com::DISPID id, std::vector<com::Variant> args, com::Variant* result,
                      std::uint16_t flags = com::DISPATCH_METHOD) {
        return gauge->Invoke(id, flags, args, result, nullptr);
    }

    com::ComPtr<GaugeObject> gauge;
};

TEST_F(DualMemberListTest, TypeInformationFollowsTheListForEveryType) {
    using com::MemberKind;
    using com::ParamInfo;
    // A property gives two entries with the same id: a getter with the property's type, and a
    // setter that returns VT_EMPTY and takes one parameter named after the property. The two flags
    // of a parameter are by reference, then optional, as "seen" and "extra" show.
    const std::vector<testing::ExpectedMember> expected = {
        {"Label", 1, MemberKind::PropertyGet, com::VT_BSTR, {}},
        {"Label",
         1,
         MemberKind::PropertyPut,
         com::VT_EMPTY,
         {{"Label", com::VT_BSTR, false, false}}},
        {"Level", 2, MemberKind::PropertyGet, com::VT_R8, {}},
        {"Level", 2, MemberKind::PropertyPut, com::VT_EMPTY, {{"Level", com::VT_R8, false, false}}},
        {"Describe",
         3,
         MemberKind::Method,
         com::VT_BSTR,
         {{"flag", com::VT_BOOL, false, false},
          {"small", com::VT_I2, false, false},
          {"large", com::VT_I4, false, false},
          {"single", com::VT_R4, false, false},
          {"real", com::VT_R8, false, false},
          {"text", com::VT_BSTR, false, false},
          {"any", com::VT_VARIANT, false, false},
          {"extra", com::VT_I4, false, true}}},
        {"Ratio",
         4,
         MemberKind::Method,
         com::VT_R4,
         {{"a", com::VT_I4, false, false}, {"b", com::VT_I4, false, false}}},
        {"Echo", 5, MemberKind::Method, com::VT_UNKNOWN, {{"who", com::VT_UNKNOWN, false, true}}},
        {"Peer",
         6,
         MemberKind::Method,
         com::VT_DISPATCH,
         {{"other", com::VT_DISPATCH, false, false},
          {"note", com::VT_BSTR, false, true},
          {"seen", com::VT_VARIANT, true, false}}},
        {"Count", 7, MemberKind::Method, com::VT_I2, {}},
        {"Reset", 8, MemberKind::Method, com::VT_EMPTY, {}},
    };
    testing::ExpectMembers(GaugeObject::Table().info(), expected);
    EXPECT_EQ(dispid::Peer, 6);  // the constants come from the same lines
}

TEST_F(DualMemberListTest, LateBoundCallsPassEveryArgumentAndReturnTheDeclaredType) {
    com::Variant out;
    // The string "70000" must be converted for the I4 parameter, and it is too large for 16 bits.
    // True prints as -1, the value of VARIANT_TRUE.
    ASSERT_EQ(Call(dispid::Describe,
                   {com::Variant::Bool(true), com::Variant(std::int16_t{-3}), com::Variant("70000"),
                    com::Variant(1.5f), com::Variant(2.25), com::Variant("words"),
                    com::Variant(std::int32_t{9}), com::Variant(std::int32_t{11})},
                   &out),
              com::S_OK);
    EXPECT_EQ(out.vt(), com::VT_BSTR);
    EXPECT_EQ(out.ToString(), "-1 -3 70000 1.500000 2.250000 words 9 11");

    // The optional last one left out arrives as zero.
    ASSERT_EQ(Call(dispid::Describe,
                   {com::Variant::Bool(false), com::Variant(std::int16_t{1}),
                    com::Variant(std::int32_t{2}), com::Variant(3.0f), com::Variant(4.0),
                    com::Variant("x"), com::Variant("y")},
                   &out),
              com::S_OK);
    EXPECT_EQ(out.ToString(), "0 1 2 3.000000 4.000000 x y 0");
    // Only the trailing optional parameter may be left out. With one argument the call is refused
    // before it reaches the control.
    EXPECT_EQ(Call(dispid::Describe, {com::Variant::Bool(false)}, &out), com::DISP_E_BADPARAMCOUNT);

    ASSERT_EQ(
        Call(dispid::Ratio, {com::Variant(std::int32_t{3}), com::Variant(std::int32_t{4})}, &out),
        com::S_OK);
    EXPECT_EQ(out.vt(), com::VT_R4);
    EXPECT_FLOAT_EQ(out.ToR4(), 0.75f);
    EXPECT_EQ(
        Call(dispid::Ratio, {com::Variant(std::int32_t{3}), com::Variant(std::int32_t{0})}, &out),
        com::CTL_E_DIVISIONBYZERO);

    ASSERT_EQ(Call(dispid::Count, {}, &out), com::S_OK);
    EXPECT_EQ(out.vt(), com::VT_I2);
    // Describe ran twice; the call with the wrong argument count was not counted.
    EXPECT_EQ(out.ToI2(), 2);
    ASSERT_EQ(Call(dispid::Reset, {}, &out), com::S_OK);
    EXPECT_EQ(gauge->control().calls, 0);
}

TEST_F(DualMemberListTest, ObjectsAndPropertiesTravelBothWays) {
    com::Variant seen("before");
    com::Variant out;
    ASSERT_EQ(Call(dispid::Peer,
                   {com::Variant(static_cast<com::IDispatch*>(gauge.get())), com::Variant("me"),
                    com::Variant::ByRef(seen)},
                   &out),
              com::S_OK);
    EXPECT_EQ(out.vt(), com::VT_DISPATCH);
    // The same interface pointer must come back, not merely an equivalent object.
    EXPECT_EQ(out.AsDispatch().get(), static_cast<com::IDispatch*>(gauge.get()));
    EXPECT_EQ(seen.ToString(), "seen me");

    // An omitted optional object arrives as null, and the result is still typed VT_UNKNOWN
    // although it holds no object.
    ASSERT_EQ(Call(dispid::Echo, {}, &out), com::S_OK);
    EXPECT_EQ(out.vt(), com::VT_UNKNOWN);
    EXPECT_EQ(out.AsUnknown().get(), nullptr);
    EXPECT_EQ(Call(dispid::Echo, {com::Variant(std::int32_t{1})}, &out), com::DISP_E_TYPEMISMATCH);

    ASSERT_EQ(Call(dispid::Label, {com::Variant("dial")}, nullptr, com::DISPATCH_PROPERTYPUT),
              com::S_OK);
    // The I4 value 5 is converted to the property's type, so the getter below reports an R8.
    ASSERT_EQ(
        Call(dispid::Level, {com::Variant(std::int32_t{5})}, nullptr, com::DISPATCH_PROPERTYPUT),
        com::S_OK);
    std::string label;
    // Reading early-bound what was set late-bound shows that both routes reach the same control.
    ASSERT_EQ(gauge->get_Label(&label), com::S_OK);
    EXPECT_EQ(label, "dial");
    ASSERT_EQ(Call(dispid::Level, {}, &out, com::DISPATCH_PROPERTYGET), com::S_OK);
    EXPECT_EQ(out.vt(), com::VT_R8);
    EXPECT_EQ(out.ToR8(), 5.0);

    // The early-bound path writes its result through the last parameter.
    std::string described;
    com::Variant any(std::int32_t{0});
    // No argument is optional on this route, so extra is passed explicitly.
    ASSERT_EQ(gauge->Describe(com::VARIANT_TRUE, 1, 2, 3.0f, 4.0, "t", any, 5, &described),
              com::S_OK);
    EXPECT_EQ(described, "-1 1 2 3.000000 4.000000 t 0 5");
}

}  // namespace
}  // namespace orvo
