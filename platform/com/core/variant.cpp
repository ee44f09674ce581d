/*
 * Holds automation values in one std::variant and converts between their types. Accessors and
 * conversions first follow by-reference variants to the value at the end of the chain. Apart from
 * a few direct cases, numeric conversions widen the value to a double in NumericValue, which reads
 * strings through ParseNumber, and then check its range while narrowing it. A conversion that
 * cannot be done throws through Mismatch or Overflow, so callers get no status to test.
 */
#include "com/core/variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "com/core/dispatch.h"
#include "com/core/error.h"

namespace com {

Variant::Variant() = default;
Variant::~Variant() = default;
Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::Variant(std::int16_t v) : value_(v) {}
Variant::Variant(std::int32_t v) : value_(v) {}
Variant::Variant(std::uint8_t v) : value_(v) {}
Variant::Variant(float v) : value_(v) {}
Variant::Variant(double v) : value_(v) {}
Variant::Variant(std::string v) : value_(std::move(v)) {}
// The pointer must not be null, since std::string reads from it at once.
Variant::Variant(const char* v) : value_(std::string(v)) {}
Variant::Variant(ComPtr<IDispatch> v) : value_(std::move(v)) {}
Variant::Variant(IDispatch* v) : value_(ComPtr<IDispatch>(v)) {}
Variant::Variant(ComPtr<IUnknown> v) : value_(std::move(v)) {}

Variant Variant::FromBool(VARIANT_BOOL b) {
    Variant v;
    v.value_ = BoolValue{b};
    return v;
}
Variant Variant::Null() {
    Variant v;
    v.value_ = NullValue{};
    return v;
}
Variant Variant::Missing() { return Error(DISP_E_PARAMNOTFOUND); }
Variant Variant::Error(HRESULT scode) {
    Variant v;
    v.value_ = ErrorValue{scode};
    return v;
}
// Refers to the end of the target's own chain, without owning it. Assigning to the returned
// variant replaces the reference; only assigning to its Deref() changes the target.
Variant Variant::ByRef(Variant& target) {
    Variant v;
    v.value_ = RefValue{&target.Deref()};
    return v;
}

std::uint16_t Variant::vt() const {
    // Indexed by the position of the held alternative, so the order must match Storage exactly:
    // index 9 is BoolValue and gives VT_BOOL.
    static constexpr std::uint16_t types[] = {VT_EMPTY,    VT_NULL,     VT_I2,   VT_I4,
                                              VT_R4,       VT_R8,       VT_BSTR, VT_DISPATCH,
                                              VT_ERROR,    VT_BOOL,     VT_UNKNOWN, VT_UI1,
                                              VT_BYREF | VT_VARIANT};
    return types[value_.index()];
}

const Variant& Variant::Deref() const {
    const Variant* v = this;
    while (auto* r = std::get_if<RefValue>(&v->value_)) v = r->target;
    return *v;
}
Variant& Variant::Deref() {
    Variant* v = this;
    while (auto* r = std::get_if<RefValue>(&v->value_)) v = r->target;
    return *v;
}

bool Variant::IsMissing() const {
    const Variant& d = Deref();
    // The type is tested first because AsError throws std::bad_variant_access on any other
    // alternative.
    return d.vt() == VT_ERROR && d.AsError() == DISP_E_PARAMNOTFOUND;
}
bool Variant::IsObject() const {
    const auto t = Deref().vt();
    return t == VT_DISPATCH || t == VT_UNKNOWN;
}
// Tests the stored type, not convertibility: Empty and the string "12" give false although both
// convert to numbers.
bool Variant::IsNumeric() const {
    switch (Deref().vt()) {
        case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_UI1: case VT_BOOL: return true;
        default: return false;
    }
}

ComPtr<IDispatch> Variant::AsDispatch() const {
    const Variant& d = Deref();
    if (auto* p = std::get_if<ComPtr<IDispatch>>(&d.value_)) return *p;
    // An object held as IUnknown is asked for IDispatch, so the result is also empty when it lacks
    // that interface.
    if (auto* u = std::get_if<ComPtr<IUnknown>>(&d.value_)) return u->As<IDispatch>();
    return {};
}
ComPtr<IUnknown> Variant::AsUnknown() const {
    const Variant& d = Deref();
    if (auto* u = std::get_if<ComPtr<IUnknown>>(&d.value_)) return *u;
    if (auto* p = std::get_if<ComPtr<IDispatch>>(&d.value_))
        return *p ? ComPtr<IUnknown>(static_cast<IUnknown*>(p->get())) : ComPtr<IUnknown>();
    return {};
}

// Follows the current floating-point rounding mode, so changing the mode changes the integer
// conversions too. By default 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }  // default mode: to even

namespace {

[[noreturn]] void Mismatch() { Raise(DISP_E_TYPEMISMATCH); }
[[noreturn]] void Overflow() { Raise(DISP_E_OVERFLOW); }

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A string as a number: decimal or "&H" hexadecimal, or "True"/"False".
double ParseNumber(const std::string& text) {
    const std::string t = Trim(text);
    if (NamesEqual(t, "True")) return -1;
    if (NamesEqual(t, "False")) return 0;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        std::uint32_t v = 0;
        auto [p, ec] = std::from_chars(t.data() + 2, t.data() + t.size(), v, 16);
        // A value over 32 bits, such as "&H100000000", also ends here as a mismatch, not an
        // overflow.
        if (ec != std::errc() || p != t.data() + t.size()) Mismatch();
        // Up to 16 bits the digits are read as a signed 16-bit pattern, beyond that as a 32-bit
        // one: "&HFFFF" is -1, "&H10000" is 65536 and "&HFFFFFFFF" is -1 again.
        if (v <= 0xFFFF) return static_cast<std::int16_t>(v);
        return static_cast<std::int32_t>(v);
    }
    // Digits must follow the one optional sign: from_chars alone would also take "nan",
    // "inf" and "infinity", and a '+' skipped here would let "+-5" through.
    const std::size_t digits = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (digits >= t.size() || !(std::isdigit(static_cast<unsigned char>(t[digits])) || t[digits] == '.'))
        Mismatch();
    double v = 0;
    const char* first = t.data();
    // from_chars accepts a leading minus but not a plus.
    if (t[0] == '+') ++first;
    auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
    // The whole text must be used up, so "12abc" fails, as does a lone "." that passed the digit
    // test.
    if (t.empty() || p != t.data() + t.size()) Mismatch();
    if (ec == std::errc::result_out_of_range) {
        // from_chars says the same for a value too small to hold: that one reads as zero.
        const std::size_t e = t.find_first_of("eE");
        // "1e-400" gives 0, while "1e400" overflows.
        if (e != std::string::npos && e + 1 < t.size() && t[e + 1] == '-') return 0;
        Overflow();
    }
    if (ec != std::errc()) Mismatch();
    return v;
}

// The variant as a double, for conversion to a numeric type.
double NumericValue(const Variant& v) {
    // Looks at the variant's own type, so callers pass a dereferenced one; a by-reference variant
    // would be a mismatch, as are Null, errors and objects.
    switch (v.vt()) {
        case VT_EMPTY: return 0;
        case VT_I2: return v.AsI2();
        case VT_I4: return v.AsI4();
        case VT_UI1: return v.Deref().ToI4();
        case VT_R4: return v.AsR4();
        case VT_R8: return v.AsR8();
        case VT_BOOL: return v.AsBool();
        case VT_BSTR: return ParseNumber(v.AsString());
        default: Mismatch();
    }
}

template <class Int>
Int ToInteger(const Variant& v) {
    const double d = NumericValue(v);
    // NaN compares false with both limits below and would otherwise reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) Overflow();
    const double r = RoundHalfEven(d);
    // The rounded value is what must fit: for 16 bits 32767.4 becomes 32767, but 32767.5 becomes
    // 32768 and overflows.
    if (r < double(std::numeric_limits<Int>::min()) || r > double(std::numeric_limits<Int>::max()))
        Overflow();
    return static_cast<Int>(r);
}

}  // namespace

