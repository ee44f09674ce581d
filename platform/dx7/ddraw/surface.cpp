/*
 * Keeps a surface's pixels, either in memory of its own or, for the primary, in the backend's
 * screen buffer, and copies, reads and writes them. Access goes through a PixelView: Pixels first
 * lets pending drawing finish, PixelsAsTheyAre does not, and WritablePixels also gives the
 * contents a new stamp. Blt relies on those stamps to recognise a frame that is already on the
 * screen and skip the copy, so code that changes pixels must renew the stamp.
 */
#include "dx7/ddraw/surface.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "dx7/ddraw/blt.h"
#include "dx7/ddraw/clipper.h"
#include "dx7/fault.h"
#include "dx7/timings.h"
#include "user32/user32.h"

using dx7::PixelFormat;
using dx7::PixelView;

namespace {
std::string Describe(const RECT& r) {
    // Appended piece by piece: g++ 12 warns wrongly (-Wrestrict) on "literal" + std::string.
    std::string out("(");
    // Gives text such as "(0, 0, 64, 32)"; a length above 1 means a number already follows the
    // bracket.
    for (std::int32_t v : {r.Left, r.Top, r.Right, r.Bottom}) {
        if (out.size() > 1) out += ", ";
        out += std::to_string(v);
    }
    out += ")";
    return out;
}
// Shared edges count as inside, since Right and Bottom are exclusive.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}
}  // namespace

com::ComPtr<DirectDrawSurface7> DirectDrawSurface7::MakePrimary(std::int32_t caps) {
    return com::ComPtr<DirectDrawSurface7>(new DirectDrawSurface7(PixelFormat::X8R8G8B8, caps, 0));
}

