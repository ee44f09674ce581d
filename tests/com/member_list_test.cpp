// Member lists: type information derived from C++ signatures, one lookup by dispatch id and
// call kind, and early-bound members run through the dispatch table.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "com/core/dispatch_server.h"
#include "com/core/dual_members.h"
#include "member_infos.h"

using namespace com;

namespace {

// Shared by the tables in these tests.
constexpr IID kGadgetIid{
    0x5A3B1E01, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x67}};

// A dispatch object whose members are listed once, in Table(); name lookup, type information and
// calls all work from that list. The fields are public so that tests can see what a member
// received.
class Gadget final : public Object<IDispatch> {
public:
    float width = 0;
    std::uint32_t colour = 0;
    // Counts the calls of Slide; the get named Twin reports it, as "get:0" on a new gadget.
    int slides = 0;
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the first Flip hands back a value
    // that must be normalized to become a proper Boolean.
    VARIANT_BOOL lastFlag = 7;
    bool failFlip = false;

    float Width() const { return width; }
    void SetWidth(double w) { width = static_cast<float>(w); }  // a put wider than its get
    // Callers see a VT_I4 with the same 32 bits: 0x80000000 travels as -2147483648 and comes back
    // unchanged.
    std::uint32_t Colour() const { return colour; }
    void SetColour(std::uint32_t c) { colour = c; }
    std::int16_t Slide(std::int16_t by, std::optional<std::int16_t> times) {
        ++slides;
        // A times that was left out counts as 1. The product is computed as int and then narrowed,
        // so 4 by 3 gives 12.
        return static_cast<std::int16_t>(by * times.value_or(1));
    }
    // Early-bound form: a status, the result last.
    HRESULT Flip(VARIANT_BOOL flag, VARIANT_BOOL* previous) {
        // Leaves before anything is written, so a failed call changes neither the result nor
        // lastFlag.
        if (failFlip) return DISP_E_OVERFLOW;
        *previous = lastFlag;
        // Must come after the old value is handed out, or the caller would get the new flag back.
        lastFlag = flag;
        return S_OK;
    }

    static const DispatchTable<Gadget>& Table() {
        using G = Gadget;
        // Built on first use and shared by all gadgets, so it holds nothing that belongs to one
        // object. The order of the list is also the order of the type information, where a
        // Property becomes a get followed by a put.
        static const DispatchTable<G> table(
            "_Gadget", kGadgetIid, TYPEFLAG_FDISPATCHABLE,
            {
                Property<&G::Width, &G::SetWidth>("Width", 1),
                Property<&G::Colour, &G::SetColour>("Colour", 2, "c"),
                Method<&G::Slide>("Slide", 3, {"by", "times"}),
                // One id with a method and a get: the call kind chooses.
                Get<[](const G& g) { return std::string("get:") + std::to_string(g.slides); }>(
                    "Twin", 4),
                Method<[](G&, std::string& text) {
                    // A non-const reference makes this a by-reference parameter, so the added "!"
                    // is written back to the caller's String.
                    text += "!";
                    return std::string("method");
                }>("Twin", 4, {"text"}),
                EarlyBound<&G::Flip, true>({"Flip",
                                            5,
                                            MemberKind::Method,
                                            {ParamInfo{"flag", VT_BOOL, false, true}},
                                            VT_BOOL}),
                Method<[](G&, IDispatch* other) { return other != nullptr; }>("Takes", 6,
                                                                              {"other"}),
                Get<[](G& g) { return ComPtr<IDispatch>(&g); }>("Self", 7),
            });
        return table;
    }

    HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
        return Table().GetIDsOfNames(name, id);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) override {
        // The table is shared, so the object to act on has to be passed along.
        return Table().Invoke(*this, id, flags, args, result, excep);
    }
};

