#pragma once
// Choosing a back end by name, as the host does when it starts.
#include <memory>
#include <string_view>
#include <vector>

#include "backend/backend.h"
#include "backend/export.h"

namespace backend {

// The back ends built into this program ("headless", and "sdl" where it is built).
ORVO_BACKEND_API std::vector<std::string_view> Names();

// Makes the back end called `name`, with its default settings. Any other name throws
// std::invalid_argument naming the known ones.
ORVO_BACKEND_API std::unique_ptr<Backend> Create(std::string_view name);

}  // namespace backend
