/*
 * Turns values, failures and objects into the text a script run prints, and writes it line by
 * line. FormatValue asks the caller's ObjectNumbers for an object's number, so the same object
 * shows the same number as long as that instance is not cleared.
 */
#include "script/output.h"

#include <cstdio>

#include "com/core/dispatch.h"

namespace orvo {

int ObjectNumbers::NumberOf(const com::ComPtr<com::IUnknown>& object) {
    // The identity of an object is its IUnknown, whatever interface the value carried.
    com::ComPtr<com::IUnknown> identity = object.As<com::IUnknown>();
    // An object that gives no IUnknown when asked is known by the pointer it came with.
    if (!identity) identity = object;
    auto it = numbers_.find(identity.get());
    if (it != numbers_.end()) return it->second.first;
    // Entries are not removed one by one, so size plus one is the next free number; after Clear,
    // counting starts at 1 again.
    const int n = static_cast<int>(numbers_.size()) + 1;
    numbers_.emplace(identity.get(), std::make_pair(n, identity));
    return n;
}

std::string FormatValue(const com::Variant& value, ObjectNumbers& numbers) {
    // A by-reference value is shown as the value it refers to.
    const com::Variant& v = value.Deref();
    switch (v.vt()) {
        case com::VT_EMPTY:
            return "Empty";
        case com::VT_NULL:
            return "Null";
        case com::VT_I2:
            return std::to_string(v.AsI2());
        case com::VT_I4:
            return std::to_string(v.AsI4());
        case com::VT_UI1:
            return std::to_string(static_cast<int>(v.ToI2()));
        case com::VT_R4:
            return com::FormatSingle(v.AsR4());
        case com::VT_R8:
            return com::FormatNumber(v.AsR8());
        case com::VT_BOOL:
            return std::to_string(v.AsBool());
        case com::VT_BSTR: {
            std::string out = "\"";
            for (char c : v.AsString()) {
                // A quote is written twice, so a"b comes out as "a""b".
                if (c == '"') out += '"';
                out += c;
            }
            return out + "\"";
        }
        case com::VT_DISPATCH:
        case com::VT_UNKNOWN: {
            com::ComPtr<com::IUnknown> u = v.AsUnknown();
            // A null reference is answered before NumberOf, so it takes up no number.
            if (!u) return "Nothing";
            return "<object " + std::to_string(numbers.NumberOf(u)) + ">";
        }
        case com::VT_ERROR: {
            char buf[24];
            // The cast to unsigned prints a negative status as its eight hex digits.
            std::snprintf(buf, sizeof buf, "Error 0x%08X", static_cast<unsigned>(v.AsError()));
            return buf;
        }
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "<value of type %u>", static_cast<unsigned>(v.vt()));
            return buf;
        }
    }
}

std::string FormatFailure(com::HRESULT status, const std::string& description) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(status));
    std::string line = std::string("! ") + buf;
    if (!description.empty()) line += " " + description;
    return line;
}

void Output::Line(const std::string& text) {
    out_ << text << '\n';
    out_.flush();
}

}  // namespace orvo
