/*
 * Maps status codes to text and carries a failure's description in one of two ways. Raise puts it
 * in a thrown Error, while SetErrorInfo parks it in a per-thread slot for a member that returns a
 * status. TakeErrorInfo empties that slot, and InvokeMember calls it when a member fails without
 * filling the caller's ExcepInfo.
 */
#include "com/core/error.h"

namespace com {

// Codes without a case, such as E_ABORT and even the success code S_FALSE, get the default text.
// The two type mismatch codes share one text, so a text can't be mapped back to its code.
std::string DescribeStatus(HRESULT hr) {
    switch (hr) {
        case S_OK: return "Success";
        case E_NOTIMPL: return "Not implemented";
        case E_NOINTERFACE: return "No such interface supported";
        case E_POINTER: return "Invalid pointer";
        case E_FAIL: return "Unspecified error";
        case E_OUTOFMEMORY: return "Out of memory";
        case E_INVALIDARG: return "Invalid argument";
        case E_UNEXPECTED: return "Catastrophic failure";
        case DISP_E_MEMBERNOTFOUND: return "Member not found";
        case DISP_E_UNKNOWNNAME: return "Unknown name";
        case DISP_E_TYPEMISMATCH: return "Type mismatch";
        case DISP_E_OVERFLOW: return "Out of present range";
        case DISP_E_BADINDEX: return "Invalid index";
        case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters";
        case DISP_E_PARAMNOTOPTIONAL: return "Parameter not optional";
        case DISP_E_BADVARTYPE: return "Bad variable type";
        case DISP_E_NONAMEDARGS: return "Does not support named arguments";
        case CLASS_E_CLASSNOTAVAILABLE: return "Class not available";
        case CLASS_E_NOAGGREGATION: return "Class does not support aggregation";
        case REGDB_E_CLASSNOTREG: return "Class not registered";
        case REGDB_E_READREGDB: return "Could not read the registry";
        case REGDB_E_WRITEREGDB: return "Could not write the registry";
        case CO_E_CLASSSTRING: return "Invalid class string";
        case CO_E_DLLNOTFOUND: return "DLL could not be found";
        case CO_E_ERRORINDLL: return "Error in the DLL";
        case CTL_E_INVALIDPROCEDURECALL: return "Invalid procedure call or argument";
        case CTL_E_OVERFLOW: return "Overflow";
        case CTL_E_SUBSCRIPTOUTOFRANGE: return "Subscript out of range";
        case CTL_E_DIVISIONBYZERO: return "Division by zero";
        case CTL_E_TYPEMISMATCH: return "Type mismatch";
        case CTL_E_FILENOTFOUND: return "File not found";
        case CTL_E_OBJECTNOTSET: return "Object variable or With block variable not set";
        case CTL_E_OBJECTREQUIRED: return "Object required";
        case CTL_E_MEMBERNOTSUPPORTED: return "Object doesn't support this property or method";
        case CTL_E_INVALIDPICTURE: return "Invalid picture";
        default: return "Automation error";
    }
}

namespace {
struct ErrorInfo {
    HRESULT hr = S_OK;
    std::string description;
};
// One slot per thread: a newer failure replaces the older one, and other threads never see it.
thread_local ErrorInfo lastError;
}  // namespace

void SetErrorInfo(HRESULT hr, std::string description) {
    lastError = ErrorInfo{hr, std::move(description)};
}

// The slot is emptied even when `hr` doesn't match, so an old description can't attach itself to a
// later failure. After SetErrorInfo(E_FAIL, "x"), TakeErrorInfo(E_POINTER) gives "Invalid
// pointer", and a following TakeErrorInfo(E_FAIL) gives "Unspecified error".
std::string TakeErrorInfo(HRESULT hr) {
    ErrorInfo info = std::move(lastError);
    // Moving from the slot leaves its status in place and its string unspecified, hence the
    // explicit reset.
    lastError = ErrorInfo{};
    if (info.hr == hr && !info.description.empty()) return info.description;
    return DescribeStatus(hr);
}

void Raise(HRESULT hr) { throw Error(hr, DescribeStatus(hr)); }
void Raise(HRESULT hr, std::string description) { throw Error(hr, std::move(description)); }

}  // namespace com
