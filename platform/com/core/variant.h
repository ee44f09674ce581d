#pragma once
// Variants: the automation value type. Empty, Null, 8-, 16- and 32-bit integers, single,
// double, 16-bit boolean (true = -1), string, object, error (a missing optional argument)
// and a by-reference variant that points at another one.
#include <cstdint>
#include <string>
#include <variant>

#include "com/core/hresult.h"
#include "com/core/unknown.h"
#include "com/export.h"

namespace com {

struct IDispatch;

enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_BYREF = 0x4000,
};

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class ORVO_COM_API Variant {
public:
    Variant();
    ~Variant();
    Variant(const Variant&);
    Variant(Variant&&) noexcept;
    Variant& operator=(const Variant&);
    Variant& operator=(Variant&&) noexcept;
    Variant(std::int16_t v);
    Variant(std::int32_t v);
    Variant(std::uint8_t v);
    Variant(float v);
    Variant(double v);
    Variant(std::string v);
    Variant(const char* v);
    Variant(ComPtr<IDispatch> v);
    Variant(IDispatch* v);
    Variant(ComPtr<IUnknown> v);

    static Variant Bool(bool b) { return FromBool(b ? VARIANT_TRUE : VARIANT_FALSE); }
    static Variant FromBool(VARIANT_BOOL b);
    static Variant Null();
    // The value a caller passes for an optional argument it leaves out.
    static Variant Missing();
    static Variant Error(HRESULT scode);
    // A by-reference variant: writes through it reach the target, which must outlive it.
    static Variant ByRef(Variant& target);

    // The type, VT_BYREF | VT_VARIANT for a by-reference variant.
    std::uint16_t vt() const;
    bool IsByRef() const { return std::holds_alternative<RefValue>(value_); }
    // The variant itself, or the one it refers to.
    const Variant& Deref() const;
    Variant& Deref();

    bool IsEmpty() const { return Deref().vt() == VT_EMPTY; }
    bool IsMissing() const;
    bool IsObject() const;  // holds an object reference, possibly an empty one
    bool IsNumeric() const;

    // Direct access; the caller has checked vt() of Deref().
    std::int16_t AsI2() const { return std::get<std::int16_t>(Deref().value_); }
    std::int32_t AsI4() const { return std::get<std::int32_t>(Deref().value_); }
    float AsR4() const { return std::get<float>(Deref().value_); }
    double AsR8() const { return std::get<double>(Deref().value_); }
    VARIANT_BOOL AsBool() const { return std::get<BoolValue>(Deref().value_).v; }
    const std::string& AsString() const { return std::get<std::string>(Deref().value_); }
    HRESULT AsError() const { return std::get<ErrorValue>(Deref().value_).scode; }
    // The object held (Nothing gives an empty pointer); Deref first, no conversion.
    ComPtr<IDispatch> AsDispatch() const;
    ComPtr<IUnknown> AsUnknown() const;

    // Conversions by the automation runtime's rules (numbers round half to even; out of
    // range is an overflow; strings parse as numbers or "True"/"False"). Throw com::Error
    // with DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
    Variant ChangeType(VarType to) const;
    std::int16_t ToI2() const;
    std::int32_t ToI4() const;
    float ToR4() const;
    double ToR8() const;
    VARIANT_BOOL ToBool() const;
    std::string ToString() const;

    // Identity for objects, value equality otherwise (same type and value).
    bool operator==(const Variant& other) const;

private:
    struct NullValue {
        bool operator==(const NullValue&) const = default;
    };
    struct BoolValue {
        VARIANT_BOOL v;
        bool operator==(const BoolValue&) const = default;
    };
    struct ErrorValue {
        HRESULT scode;
        bool operator==(const ErrorValue&) const = default;
    };
    struct RefValue {
        Variant* target;
        bool operator==(const RefValue&) const = default;
    };
    using Storage = std::variant<std::monostate, NullValue, std::int16_t, std::int32_t, float,
                                 double, std::string, ComPtr<IDispatch>, ErrorValue, BoolValue,
                                 ComPtr<IUnknown>, std::uint8_t, RefValue>;
    Storage value_;
};

// Numbers formatted as the runtime's CStr does for integers, and the shortest text that
// reads back as the same single or double for floats ("1.570796").
ORVO_COM_API std::string FormatNumber(double value);
ORVO_COM_API std::string FormatSingle(float value);

// Banker's rounding to the nearest integer, as the runtime's conversions round.
ORVO_COM_API double RoundHalfEven(double value);

}  // namespace com