namespace {
// Stamps are unique in the process, so that a surface made where a gone one was never wears
// the old one's stamp.
std::uint64_t NewStamp() {
    static std::atomic<std::uint64_t> last{0};
    // The first stamp is 1, so 0 is never handed out. Relaxed order is enough: the stamps need
    // only differ, they do not publish other data.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

DirectDrawSurface7::DirectDrawSurface7(dx7::PixelFormat format, std::int32_t caps,
                                       std::int32_t caps2)
    : format_(format), caps_(caps), caps2_(caps2), stamp_(NewStamp()) {}

com::ComPtr<DirectDrawSurface7> DirectDrawSurface7::MakeOwned(std::int32_t width,
                                                              std::int32_t height,
                                                              PixelFormat format,
                                                              std::int32_t caps,
                                                              std::int32_t caps2) {
    constexpr std::string_view op = "DirectDraw7.CreateSurface";
    // Rows are padded to 4 bytes; all sizes in 64 bits, checked before anything is allocated.
    // Sides are bounded first, so the byte count cannot overflow.
    const std::int64_t pitch = (std::int64_t{width} * dx7::BytesPerPixel(format) + 3) / 4 * 4;
    if (width > dx7::kMaxSurfaceSide || height > dx7::kMaxSurfaceSide || pitch * height > dx7::kMaxSurfaceBytes)
        dx7::Fail(op, DDERR_OUTOFMEMORY,
                  "a " + std::to_string(width) + " x " + std::to_string(height) + " " +
                      dx7::FormatName(format) + " surface does not fit in memory");
    // The padded pitch divides evenly into words: a row of 3 R5G6B5 pixels is 6 bytes, padded to
    // 8, so 2 words.
    Words words = AllocateWords(std::size_t(pitch / 4 * height));
    if (!words) dx7::Fail(op, DDERR_OUTOFMEMORY, "out of memory for the surface's pixels");
    com::ComPtr<DirectDrawSurface7> s(new DirectDrawSurface7(format, caps, caps2));
    s->width_ = width;
    s->height_ = height;
    s->pitch_ = pitch;
    s->words_ = std::move(words);
    return s;
}

// Rows come from the system already zero and are not touched here, so a surface costs memory
// only where it is written (a picture file that ends early costs the rows it held, not its
// stated size). Large surfaces are mapped whole and asked for huge pages: their first
// writes then fault in 2 MB at a time instead of 4 KB, which is most of the cost of filling
// a fresh texture.
DirectDrawSurface7::Words DirectDrawSurface7::AllocateWords(std::size_t count) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // At least one word is requested, so that a null result means failure and not a size of zero.
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(std::uint32_t);
    // From 8 MB up the surface gets its own mapping, rounded up to whole huge pages: 9 MB maps 10
    // MB.
    if (bytes >= 4 * kHugePage) {
        const std::size_t mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null, so it is turned into the null
        // that MakeOwned tests for.
        if (p == MAP_FAILED) return Words(nullptr, FreeWords{0});
        ::madvise(p, mapped, MADV_HUGEPAGE);  // advice only: without huge pages it still works
        // The deleter carries the rounded length, because munmap needs it; 0 marks memory from
        // calloc.
        return Words(static_cast<std::uint32_t*>(p), FreeWords{mapped});
    }
    return Words(static_cast<std::uint32_t*>(
                     std::calloc(bytes / sizeof(std::uint32_t), sizeof(std::uint32_t))),
                 FreeWords{0});
}

void DirectDrawSurface7::FreeWords::operator()(std::uint32_t* p) const {
    if (mappedBytes) {
        ::munmap(p, mappedBytes);
    } else {
        std::free(p);
    }
}

// Asking for the size does not make pending drawing finish.
std::int32_t DirectDrawSurface7::Width() const { return PixelsAsTheyAre().width; }
std::int32_t DirectDrawSurface7::Height() const { return PixelsAsTheyAre().height; }

PixelView DirectDrawSurface7::Pixels() const {
    if (pending_) pending_->Finish();
    return PixelsAsTheyAre();
}

PixelView DirectDrawSurface7::WritablePixels() {
    // Pending drawing is finished before the stamp is renewed, so the new stamp covers it as well.
    const PixelView v = Pixels();
    MarkWritten();
    return v;
}

std::uint64_t DirectDrawSurface7::ContentStamp() const {
    // The screen and an open device context can change without MarkWritten being called, so a
    // fresh stamp each time keeps any two looks from comparing equal.
    return IsPrimary() || dc_ ? NewStamp() : stamp_;
}

std::uint64_t DirectDrawSurface7::MarkWritten() { return stamp_ = NewStamp(); }

PixelView DirectDrawSurface7::PixelsAsTheyAre() const {
    if (!IsPrimary())
        return PixelView{reinterpret_cast<std::uint8_t*>(words_.get()), pitch_, width_, height_, format_};
    // Looked up on every call, so a view of the primary reflects the screen's buffer and size at
    // that moment and should not be kept.
    backend::Pixels& screen = backend::Current().Screen();
    PixelView v{reinterpret_cast<std::uint8_t*>(screen.data.data()), std::int64_t{screen.width} * 4,
                std::max(screen.width, 0), std::max(screen.height, 0), PixelFormat::X8R8G8B8};
    // A screen whose buffer is shorter than its size shows only the rows it has.
    if (v.width == 0 || screen.data.size() < std::size_t(v.width) * std::size_t(v.height))
        v.height = v.width ? static_cast<std::int32_t>(screen.data.size() / std::size_t(v.width)) : 0;
    return v;
}

void DirectDrawSurface7::SetClipper(DirectDrawClipper* clipper) {
    dx7::CheckFault(faults::Fault::DirectDrawSurface7_SetClipper);
    // With no clipper held, Blt to the primary is limited by the screen's bounds alone.
    clipper_ = com::ComPtr<DirectDrawClipper>(clipper);
}

std::int32_t DirectDrawSurface7::Blt(RECT& dest, DirectDrawSurface7* source, RECT& sourceRect,
                                     std::int32_t flags) {
    constexpr std::string_view op = "DirectDrawSurface7.Blt";
    dx7::CheckFault(faults::Fault::DirectDrawSurface7_Blt);
    if (!source) dx7::Fail(op, DDERR_INVALIDPARAMS, "no source surface");
    if (flags & ~DDBLT_WAIT)
        dx7::Fail(op, DDERR_UNSUPPORTED, "only DDBLT_WAIT is supported, got flags " + std::to_string(flags));
    // Bad rectangles and a missing clip window come back as return codes, unlike the misuse above,
    // which goes through Fail.
    if (user32::IsEmpty(dest) || user32::IsEmpty(sourceRect)) return DDERR_INVALIDRECT;
    const PixelView dst = Pixels();
    PixelView src = source->Pixels();  // finishes drawing still pending for the source
    // Only the source rectangle has to fit its surface; dest may reach outside, and the excess is
    // clipped below.
    if (!Inside(sourceRect, src.Bounds())) return DDERR_INVALIDRECT;
    std::optional<dx7::TimedScope> timed;
    if (IsPrimary()) timed.emplace(dx7::TimedWork::Presenting);

    RECT clip = dst.Bounds();
    if (IsPrimary() && clipper_) {
        const std::int32_t hwnd = clipper_->GetHWnd();
        if (hwnd == 0) return DDERR_NOCLIPLIST;
        clip = user32::Intersect(clip, user32::GetVisibleRect(hwnd));
    }
    // StretchCopy gets both dest and visible: the scale comes from the whole of dest, so a
    // half-covered window shows the same pixels in its uncovered half as it would in full.
    const RECT visible = user32::Intersect(dest, clip);

    // A frame presented again unchanged: its pixels are on the screen already.
    std::optional<LastBlit> blit;
    // Skipping needs stamps that tell the truth. A device context lets pixels change unstamped,
    // and a blit within the primary alters its own source, so neither is remembered.
    if (IsPrimary() && source != this && !dc_ && !source->dc_) {
        // A screen stamp of 0 is taken as no stamp at all: the blit is then always carried out and
        // not recorded.
        const std::uint64_t screenStamp = backend::Current().ScreenStamp();
        if (screenStamp != 0)
            blit = LastBlit{source->stamp_, stamp_,   screenStamp, dest,      sourceRect,
                            visible,        dst.bits, dst.width,   dst.height};
    }
    // Equal only if the source, this surface, the screen, the rectangles, the clipped area and the
    // screen buffer all match the last blit; a window moved or newly covered changes visible and
    // forces a copy.
    if (blit && blit == lastBlit_) {
        backend::Current().PresentedAgain(visible);
        // Read again after the notice to the backend, so that a stamp changed by it does not
        // defeat the next comparison.
        lastBlit_->screenStamp = backend::Current().ScreenStamp();
        return DD_OK;
    }
    // Forgotten before any pixel is written, so a blit that fails midway leaves no record claiming
    // its frame is shown.
    lastBlit_.reset();
    MarkWritten();
    // A blit within one surface reads from a copy, so overlapping rectangles do not smear.
    std::unique_ptr<std::uint8_t[]> copy;
    // Nothing is copied when no part is visible, as StretchCopy then returns at once.
    if (source == this && !user32::IsEmpty(visible)) {
        const std::int64_t bytes = src.pitch * src.height;
        copy.reset(new (std::nothrow) std::uint8_t[std::size_t(bytes)]);
        if (!copy) dx7::Fail(op, DDERR_OUTOFMEMORY, "out of memory for a blit within one surface");
        std::copy(src.bits, src.bits + bytes, copy.get());
        // Only the base pointer changes; the copy has the same pitch and rows, so sourceRect still
        // addresses the same pixels.
        src.bits = copy.get();
    }
    dx7::StretchCopy(dst, dest, visible, src, sourceRect);
    if (IsPrimary()) backend::Current().Presented(visible);
    if (blit) {
        // The record was built before MarkWritten and the copy, so both stamps are brought up to
        // date; with the old ones the next identical blit would never match.
        blit->stamp = stamp_;
        blit->screenStamp = backend::Current().ScreenStamp();
        lastBlit_ = blit;
    }
    return DD_OK;
}

void DirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2& desc) {
    dx7::CheckFault(faults::Fault::DirectDrawSurface7_GetSurfaceDesc);
    const PixelView v = Pixels();
    // Cleared first, so nothing the caller left in desc survives beside the fields flagged as
    // valid.
    desc = DDSURFACEDESC2{};
    desc.lFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.lWidth = v.width;
    desc.lHeight = v.height;
    desc.lPitch = static_cast<std::int32_t>(v.pitch);
    desc.ddsCaps.lCaps = caps_;
    desc.ddsCaps.lCaps2 = caps2_;
    desc.ddpfPixelFormat = dx7::Describe(format_);
}

