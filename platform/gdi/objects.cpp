#include "gdi/objects.h"

#include <map>
#include <new>

namespace gdi::detail {

namespace {

struct Table {
    std::map<HGDIOBJ, Entry> entries;
    // Handles grow and wrap only after a billion objects, so a stale handle does not reach a
    // new object.
    HGDIOBJ next = 0x00A00010;
    HBITMAP stock = 0;
};

Table& T() {
    static Table table;
    return table;
}

}  // namespace

HGDIOBJ Add(Entry entry) {
    Table& t = T();
    constexpr HGDIOBJ kFirst = 0x00A00010, kLast = 0x7FFFFFF0;
    HGDIOBJ h = t.next;
    while (t.entries.count(h)) h = h >= kLast ? kFirst : h + 4;
    t.next = h >= kLast ? kFirst : h + 4;
    t.entries.emplace(h, std::move(entry));
    return h;
}

Entry* Find(HGDIOBJ handle) {
    auto& e = T().entries;
    auto it = e.find(handle);
    return it == e.end() ? nullptr : &it->second;
}

void Remove(HGDIOBJ handle) { T().entries.erase(handle); }

HBITMAP StockBitmap() {
    Table& t = T();
    if (!t.stock) t.stock = Add(Bitmap{std::make_unique<backend::Pixels>(1, 1, 0), 0, true});
    return t.stock;
}

namespace {
// A store whose buffer does not match its size cannot be drawn on.
bool Consistent(const backend::Pixels* p) {
    return p && p->width >= 0 && p->height >= 0 &&
           p->data.size() == std::size_t(p->width) * std::size_t(p->height);
}
}  // namespace

bool Unshare(Bitmap& b) {
    try {
        b.pixels = std::make_shared<backend::Pixels>(*b.pixels);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

PixelRows RowsOf(backend::Pixels& p) { return PixelRows{p.data.data(), p.width, p.height, p.width}; }

std::optional<Surface> Resolve(HDC hdc, bool forWriting) {
    const Dc* dc = FindAs<Dc>(hdc);
    if (!dc) return std::nullopt;
    if (forWriting && dc->kind == Dc::Kind::External && dc->willChange) {
        const auto willChange = dc->willChange;  // a copy: it may release things as it runs
        willChange();
        dc = FindAs<Dc>(hdc);
        if (!dc) return std::nullopt;
    }
    switch (dc->kind) {
        case Dc::Kind::Memory: {
            Bitmap* b = FindAs<Bitmap>(dc->selected);
            if (!b || !Consistent(b->pixels.get())) return std::nullopt;
            if (forWriting && b->pixels.use_count() > 1 && !Unshare(*b)) return std::nullopt;
            return Surface{RowsOf(*b->pixels), {}, RECT{0, 0, b->pixels->width, b->pixels->height}, {}};
        }
        case Dc::Kind::External: {
            PixelRows rows = dc->rows;
            if (dc->external) {
                if (!Consistent(dc->external)) return std::nullopt;
                rows = RowsOf(*dc->external);
            }
            // A copy of the callback: it may release the DC while it runs.
            return Surface{rows, {}, RECT{0, 0, rows.width, rows.height},
                           [changed = dc->changed](const RECT& r) {
                               if (changed) changed(r);
                           }};
        }
        case Dc::Kind::Window: {
            backend::Pixels& screen = backend::Current().Screen();
            if (!Consistent(&screen)) return std::nullopt;
            const RECT bounds{0, 0, screen.width, screen.height};
            if (dc->hwnd == 0) {
                return Surface{RowsOf(screen), {}, bounds,
                               [](const RECT& r) { backend::Current().Presented(r); }};
            }
            if (!user32::IsWindow(dc->hwnd)) return std::nullopt;
            POINT origin{0, 0};
            ClientToScreen(dc->hwnd, &origin);
            // The window may have moved since GetDC: its place is taken at each use.
            return Surface{RowsOf(screen), origin, user32::Intersect(user32::GetVisibleRect(dc->hwnd), bounds),
                           [](const RECT& r) { backend::Current().Presented(r); }};
        }
    }
    return std::nullopt;
}

}  // namespace gdi::detail
