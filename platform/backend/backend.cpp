/*
 * Holds the process's one installed back end in a function-local static that Install replaces and
 * Current hands out by reference.
 */
#include "backend/backend.h"

#include <stdexcept>

namespace backend {

// A negative side counts as zero for the buffer, since converted to size_t it would become huge.
Pixels::Pixels(std::int32_t w, std::int32_t h, std::uint32_t fill)
    : width(w), height(h), data(std::size_t(w > 0 ? w : 0) * std::size_t(h > 0 ? h : 0), fill) {}

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> slot;
    return slot;
}
}  // namespace

Backend& Current() {
    auto& slot = Slot();
    if (!slot)
        throw std::logic_error(
            "no back end installed: the host calls backend::Install(backend::Create(name)) first");
    return *slot;
}

bool Installed() { return Slot() != nullptr; }

std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend) {
    auto previous = std::move(Slot());
    Slot() = std::move(backend);
    return previous;
}

}  // namespace backend
