#include "backend/backend.h"

#include <set>
#include <stdexcept>
#include <string>

namespace backend {

Pixels::Pixels(std::int32_t w, std::int32_t h, std::uint32_t fill)
    : width(w), height(h), data(std::size_t(w > 0 ? w : 0) * std::size_t(h > 0 ? h : 0), fill) {}

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> slot;
    return slot;
}
std::set<std::string, std::less<>>& Failures() {
    static std::set<std::string, std::less<>> failures;
    return failures;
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

void FailOperation(std::string_view operation) { Failures().emplace(operation); }
void ClearFailures() { Failures().clear(); }
bool ShouldFail(std::string_view operation) {
    auto& f = Failures();
    return !f.empty() && f.find(operation) != f.end();
}

}  // namespace backend
