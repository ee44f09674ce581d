/*
 * Maps back-end names to factory functions through one fixed table, which Names lists and Create
 * searches in order, so a back end is constructed only when its name is asked for.
 */
#include "backend/create.h"

#include <stdexcept>
#include <string>

#include "backend/headless/headless.h"
#ifdef ORVO_WITH_SDL_BACKEND
#include "backend/sdl/sdl.h"
#endif

namespace backend {

namespace {

struct Entry {
    std::string_view name;
    // A plain function pointer, to which the captureless lambdas convert, lets the table be
    // constexpr.
    std::unique_ptr<Backend> (*make)();
};

// Every back end this program is built with; a new one adds its line.
constexpr Entry kBackends[] = {
    {"headless", []() -> std::unique_ptr<Backend> { return std::make_unique<Headless>(); }},
#ifdef ORVO_WITH_SDL_BACKEND
    {"sdl", []() -> std::unique_ptr<Backend> { return std::make_unique<Sdl>(); }},
#endif
};

}  // namespace

std::vector<std::string_view> Names() {
    std::vector<std::string_view> names;
    for (const Entry& e : kBackends) names.push_back(e.name);
    return names;
}

std::unique_ptr<Backend> Create(std::string_view name) {
    for (const Entry& e : kBackends)
        if (e.name == name) return e.make();
    // Reached only when no entry matched; with both back ends built, known becomes "headless,
    // sdl".
    std::string known;
    for (const Entry& e : kBackends) known += (known.empty() ? "" : ", ") + std::string(e.name);
    throw std::invalid_argument("unknown back end '" + std::string(name) + "' (known: " + known +
                                ")");
}

}  // namespace backend
