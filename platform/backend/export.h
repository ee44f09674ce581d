#pragma once
// ORVO_BACKEND_API marks what the back-end libraries (the contract, each back end, the factory)
// offer the layers above them; they are built with hidden visibility, so everything else stays
// inside them and their own calls bind directly.
#define ORVO_BACKEND_API __attribute__((visibility("default")))
