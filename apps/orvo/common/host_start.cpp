/*
 * Finds the control library in the program's folder, has it registered, and words failures for the
 * user. One registration overload lets com::Error through; the other prints it and returns false.
 */
#include "common/host_start.h"

#include <cctype>
#include <ostream>

#include "common/registration.h"

namespace orvo {

std::string LibraryBesideProgram() { return ExecutableFolder() + "/" + kControlLibraryFile; }

void KeepControlLibraryRegistered() { EnsureRegistered(LibraryBesideProgram()); }

bool KeepControlLibraryRegistered(std::ostream& err) {
    try {
        KeepControlLibraryRegistered();
        return true;
    } catch (const com::Error& e) {
        err << "orvo: " << e.description() << "\n";
        return false;
    }
}

namespace {
// The length of a leading "Object.Member: " that names where a failure was raised, or 0.
std::size_t RaiserLength(const std::string& text) {
    std::size_t i = 0, parts = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        // An empty part, as in "a..b" or a text that starts with a space, means that there is no
        // such prefix.
        if (i == start) return 0;
        ++parts;
        if (i < text.size() && text[i] == '.') {
            ++i;
            continue;
        }
        // "Viewer.Load: bad file" has two parts and gives 11 + 2 = 13; "Error: bad file" has one
        // and gives 0, so it is kept whole.
        return parts >= 2 && text.compare(i, 2, ": ") == 0 ? i + 2 : 0;
    }
}
}  // namespace

std::string DescribeFailure(const com::Error& e) {
    const std::string text = e.description();
    // A text that is nothing but the prefix leaves no words and gets the stock sentence.
    const std::string words = text.substr(RaiserLength(text));
    return words.empty() ? "the viewer failed and gave no reason" : words;
}

}  // namespace orvo