void DirectDrawSurface7::CheckArea(const RECT& area, const char* operation) const {
    // The empty test is separate because an empty rectangle can still lie inside the bounds.
    if (user32::IsEmpty(area) || !Inside(area, Pixels().Bounds()))
        dx7::Fail(operation, DDERR_INVALIDRECT,
                  "rectangle " + Describe(area) + " is empty or outside the " +
                      std::to_string(Width()) + " x " + std::to_string(Height()) + " surface");
}

std::uint32_t DirectDrawSurface7::GetPixel(std::int32_t x, std::int32_t y) const {
    const PixelView v = Pixels();
    if (x < 0 || y < 0 || x >= v.width || y >= v.height)
        dx7::Fail("DirectDrawSurface7.GetPixel", DDERR_INVALIDPARAMS,
                  "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the surface");
    return dx7::VisitFormat(v.format, [&](auto F) { return dx7::LoadArgb<decltype(F)::value>(v.At(x, y)); });
}

void DirectDrawSurface7::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t argb) {
    const PixelView v = WritablePixels();
    if (x < 0 || y < 0 || x >= v.width || y >= v.height)
        dx7::Fail("DirectDrawSurface7.SetPixel", DDERR_INVALIDPARAMS,
                  "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the surface");
    dx7::VisitFormat(v.format, [&](auto F) { dx7::StoreArgb<decltype(F)::value>(v.At(x, y), argb); });
}

