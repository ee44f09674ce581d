// How the container shows values and failure statuses.
#include <gtest/gtest.h>

#include <sstream>

#include "com/core/dispatch.h"
#include "script/output.h"

namespace orvo {
namespace {

// A bare object with an identity; Release counts let the test see who holds it.
struct Thing final : com::Object<com::IDispatch> {
    // Both calls simply fail, because the tests use only the object's identity and reference
    // count.
    com::HRESULT GetIDsOfNames(std::string_view, com::DISPID*) override {
        return com::DISP_E_UNKNOWNNAME;
    }
    com::HRESULT Invoke(com::DISPID, std::uint16_t, std::span<com::Variant>, com::Variant*,
                        com::ExcepInfo*) override {
        return com::DISP_E_MEMBERNOTFOUND;
    }
};

// True shows as -1, the value a COM boolean holds for it. Quotes inside a string are doubled and
// the outer pair is kept, so an empty string differs from Empty. The float 0.1f has to be shown at
// float precision, since as a double it is nearer 0.10000000149. A reference shows the value it
// refers to, here 7.
TEST(FormatValue, ShowsEachKindOfValue) {
    ObjectNumbers numbers;
    com::Variant inner(std::int32_t{7});
    struct Case {
        com::Variant value;
        const char* shown;
    } cases[] = {
        {com::Variant(), "Empty"},
        {com::Variant::Null(), "Null"},
        {com::Variant(std::int16_t{-5}), "-5"},
        {com::Variant(std::int32_t{2147483647}), "2147483647"},
        {com::Variant(std::uint8_t{200}), "200"},
        {com::Variant(1.5), "1.5"},
        {com::Variant(0.1f), "0.1"},
        {com::Variant::Bool(true), "-1"},
        {com::Variant::Bool(false), "0"},
        {com::Variant("a \"b\""), "\"a \"\"b\"\"\""},
        {com::Variant(""), "\"\""},
        {com::Variant(com::ComPtr<com::IDispatch>()), "Nothing"},
        {com::Variant::ByRef(inner), "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue(c.value, numbers), c.shown) << c.shown;
}

// Here b is shown before a, so b gets 1 although a was made first. Showing either again must find
// its old number, not take a new one.
TEST(FormatValue, NumbersObjectsByIdentityInTheOrderFirstShown) {
    ObjectNumbers numbers;
    auto a = com::Make<Thing>();
    auto b = com::Make<Thing>();
    const com::Variant va{com::ComPtr<com::IDispatch>(a)};
    const com::Variant vb{com::ComPtr<com::IDispatch>(b)};
    EXPECT_EQ(FormatValue(vb, numbers), "<object 1>");
    EXPECT_EQ(FormatValue(va, numbers), "<object 2>");
    // The same object through another interface pointer is still the same object.
    EXPECT_EQ(FormatValue(com::Variant(com::ComPtr<com::IUnknown>(a)), numbers), "<object 2>");
    EXPECT_EQ(FormatValue(vb, numbers), "<object 1>");
}

TEST(ObjectNumbers, HoldsNumberedObjectsUntilCleared) {
    ObjectNumbers numbers;
    Thing* raw = nullptr;
    {
        auto t = com::Make<Thing>();
        raw = t.get();
        numbers.NumberOf(com::ComPtr<com::IUnknown>(t));
        // The two references are t and the table's own; the temporary pointer passed to NumberOf
        // has already been released.
        EXPECT_EQ(raw->RefCount(), 2u);
    }
    // The table's reference keeps the object, so its address cannot be reused meanwhile.
    EXPECT_EQ(raw->RefCount(), 1u);
    // From here raw must not be used, as the table held the last counted reference.
    numbers.Clear();
}

// An empty description leaves no trailing space after the eight hex digits.
TEST(FormatFailure, ShowsTheStatusInHexAndItsDescription) {
    EXPECT_EQ(FormatFailure(com::CTL_E_OVERFLOW, "Overflow"), "! 0x800A0006 Overflow");
    EXPECT_EQ(FormatFailure(com::E_FAIL, ""), "! 0x80004005");
}

TEST(Output, WritesOneLineEach) {
    std::ostringstream s;
    Output out(s);
    out.Line("= 1");
    out.Line("ok");
    EXPECT_EQ(s.str(), "= 1\nok\n");
}

}  // namespace
}  // namespace orvo