std::int16_t Variant::ToI2() const {
    const Variant& d = Deref();
    if (d.vt() == VT_I2) return d.AsI2();
    return ToInteger<std::int16_t>(d);
}

std::int32_t Variant::ToI4() const {
    const Variant& d = Deref();
    if (d.vt() == VT_I4) return d.AsI4();
    // NumericValue reads bytes through this function, so without this case the two would call each
    // other endlessly.
    if (auto* b = std::get_if<std::uint8_t>(&d.value_)) return *b;
    return ToInteger<std::int32_t>(d);
}

double Variant::ToR8() const { return NumericValue(Deref()); }

float Variant::ToR4() const {
    const double d = ToR8();
    // Infinities pass through as they are; only finite values too large for a single overflow.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) Overflow();
    return static_cast<float>(d);
}

VARIANT_BOOL Variant::ToBool() const {
    const Variant& d = Deref();
    // A stored boolean keeps its exact 16 bits, even if they are neither -1 nor 0. Other values
    // are tested without rounding, so 0.5 is true.
    if (d.vt() == VT_BOOL) return d.AsBool();
    return NumericValue(d) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
}

std::string FormatNumber(double value) {
    // Also catches negative zero, which to_chars would write as "-0".
    if (value == 0) return "0";
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? p : buf);
}

