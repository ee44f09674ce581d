#pragma once
// The pointer shapes of the old platform, as SDL cursors: system ones where X has them, a
// drawn arrow with hourglass, and custom pictures made once and reused.
#include <cstdint>
#include <vector>

#include "backend/backend.h"
#include "backend/export.h"

struct SDL_Cursor;

namespace backend::sdl {

class Cursors {
public:
    Cursors() = default;
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Shows the pointer for a pointer code (custom: the picture, with its hot spot). An
    // unknown code, or a custom picture SDL cannot make, shows the default pointer.
    void Show(std::int32_t pointer, const CursorImage* custom);

    // The picture drawn for the arrow with hourglass (32 x 32 ARGB); exported for the tests
    // that compare what the screen shows with it.
    ORVO_BACKEND_API static CursorImage ArrowWithHourglass();

private:
    SDL_Cursor* System(int id);
    SDL_Cursor* Custom(const CursorImage& image);

    struct Made {
        CursorImage image;
        SDL_Cursor* cursor = nullptr;
    };
    std::vector<SDL_Cursor*> system_;  // by SDL's system cursor id, made on first use
    SDL_Cursor* hourglass_ = nullptr;
    std::vector<Made> custom_;  // oldest first, a bounded number
    SDL_Cursor* shown_ = nullptr;
};

// An SDL colour cursor of a picture, or nullptr (with SDL's error) when it cannot be made.
SDL_Cursor* MakeColorCursor(const CursorImage& image);

}  // namespace backend::sdl