TEST(MemberList, TypeInformationComesFromTheSignaturesInListOrder) {
    const InterfaceInfo& info = Gadget::Table().info();
    // Seven ids give ten entries, because Width, Colour and Twin have two each. A parameter is
    // listed as name, type, by-reference and optional. The put of Width appears as VT_R4, the type
    // of its get, although SetWidth takes a double; its parameter was given no name and is listed
    // as "value".
    const std::vector<orvo::testing::ExpectedMember> expected = {
        {"Width", 1, MemberKind::PropertyGet, VT_R4, {}},
        {"Width", 1, MemberKind::PropertyPut, VT_EMPTY, {{"value", VT_R4, false, false}}},
        {"Colour", 2, MemberKind::PropertyGet, VT_I4, {}},
        {"Colour", 2, MemberKind::PropertyPut, VT_EMPTY, {{"c", VT_I4, false, false}}},
        {"Slide",
         3,
         MemberKind::Method,
         VT_I2,
         {{"by", VT_I2, false, false}, {"times", VT_I2, false, true}}},
        {"Twin", 4, MemberKind::PropertyGet, VT_BSTR, {}},
        {"Twin", 4, MemberKind::Method, VT_BSTR, {{"text", VT_BSTR, true, false}}},
        {"Flip", 5, MemberKind::Method, VT_BOOL, {{"flag", VT_BOOL, false, true}}},
        {"Takes", 6, MemberKind::Method, VT_BOOL, {{"other", VT_DISPATCH, false, false}}},
        {"Self", 7, MemberKind::PropertyGet, VT_DISPATCH, {}},
    };
    orvo::testing::ExpectMembers(info, expected);
}

class MemberListCalls : public ::testing::Test {
protected:
    HRESULT Invoke(DISPID id, std::uint16_t flags, std::vector<Variant> args,
                   Variant* result = nullptr) {
        // excep_ is not cleared between calls, so read it right after the call it should describe.
        return gadget_->Invoke(id, flags, args, result, &excep_);
    }
    ComPtr<Gadget> gadget_ = Make<Gadget>();
    ExcepInfo excep_;
};

TEST_F(MemberListCalls, APropertyPutReceivesTheGetsTypeAndColoursKeepTheirBits) {
    ASSERT_EQ(Invoke(1, DISPATCH_PROPERTYPUT, {Variant(2.75)}), S_OK);
    // 2.75 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(gadget_->width, 2.75f);
    // The setter's double could hold 1e300, but the argument is first converted to the get's type,
    // whose largest value is about 3.4e38.
    EXPECT_EQ(Invoke(1, DISPATCH_PROPERTYPUT, {Variant(1e300)}), DISP_E_OVERFLOW);  // a single
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int either.
    ASSERT_EQ(Invoke(2, DISPATCH_PROPERTYPUT, {Variant(std::int32_t{-2147483647 - 1})}), S_OK);
    EXPECT_EQ(gadget_->colour, 0x80000000u);
    Variant r;
    ASSERT_EQ(Invoke(2, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{-2147483647 - 1}));
}