std::string FormatSingle(float value) {
    if (value == 0) return "0";
    char buf[64];
    // The float overload matters: 0.1f gives "0.1", while widened to double it would give
    // "0.10000000149011612".
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? p : buf);
}

std::string Variant::ToString() const {
    const Variant& d = Deref();
    switch (d.vt()) {
        case VT_EMPTY: return "";
        case VT_BSTR: return d.AsString();
        case VT_I2: return std::to_string(d.AsI2());
        case VT_I4: return std::to_string(d.AsI4());
        case VT_UI1: return std::to_string(d.ToI4());
        case VT_R4: return FormatSingle(d.AsR4());
        case VT_R8: return FormatNumber(d.AsR8());
        case VT_BOOL: return d.AsBool() ? "True" : "False";
        default: Mismatch();
    }
}

Variant Variant::ChangeType(VarType to) const {
    const Variant& d = Deref();
    switch (to) {
        // Copies the value referred to, so the result is no longer by reference.
        case VT_VARIANT: return d;
        case VT_EMPTY: return Variant();
        case VT_I2: return Variant(d.ToI2());
        case VT_I4: return Variant(d.ToI4());
        case VT_UI1: return Variant(ToInteger<std::uint8_t>(d));
        case VT_R4: return Variant(d.ToR4());
        case VT_R8: return Variant(d.ToR8());
        case VT_BOOL: return FromBool(d.ToBool());
        case VT_BSTR: return Variant(d.ToString());
        case VT_DISPATCH:
            if (d.vt() == VT_DISPATCH) return d;
            if (d.vt() == VT_UNKNOWN) {
                auto u = d.AsUnknown();
                // An empty object reference stays empty instead of failing; only a real object
                // without IDispatch reaches the mismatch below.
                if (!u) return Variant(ComPtr<IDispatch>());
                if (auto p = u.As<IDispatch>()) return Variant(p);
            }
            Mismatch();
        case VT_UNKNOWN:
            if (d.IsObject()) return Variant(d.AsUnknown());
            Mismatch();
        default: Mismatch();
    }
}

bool Variant::operator==(const Variant& other) const {
    const Variant& a = Deref();
    const Variant& b = other.Deref();
    // Compares IUnknown pointers, so an object held as IDispatch equals itself held as IUnknown,
    // and two empty references are equal.
    if (a.IsObject() && b.IsObject()) return a.AsUnknown().get() == b.AsUnknown().get();
    // Different types are unequal even for the same number: a 16-bit 1 is not equal to a 32-bit 1.
    return a.value_ == b.value_;
}

}  // namespace com
