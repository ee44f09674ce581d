/*
 * Joins the operation and the reason into one text and raises it with the status.
 */
#include "dx7/fault.h"

#include <string>

namespace dx7 {

void Fail(std::string_view operation, com::HRESULT status, std::string_view why) {
    std::string text(operation);
    text += ": ";
    text += why;
    com::Raise(status, std::move(text));
}

}  // namespace dx7
