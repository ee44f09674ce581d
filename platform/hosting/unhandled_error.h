#pragma once
// Errors that leave an event handler: the hosting runtime reports them, as it does for an
// error nothing on the way up handled.
#include <functional>
#include <string>
#include <string_view>

#include "com/core/error.h"
#include "hosting/export.h"

namespace hosting {

// Reports an error that left the event or procedure named `where`. By default a modal
// message box "Run-time error 'N':" with the description, critical icon; a host may take the
// reports instead (SetUnhandledErrorHandler). The program goes on.
ORVO_HOSTING_API void ReportUnhandledError(std::string_view where, const com::Error& error);

// Takes over the reports; returns the handler before. nullptr restores the message box.
using UnhandledErrorHandler = std::function<void(std::string_view where, const com::Error&)>;
ORVO_HOSTING_API UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler);

// The text of the runtime's message: "Run-time error '5':\n\nInvalid procedure call or
// argument"; statuses outside the runtime's numbers appear as "-2147467259 (80004005)".
ORVO_HOSTING_API std::string RunTimeErrorText(const com::Error& error);

// Runs `body`; a com::Error or other exception leaving it is reported as leaving `where`.
template <class F>
void RunReportingErrors(std::string_view where, F&& body);

}  // namespace hosting

#include <new>
#include <stdexcept>

template <class F>
void hosting::RunReportingErrors(std::string_view where, F&& body) {
    try {
        body();
    } catch (const com::Error& e) {
        ReportUnhandledError(where, e);
    } catch (const std::bad_alloc&) {
        ReportUnhandledError(where, com::Error(com::E_OUTOFMEMORY, "Out of memory"));
    } catch (const std::exception& e) {
        ReportUnhandledError(where, com::Error(com::E_FAIL, e.what()));
    }
}