TEST_F(MemberListCalls, TheCallKindChoosesAmongTheMembersOfOneId) {
    Variant r;
    ASSERT_EQ(Invoke(4, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.AsString(), "get:0");
    Variant text("hi");
    ASSERT_EQ(Invoke(4, DISPATCH_METHOD, {Variant::ByRef(text)}, &r), S_OK);
    EXPECT_EQ(r.AsString(), "method");
    EXPECT_EQ(text.AsString(), "hi!");  // a by-reference String written back
    // With both flags set the id has two candidates, and the argument goes to the method.
    ASSERT_EQ(Invoke(4, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant("x")}, &r), S_OK);
    EXPECT_EQ(r.AsString(), "method");  // a method before a get

    // A kind the id lacks, or an id without members, is not found.
    EXPECT_EQ(Invoke(4, DISPATCH_PROPERTYPUT, {Variant("x")}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(3, DISPATCH_PROPERTYPUT, {Variant(std::int16_t{1})}), DISP_E_MEMBERNOTFOUND);
    // 0 and 8 lie just outside the ids 1 to 7 that the table uses.
    EXPECT_EQ(Invoke(0, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(8, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(excep_.scode, DISP_E_MEMBERNOTFOUND);
}

TEST_F(MemberListCalls, OptionalArgumentsLeftOutReachTheMember) {
    Variant r;
    ASSERT_EQ(Invoke(3, DISPATCH_METHOD, {Variant(std::int16_t{4})}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int16_t{4}));  // an empty std::optional
    // The Double 3.0 is converted to the Integer that the optional holds, and 4 times 3 is 12.
    ASSERT_EQ(Invoke(3, DISPATCH_METHOD, {Variant(std::int16_t{4}), Variant(3.0)}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int16_t{12}));
    // An early-bound parameter that is no std::optional receives its zero value: False.
    ASSERT_EQ(Invoke(5, DISPATCH_METHOD, {}, &r), S_OK);
    // The field started at 7, so finding 0 proves that the member ran and was given the zero
    // value.
    EXPECT_EQ(gadget_->lastFlag, VARIANT_FALSE);
}

TEST_F(MemberListCalls, EarlyBoundResultsReachTheCallerAsTheDeclaredType) {
    Variant r;
    ASSERT_EQ(Invoke(5, DISPATCH_METHOD, {Variant::Bool(true)}, &r), S_OK);
    EXPECT_EQ(r.vt(), VT_BOOL);  // the Integer 7 it kept, as a Boolean
    EXPECT_EQ(r, Variant::Bool(true));
    // Returns the True stored by the call before and leaves False behind, so these two calls must
    // stay in this order.
    ASSERT_EQ(Invoke(5, DISPATCH_METHOD, {Variant::Bool(false)}, &r), S_OK);
    EXPECT_EQ(r, Variant::Bool(true));
    EXPECT_EQ(gadget_->lastFlag, VARIANT_FALSE);

    // A failing status is the call's, and no result is stored.
    gadget_->failFlip = true;
    // Holds text beforehand to show that a failing call neither overwrites nor clears the result.
    Variant untouched("before");
    EXPECT_EQ(Invoke(5, DISPATCH_METHOD, {Variant::Bool(true)}, &untouched), DISP_E_OVERFLOW);
    EXPECT_EQ(untouched.AsString(), "before");
    EXPECT_EQ(excep_.scode, DISP_E_OVERFLOW);
}

TEST_F(MemberListCalls, ObjectArgumentsAndResults) {
    Variant r;
    ASSERT_EQ(Invoke(7, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    ASSERT_TRUE(r.IsObject());
    // Compared as IDispatch pointers: the get returns the gadget itself, not a wrapper or a copy.
    EXPECT_EQ(r.AsDispatch().get(), static_cast<IDispatch*>(gadget_.get()));
    // r serves as argument and result at once. This works because the argument vector holds its
    // own copy.
    ASSERT_EQ(Invoke(6, DISPATCH_METHOD, {r}, &r), S_OK);
    EXPECT_EQ(r, Variant::Bool(true));
    // A null object reference is a valid argument and arrives as a null pointer, whereas the
    // number below is refused before the member runs.
    ASSERT_EQ(Invoke(6, DISPATCH_METHOD, {Variant(ComPtr<IDispatch>())}, &r), S_OK);  // Nothing
    EXPECT_EQ(r, Variant::Bool(false));
    EXPECT_EQ(Invoke(6, DISPATCH_METHOD, {Variant(std::int32_t{1})}, &r), DISP_E_TYPEMISMATCH);
}

// An empty class is enough, since its tables are built but never invoked.
struct Twice final {};

TEST(MemberList, TwoMembersOfOneKindOnOneIdAreRefused) {
    auto build = [] {
        // The names differ, so the clash lies in the id together with the kind. The constructor
        // throws, which means a faulty list shows up when the table is built and not at some later
        // call.
        DispatchTable<Twice> table("_Twice", kGadgetIid, 0,
                                   {Method<[](Twice&) {}>("A", 1), Method<[](Twice&) {}>("B", 1)});
    };
    EXPECT_THROW(build(), std::logic_error);
    // The same id, and even the same name, is accepted when the kinds differ; pairs of get and put
    // rely on this.
    auto distinctKinds = [] {
        DispatchTable<Twice> table(
            "_Twice", kGadgetIid, 0,
            {Method<[](Twice&) {}>("A", 1), Get<[](Twice&) { return std::int32_t{1}; }>("A", 1)});
    };
    EXPECT_NO_THROW(distinctKinds());
}

}  // namespace
