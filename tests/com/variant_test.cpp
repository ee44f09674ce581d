/*
 * Checks how Variant converts between numbers, text, booleans and objects, and how references
 * reach their target. Most tests run a table of inputs through ChangeType or a To method. Expected
 * failures go through StatusOf, which turns the thrown Error into a status that can be compared.
 */
#include "com/core/variant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "sample_object.h"

using namespace com;

namespace {

// The status a conversion fails with, S_OK when it succeeds.
template <class F>
HRESULT StatusOf(F&& f) {
    // Only Error is translated; any other exception escapes and fails the test.
    try {
        f();
    } catch (const Error& e) {
        return e.hr();
    }
    return S_OK;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. -32768.5 still fits 16 bits because
// it becomes -32768 before the range is checked.
TEST(VariantConversion, NumbersRoundHalfToEven) {
    const std::pair<double, std::int32_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-32768.5, -32768}, {32766.5, 32766},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(Variant(in).ToI4(), out) << in;
        EXPECT_EQ(Variant(in).ToI2(), out) << in;
        // The halves are exact in a float, and the two values near 2.5 stay on their own side of
        // it, so the same results hold.
        EXPECT_EQ(Variant(static_cast<float>(in)).ToI4(), out) << in;
    }
}

// The limit applies to the rounded value: 32767.5 becomes 32768 and fails, while 32767.4 becomes
// 32767 and fits. Likewise 255.5 rounds to 256 and fails for a byte, but 254.5 gives 254.
TEST(VariantConversion, OutOfRangeIsAnOverflow) {
    const std::pair<Variant, VarType> cases[] = {
        {Variant(32767.5), VT_I2},        {Variant(-32768.6), VT_I2},
        {Variant(std::int32_t{40000}), VT_I2}, {Variant(2147483647.5), VT_I4},
        {Variant(-2147483649.0), VT_I4},  {Variant(255.5), VT_UI1},
        {Variant(std::int16_t{-1}), VT_UI1}, {Variant(1e39), VT_R4},
        {Variant("1e400"), VT_R8},        {Variant(std::nan("")), VT_I4},
        {Variant(INFINITY), VT_I2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusOf([&] { c.first.ChangeType(c.second); }), DISP_E_OVERFLOW)
            << c.first.ToString() << " to " << c.second;
    EXPECT_EQ(Variant(32767.4).ToI2(), 32767);
    EXPECT_EQ(Variant(254.5).ChangeType(VT_UI1).Deref().vt(), VT_UI1);
}

// Hex of up to four digits is read as a signed 16-bit number, so &hFFFF is -1 while &H10000 is
// 65536. A number too small for a double becomes 0, whereas 1e400 is an overflow.
TEST(VariantConversion, StringsParseAsNumbersOrBooleans) {
    const std::pair<const char*, double> numbers[] = {
        {"12", 12}, {" 12 ", 12}, {"-7.25", -7.25}, {"+3", 3}, {"1e2", 100},
        {"&H10", 16}, {"&hFFFF", -1}, {"&H10000", 65536}, {"True", -1}, {"false", 0},
        {"1e-400", 0}, {"-.5", -0.5},
    };
    for (auto [text, value] : numbers) EXPECT_EQ(Variant(text).ToR8(), value) << text;
    EXPECT_EQ(Variant("12").ToI2(), 12);
    EXPECT_EQ(Variant("2.5").ToI4(), 2);
    EXPECT_EQ(Variant("0").ToBool(), VARIANT_FALSE);
    EXPECT_EQ(Variant("yes").ChangeType(VT_BSTR).AsString(), "yes");

    // Blank text is a mismatch, not 0, unlike an empty Variant. The spellings of nan and infinity
    // are listed because the C library's number parsing would accept them.
    for (const char* text : {"abc", "", "  ", "12abc", "1,5", "&H", "&HZZ", "--1", "+-5", "nan",
                             "inf", "Infinity"})
        for (VarType type : {VT_I2, VT_I4, VT_R8, VT_BOOL})
            EXPECT_EQ(StatusOf([&] { Variant(text).ChangeType(type); }), DISP_E_TYPEMISMATCH)
                << '"' << text << "\" to " << type;
}

TEST(VariantConversion, BooleansEmptyNullAndObjects) {
    EXPECT_EQ(Variant::Bool(true).ToI2(), -1);
    EXPECT_EQ(Variant::Bool(true).ToI4(), -1);
    EXPECT_EQ(Variant::Bool(true).ToString(), "True");
    EXPECT_EQ(Variant::Bool(false).ToString(), "False");
    // Compared with zero unrounded; rounding first would give 0 and so False.
    EXPECT_EQ(Variant(0.1).ToBool(), VARIANT_TRUE);
    EXPECT_EQ(Variant(std::int32_t{0}).ToBool(), VARIANT_FALSE);

    const Variant empty;
    EXPECT_EQ(empty.ToI2(), 0);
    EXPECT_EQ(empty.ToR8(), 0);
    EXPECT_EQ(empty.ToString(), "");
    EXPECT_EQ(empty.ToBool(), VARIANT_FALSE);

    // Sample has a default property holding 0, yet converting the object must fail, not read that
    // property.
    const Variant object(ComPtr<IDispatch>(Make<Sample>()));
    const Variant noValue[] = {object, Variant(ComPtr<IDispatch>()), Variant::Null(),
                               Variant::Missing()};
    for (const Variant& v : noValue)
        for (VarType type : {VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_BSTR})
            EXPECT_EQ(StatusOf([&] { v.ChangeType(type); }), DISP_E_TYPEMISMATCH)
                << v.vt() << " to " << type;
    // Asking for the type it already has returns an equal value, even for an object.
    EXPECT_EQ(object.ChangeType(VT_DISPATCH), object);
    EXPECT_EQ(StatusOf([] { Variant(std::int32_t{1}).ChangeType(VT_DISPATCH); }),
              DISP_E_TYPEMISMATCH);
}

// Negative zero loses its sign, and a float prints with its own short digits, not the longer ones
// it would show as a double.
TEST(VariantConversion, NumbersAsText) {
    const std::pair<Variant, const char*> cases[] = {
        {Variant(std::int16_t{-3}), "-3"}, {Variant(std::int32_t{100000}), "100000"},
        {Variant(1.5), "1.5"},             {Variant(1.570796f), "1.570796"},
        {Variant(-0.0), "0"},              {Variant(std::uint8_t{200}), "200"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(v.ToString(), text);
}

TEST(Variant, ByReferenceReadsAndWritesTheTarget) {
    Variant target(std::int16_t{7});
    Variant ref = Variant::ByRef(target);
    EXPECT_TRUE(ref.IsByRef());
    EXPECT_EQ(ref.vt(), VT_BYREF | VT_VARIANT);
    EXPECT_EQ(ref.ToI4(), 7);
    // Replaces the target's type along with its value: a 16-bit integer becomes a string.
    ref.Deref() = Variant("changed");
    EXPECT_EQ(target.AsString(), "changed");
    Variant refToRef = Variant::ByRef(ref);  // refers to the final target, not the reference
    refToRef.Deref() = Variant(1.0);
    EXPECT_EQ(target.vt(), VT_R8);
    EXPECT_TRUE(Variant::Missing().IsMissing());
    // Needs a name because the reference points at it.
    Variant missing = Variant::Missing();
    EXPECT_TRUE(Variant::ByRef(missing).IsMissing());
}

}  // namespace
