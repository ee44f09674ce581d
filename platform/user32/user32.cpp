/*
 * Keeps a tree of windows in one process-wide table and reports its changes to the current back
 * end as snapshots. Positions are stored relative to the parent; screen rectangles and visibility
 * are worked out on demand by walking up the parents, so a move or a hide edits a single entry.
 * Calls that change a window edit the table first and notify afterwards, because a snapshot reads
 * the table. The BOOL functions at the end put pointer checks around this and pass cursor requests
 * to the back end.
 */
#include "user32/user32.h"

#include <algorithm>
#include <map>
#include <vector>

#include "backend/backend.h"

namespace user32 {

namespace {

struct Window {
    HWND parent = 0;
    // Creation and moving clamp w and h, so a size is never negative; x and y may be.
    std::int32_t x = 0, y = 0, w = 0, h = 0;  // in the parent's client area
    bool visible = true;
    std::string title;
};

struct Table {
    // Ordered by handle, and handles only grow, so map order is creation order; WindowFromPoint
    // takes its stacking order from this.
    std::map<HWND, Window> windows;
    HWND next = 0x10010;  // handles look like the old platform's: small, even, non-zero
    HWND focus = 0;
};

Table& T() {
    static Table table;
    return table;
}

// Handle 0 is never in the table, so walks up the parents end here with null after a top-level
// window.
Window* Find(HWND hwnd) {
    auto& w = T().windows;
    auto it = w.find(hwnd);
    return it == w.end() ? nullptr : &it->second;
}

RECT ScreenRect(HWND hwnd);

backend::WindowSnapshot Snapshot(HWND hwnd) {
    backend::WindowSnapshot s;
    s.hwnd = hwnd;
    const Window* w = Find(hwnd);
    if (!w) {
        // The window has already left the table, which is how DestroyWindow reports its end.
        s.destroyed = true;
        return s;
    }
    s.parent = w->parent;
    s.screen = ScreenRect(hwnd);
    s.visible = IsWindowVisible(hwnd);
    s.title = w->title;
    return s;
}

// Tells the back end what the window now is, and its descendants too: their place on the
// screen and their visibility follow their ancestors'.
void Notify(HWND hwnd) {
    backend::Backend& b = backend::Current();
    b.WindowChanged(Snapshot(hwnd));
    std::vector<HWND> pending{hwnd};
    while (!pending.empty()) {
        const HWND parent = pending.back();
        pending.pop_back();
        for (const auto& [h, w] : T().windows)
            if (w.parent == parent) {
                // The table is being iterated here, so the back end must not destroy this window
                // from within the call.
                b.WindowChanged(Snapshot(h));
                pending.push_back(h);
            }
    }
}

// Screen position of the window's top-left corner, summed along its parents in 64 bits
// and saturated to the 32-bit range.
POINT Origin(HWND hwnd) {
    std::int64_t x = 0, y = 0;
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        x += w->x;
        y += w->y;
    }
    auto sat = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return POINT{sat(x), sat(y)};
}

// The window must exist. Near the 32-bit limit the far edge saturates: left 2147483600 with width
// 100 gives right 2147483647, a width of 47.
RECT ScreenRect(HWND hwnd) {
    const Window* w = Find(hwnd);
    POINT o = Origin(hwnd);
    auto sat = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return RECT{o.x, o.y, sat(std::int64_t{o.x} + w->w), sat(std::int64_t{o.y} + w->h)};
}

}  // namespace

HWND CreateWindow(HWND parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  bool visible) {
    if (parent != 0 && !Find(parent)) return 0;
    auto& t = T();
    HWND hwnd = t.next;
    // Handles are not reused after a window is destroyed, so a stale one does not come to name a
    // newer window.
    t.next += 2;
    t.windows[hwnd] = Window{parent, x, y, std::max(0, w), std::max(0, h), visible, {}};
    Notify(hwnd);
    return hwnd;
}

void DestroyWindow(HWND hwnd) {
    if (!Find(hwnd)) return;
    // Children are gathered before any is destroyed, since erasing entries during the loop over
    // the map would invalidate its iterator. They go first, so the back end hears of them before
    // their parent.
    std::vector<HWND> children;
    for (auto& [h, w] : T().windows)
        if (w.parent == hwnd) children.push_back(h);
    for (HWND c : children) DestroyWindow(c);
    T().windows.erase(hwnd);
    if (T().focus == hwnd) T().focus = 0;
    Notify(hwnd);
}

bool IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

HWND GetParent(HWND hwnd) {
    const Window* w = Find(hwnd);
    return w ? w->parent : 0;
}

