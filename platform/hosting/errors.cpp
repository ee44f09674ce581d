/*
 * Raises the runtime's numbered errors and gives errors that nothing caught a last place to go.
 * ReportUnhandledError hands the error to the installed handler or, with none set, shows the text
 * of RunTimeErrorText in a critical box.
 */
#include "hosting/errors.h"

#include <cstdio>
#include <utility>

#include "hosting/msgbox.h"
#include "hosting/unhandled_error.h"

namespace hosting {

void RaiseInvalidPropertyValue() {
    com::Raise(CTL_E_INVALIDPROPERTYVALUE, "Invalid property value");
}

void RaiseNoSuchElement(std::int32_t index) {
    com::Raise(CTL_E_CONTROLARRAYELEMENT,
               "Control array element '" + std::to_string(index) + "' doesn't exist");
}

namespace {
UnhandledErrorHandler& Handler() {
    static UnhandledErrorHandler handler;
    return handler;
}
}  // namespace

std::string RunTimeErrorText(const com::Error& error) {
    const auto hr = static_cast<std::uint32_t>(error.hr());
    std::string number;
    // Statuses of the form 0x800Annnn show just their low 16 bits: 0x800A017C reads '380'. Others
    // show the signed number and its hex, as '-2147467259 (80004005)'.
    if ((hr & 0xFFFF0000u) == 0x800A0000u) {
        number = std::to_string(hr & 0xFFFFu);
    } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", hr);
        number = std::to_string(error.hr()) + " (" + hex + ")";
    }
    return "Run-time error '" + number + "':\n\n" + error.description();
}

void ReportUnhandledError(std::string_view where, const com::Error& error) {
    // A copy: the handler may replace itself while it runs.
    if (UnhandledErrorHandler h = Handler()) {
        h(where, error);
        return;
    }
    MsgBox(RunTimeErrorText(error), vbCritical);
}

// Returns the previous handler so that a caller can put it back; an empty one restores the box.
UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace hosting
