/*
 * Checks how a dispatch object handles Invoke and GetIDsOfNames: argument counts and conversions,
 * by-reference passing, the choice of a member by call kind, and error reporting. Calls go through
 * the fixture's Invoke, which hands the arguments to the sample and keeps the error details in
 * excep_ for the checks that follow. gtest builds a new fixture for each test, so the sample's
 * counters and property values start afresh.
 */
#include "com/core/dispatch_server.h"

#include <gtest/gtest.h>

#include "sample_object.h"

using namespace com;

namespace {

class DispatchServer : public ::testing::Test {
protected:
    // args is taken by value, so the call works on its own vector and a const row of test data can
    // be passed in.
    HRESULT Invoke(DISPID id, std::uint16_t flags, std::vector<Variant> args,
                   Variant* result = nullptr) {
        // Clears what an earlier call left, so a status found here afterwards comes from this
        // call.
        excep_ = ExcepInfo{};
        return sample_->Invoke(id, flags, args, result, &excep_);
    }
    ComPtr<Sample> sample_ = Make<Sample>();
    ExcepInfo excep_;
};

TEST_F(DispatchServer, ChecksTheArgumentCountAndOptionalArguments) {
    Variant r;
    // Integer 2 and String "3" are converted before the member adds them, which gives the Long 5.
    EXPECT_EQ(Invoke(1, DISPATCH_METHOD, {Variant(std::int16_t{2}), Variant("3")}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{5}));
    EXPECT_EQ(Invoke(1, DISPATCH_METHOD, {Variant(std::int16_t{2})}, &r), S_OK);  // b left out
    EXPECT_EQ(r, Variant(std::int32_t{2}));
    EXPECT_EQ(Invoke(1, DISPATCH_METHOD, {Variant(std::int16_t{2}), Variant::Missing()}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{2}));
    EXPECT_EQ(sample_->sumCalls, 3);

    // Rows fail on the arguments alone: none or three given, the first one left out, text that is
    // no number, and 40000, which is above the 32767 a signed 16-bit integer can hold.
    const std::pair<std::vector<Variant>, HRESULT> failures[] = {
        {{}, DISP_E_BADPARAMCOUNT},
        {{Variant(1.0), Variant(2.0), Variant(3.0)}, DISP_E_BADPARAMCOUNT},
        {{Variant::Missing(), Variant(2.0)}, DISP_E_PARAMNOTOPTIONAL},
        {{Variant("abc")}, DISP_E_TYPEMISMATCH},
        {{Variant(1.0), Variant(40000.0)}, DISP_E_OVERFLOW},
    };
    for (const auto& [args, hr] : failures) {
        EXPECT_EQ(Invoke(1, DISPATCH_METHOD, args, &r), hr);
        EXPECT_EQ(excep_.scode, hr);
        EXPECT_FALSE(excep_.description.empty());
    }
    EXPECT_EQ(sample_->sumCalls, 3);  // a failed check never runs the member
}

TEST_F(DispatchServer, ByReferenceOfTheDeclaredTypePassesThroughOthersAreCopies) {
    Variant n(std::int32_t{21});
    ASSERT_EQ(Invoke(2, DISPATCH_METHOD, {Variant::ByRef(n)}), S_OK);
    EXPECT_EQ(n, Variant(std::int32_t{42}));  // the caller's own variant

    // The member doubles the converted copy, so the caller's Integer stays 21.
    Variant shortN(std::int16_t{21});  // another type: converted into a copy
    ASSERT_EQ(Invoke(2, DISPATCH_METHOD, {Variant::ByRef(shortN)}), S_OK);
    EXPECT_EQ(shortN, Variant(std::int16_t{21}));
    ASSERT_EQ(Invoke(2, DISPATCH_METHOD, {Variant(std::int32_t{5})}), S_OK);  // by value

    // A Variant parameter passes any by-reference argument through, unchanged in type.
    Variant any(2.5);
    Variant r;
    ASSERT_EQ(Invoke(3, DISPATCH_METHOD, {Variant::ByRef(any)}, &r), S_OK);
    EXPECT_EQ(r.AsString(), std::to_string(VT_R8));
    EXPECT_EQ(any.AsString(), "seen");
    Variant byValue(2.5);
    // The argument vector holds a copy, so the text the member stores does not reach byValue.
    ASSERT_EQ(Invoke(3, DISPATCH_METHOD, {byValue}), S_OK);
    EXPECT_EQ(byValue, Variant(2.5));
}

TEST_F(DispatchServer, CallKindSelectsGetPutOrMethod) {
    Variant r;
    ASSERT_EQ(Invoke(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant("17")}), S_OK);
    EXPECT_EQ(sample_->value, 17);
    ASSERT_EQ(Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{17}));
    ASSERT_EQ(Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &r), S_OK);  // a get is callable
    EXPECT_EQ(r, Variant(std::int32_t{17}));
    ASSERT_EQ(Invoke(4, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(r.AsString(), "fixed");

    // Id 4 can only be read, id 1 is a method and 99 has no member, yet the three cases share one
    // status.
    EXPECT_EQ(Invoke(4, DISPATCH_PROPERTYPUT, {Variant("x")}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(1, DISPATCH_PROPERTYPUT, {Variant(1.0)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(excep_.scode, DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchServer, NamesAreFoundWithoutRegardToCase) {
    // 123 is none of the expected ids, so an output that was not written would show.
    DISPID id = 123;
    EXPECT_EQ(sample_->GetIDsOfNames("readonly", &id), S_OK);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(sample_->GetIDsOfNames("VALUE", &id), S_OK);
    EXPECT_EQ(id, DISPID_VALUE);
    EXPECT_EQ(sample_->GetIDsOfNames("NoSuchMember", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_EQ(sample_->GetIDsOfNames("Sum", nullptr), E_POINTER);
}

TEST_F(DispatchServer, MemberFailuresBecomeTheirStatus) {
    EXPECT_EQ(Invoke(5, DISPATCH_METHOD, {}), CTL_E_DIVISIONBYZERO);
    EXPECT_EQ(excep_.scode, CTL_E_DIVISIONBYZERO);
    EXPECT_EQ(excep_.description, "Sample failure");
    // A member that misreads a left-out argument fails; nothing escapes the call.
    Variant r;
    EXPECT_TRUE(Failed(Invoke(6, DISPATCH_METHOD, {}, &r)));
    EXPECT_FALSE(excep_.description.empty());
    EXPECT_EQ(Invoke(6, DISPATCH_METHOD, {Variant(std::int16_t{3})}, &r), S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{3}));
}

}  // namespace