bool SetParent(HWND hwnd, HWND parent) {
    Window* win = Find(hwnd);
    if (!win || (parent != 0 && !Find(parent))) return false;
    // Starts at the new parent itself, so a window is also refused as its own parent. Every upward
    // walk relies on this to end.
    for (HWND p = parent; p; p = GetParent(p))
        if (p == hwnd) return false;  // no window becomes its own ancestor
    // x and y are kept and now count from the new parent, so the window may shift on the screen.
    win->parent = parent;
    Notify(hwnd);
    return true;
}

// With siblings 0x10010 and 0x10012 both under the point, 0x10012 is hit. The search descends only
// through windows that are hit, so a hidden window hides its children, and a child's part outside
// its parent is not found.
HWND WindowFromPoint(POINT pt) {
    auto inside = [](const RECT& r, POINT p) {
        return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom;
    };
    // The newest top-level window under the point, then down its children, newest first:
    // later windows lie on top of earlier siblings.
    HWND found = 0;
    HWND parent = 0;
    for (;;) {
        HWND hit = 0;
        for (auto it = T().windows.rbegin(); it != T().windows.rend(); ++it)
            if (it->second.parent == parent && it->second.visible &&
                inside(ScreenRect(it->first), pt)) {
                hit = it->first;
                break;
            }
        if (!hit) return found;
        found = parent = hit;
    }
}

bool MoveWindow(HWND hwnd, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Window* win = Find(hwnd);
    if (!win) return false;
    win->x = x;
    win->y = y;
    win->w = std::max(0, w);
    win->h = std::max(0, h);
    Notify(hwnd);
    return true;
}

bool ShowWindow(HWND hwnd, bool visible) {
    Window* win = Find(hwnd);
    if (!win) return false;
    win->visible = visible;
    Notify(hwnd);
    return true;
}

bool IsWindowVisible(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (!w) return false;
    for (; w; w = Find(w->parent))
        if (!w->visible) return false;
    return true;
}

// Clips the window by each ancestor in turn: a child spanning 50 to 150 across in a parent
// spanning 0 to 120 keeps 50 to 120. Hidden and unknown windows give a zero rectangle.
RECT GetVisibleRect(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return RECT{};
    RECT r = ScreenRect(hwnd);
    for (HWND p = GetParent(hwnd); p; p = GetParent(p)) r = Intersect(r, ScreenRect(p));
    return r;
}

bool SetWindowText(HWND hwnd, std::string_view title) {
    Window* win = Find(hwnd);
    if (!win) return false;
    win->title = title;
    // A title does not affect descendants, so one snapshot is enough in place of Notify.
    backend::Current().WindowChanged(Snapshot(hwnd));
    return true;
}

std::string GetWindowText(HWND hwnd) {
    const Window* w = Find(hwnd);
    return w ? w->title : std::string();
}

// An unknown handle clears the focus instead of leaving the old one.
void SetFocus(HWND hwnd) { T().focus = Find(hwnd) ? hwnd : 0; }
HWND GetFocus() { return T().focus; }

}  // namespace user32

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect || !user32::IsWindow(hwnd)) return 0;
    *rect = user32::ScreenRect(hwnd);
    return 1;
}

// Windows have no border here, so the client area is the whole window moved to 0, 0.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect || !user32::IsWindow(hwnd)) return 0;
    RECT s = user32::ScreenRect(hwnd);
    *rect = RECT{0, 0, s.Right - s.Left, s.Bottom - s.Top};
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!point || !user32::IsWindow(hwnd)) return 0;
    POINT o = user32::Origin(hwnd);
    point->x += o.x;
    point->y += o.y;
    return 1;
}

BOOL SetRect(RECT* rect, std::int32_t left, std::int32_t top, std::int32_t right,
             std::int32_t bottom) {
    if (!rect) return 0;
    *rect = RECT{left, top, right, bottom};
    return 1;
}

// Null lifts the clip.
BOOL ClipCursor(const RECT* rect) {
    // The clip is global: it holds the cursor whichever window asked for it.
    backend::Current().SetCursorClip(rect ? std::optional<RECT>(*rect) : std::nullopt);
    return 1;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return 0;
    auto& b = backend::Current();
    *rect = b.CursorClip().value_or(RECT{0, 0, b.Screen().width, b.Screen().height});
    return 1;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return 0;
    *point = backend::Current().CursorPos();
    return 1;
}

BOOL SetCursorPos(std::int32_t x, std::int32_t y) {
    backend::Current().SetCursorPos(POINT{x, y});
    return 1;
}