void DirectDrawSurface7::ReadPixels(const RECT& area, std::uint32_t* argb, std::int64_t pitch) const {
    CheckArea(area, "DirectDrawSurface7.ReadPixels");
    const PixelView v = Pixels();
    dx7::VisitFormat(v.format, [&](auto F) {
        constexpr PixelFormat f = decltype(F)::value;
        for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
            // The caller's pitch counts 32-bit pixels, not bytes: for an area with Top 20 and a
            // pitch of 4, row 21 starts at argb + 4.
            std::uint32_t* out = argb + (y - area.Top) * pitch;
            const std::uint8_t* in = v.At(area.Left, y);
            for (std::int32_t x = 0; x < area.Right - area.Left; ++x)
                out[x] = dx7::LoadArgb<f>(in + std::int64_t{x} * dx7::BytesPerPixel(f));
        }
    });
}

void DirectDrawSurface7::WritePixels(const RECT& area, const std::uint32_t* argb, std::int64_t pitch) {
    CheckArea(area, "DirectDrawSurface7.WritePixels");
    const PixelView v = WritablePixels();
    dx7::VisitFormat(v.format, [&](auto F) {
        constexpr PixelFormat f = decltype(F)::value;
        for (std::int32_t y = area.Top; y < area.Bottom; ++y) {
            // A pitch of 0 is useful here: every row then reads the same source pixels, which Fill
            // depends on.
            const std::uint32_t* in = argb + (y - area.Top) * pitch;
            std::uint8_t* out = v.At(area.Left, y);
            for (std::int32_t x = 0; x < area.Right - area.Left; ++x)
                dx7::StoreArgb<f>(out + std::int64_t{x} * dx7::BytesPerPixel(f), in[x]);
        }
    });
}

void DirectDrawSurface7::Fill(std::uint32_t argb) {
    const PixelView v = Pixels();
    // An empty surface must leave here, because CheckArea in WritePixels rejects an empty
    // rectangle.
    if (v.width == 0 || v.height == 0) return;
    // One row is enough for any height, as it is passed with a pitch of 0.
    std::vector<std::uint32_t> row(std::size_t(v.width), argb);
    WritePixels(v.Bounds(), row.data(), 0);
}
