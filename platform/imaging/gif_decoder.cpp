// GIF through giflib: the first picture of the file, on its logical screen. giflib reads
// through a callback over the bytes in memory and reports failures by return codes.
#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail {

namespace {

// Reads the first picture of a GIF from memory and writes it onto a canvas that holds both the
// logical screen and the frame. OpenFirstPicture walks the records up to the first image
// descriptor, leaving giflib ready to deliver pixel lines. It runs twice: OpenGif uses it to learn
// size and alpha, then DecodeInto starts afresh from the same bytes, so no giflib state is kept
// between the two. In both, the GifSource has to outlive the FirstPicture, because giflib reads
// through a pointer to it.
struct GifSource {
    Bytes bytes;
    std::size_t pos = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
    // UserData is the pointer that was given to DGifOpen.
    auto* source = static_cast<GifSource*>(gif->UserData);
    // A negative request counts as 0. pos never passes the end of the bytes, so the remainder
    // cannot wrap.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)),
                                                   source->bytes.size() - source->pos);
    std::memcpy(out, source->bytes.data() + source->pos, take);
    source->pos += take;
    return static_cast<int>(take);  // fewer than asked: giflib fails with a read error
}

// giflib says it could not read both where the file ends and where its data is unreadable.
std::string Message(int code, const GifSource& source) {
    if (code == D_GIF_ERR_EOF_TOO_SOON) return "truncated GIF data: the picture data ends early";
    if (code == D_GIF_ERR_READ_FAILED) {
        // The read position tells the two cases apart: with all bytes consumed the file was cut
        // short, otherwise the data itself is at fault.
        if (source.pos >= source.bytes.size()) return "truncated GIF data";
        return "corrupt GIF data: unreadable picture data";
    }
    // giflib returns null for codes it has no text for.
    const char* text = GifErrorString(code);
    std::string detail = text != nullptr ? text : "unknown error";
    // giflib's messages are sentences; here they follow a colon.
    if (!detail.empty())
        detail.front() =
            static_cast<char>(std::tolower(static_cast<unsigned char>(detail.front())));
    return "corrupt GIF data: " + detail;
}

// The file open up to its first picture: where it lies, its colours and its transparent one.
struct FirstPicture {
    // Owned, and closed by the destructor on every way out, including a failed open further on.
    // Copying is disabled so that it is not closed twice.
    GifFileType* gif = nullptr;
    std::int64_t screenWidth = 0, screenHeight = 0;
    std::int64_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    // Points into the giflib object, so it is valid only as long as `gif` is open.
    const ColorMapObject* colours = nullptr;
    int transparent = NO_TRANSPARENT_COLOR;

    FirstPicture() = default;
    FirstPicture(const FirstPicture&) = delete;
    FirstPicture& operator=(const FirstPicture&) = delete;
    ~FirstPicture() {
        if (gif != nullptr) DGifCloseFile(gif, nullptr);
    }
    // The picture is the screen, grown where the first frame lies outside it.
    std::int64_t PictureWidth() const { return std::max(screenWidth, left + width); }
    // A screen 100 high with a frame of 20 rows at top 90 gives a picture of 110 rows.
    std::int64_t PictureHeight() const { return std::max(screenHeight, top + height); }
};

bool OpenFirstPicture(GifSource& source, FirstPicture& first, std::string& error) {
    int code = 0;
    first.gif = DGifOpen(&source, ReadBytes, &code);
    if (first.gif == nullptr) {
        error = Message(code, source);
        return false;
    }
    GifFileType* gif = first.gif;
    first.screenWidth = gif->SWidth;
    first.screenHeight = gif->SHeight;
    // Extensions come before the picture; the graphic control block right before it counts.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            error = Message(gif->Error, source);
            return false;
        }
        // The end marker came before any image descriptor.
        if (type == TERMINATE_RECORD_TYPE) {
            error = "corrupt GIF data: the file holds no picture";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &function, &block) == GIF_ERROR) {
                error = Message(gif->Error, source);
                return false;
            }
            // block is null when the extension has no data. Its first byte is the length and the
            // content follows, hence block[0] and block + 1.
            if (function == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
                GraphicsControlBlock control{};
                // A later control block replaces an earlier one. One without a transparent colour
                // sets the index back to NO_TRANSPARENT_COLOR.
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    first.transparent = control.TransparentColor;
            }
            // The remaining sub-blocks must be read up to the closing null, even for extensions of
            // no interest, or the next record type would be taken from the middle of this one.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    error = Message(gif->Error, source);
                    return false;
                }
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                error = Message(gif->Error, source);
                return false;
            }
            break;
        }
        error = "corrupt GIF data: unknown record type";
        return false;
    }
    const GifImageDesc& desc = gif->Image;
    first.left = desc.Left;
    first.top = desc.Top;
    first.width = desc.Width;
    first.height = desc.Height;
    first.interlaced = desc.Interlace;
    // The frame's own colour table wins over the one shared by the file; both may be missing.
    first.colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (first.width < 1 || first.height < 1) {
        error = "bad picture size: the first GIF frame is " + std::to_string(first.width) + " x " +
                std::to_string(first.height);
        return false;
    }
    if (first.colours == nullptr || first.colours->Colors == nullptr) {
        error = "corrupt GIF data: the first picture has no colour table";
        return false;
    }
    return true;
}

class GifDecoder final : public Decoder {
public:
    // Keeps a view, not a copy, so the bytes must stay in place for as long as the decoder is
    // used.
    GifDecoder(const Info& info, Bytes bytes) : Decoder(info), bytes_(bytes) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        GifSource source{bytes_};
        FirstPicture first;
        if (!OpenFirstPicture(source, first, error)) return false;
        // Palette entries as pixels; indices past the table are opaque black.
        std::uint32_t palette[256];
        std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
        // Pixel indices are single bytes, so 256 entries cover whatever a line can contain,
        // whatever the size of the file's table.
        const int count = std::clamp(first.colours->ColorCount, 0, 256);
        for (int i = 0; i < count; ++i) {
            const GifColorType& c = first.colours->Colors[i];
            palette[i] =
                0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
        // Only the alpha byte is cleared: an opaque red 0xFFFF0000 becomes 0x00FF0000. The test
        // also leaves out NO_TRANSPARENT_COLOR, which is negative.
        if (first.transparent >= 0 && first.transparent < 256)
            palette[first.transparent] &= 0x00FFFFFFu;

        // OpenGif has already passed the size through CheckSize, and the picture is at least left
        // + frameWidth wide, so the fills below stay inside the row.
        const auto width = static_cast<std::int32_t>(info_.width);
        const auto height = static_cast<std::int32_t>(info_.height);
        const auto left = static_cast<std::int32_t>(first.left);
        const auto top = static_cast<std::int32_t>(first.top);
        const auto frameWidth = static_cast<std::int32_t>(first.width);
        const auto frameHeight = static_cast<std::int32_t>(first.height);
        RowReport report(height);
        // Counts finished rows rather than giving a row number, because interlaced rows do not
        // arrive in order.
        std::int64_t done = 0;
        const auto clearRow = [&](std::int32_t y) {
            std::fill_n(rows.Row(y), width, 0u);
            report.Rows(++done);
        };
        // Rows above the frame are transparent black.
        for (std::int32_t y = 0; y < top; ++y) clearRow(y);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frameWidth));
        // Interlaced pictures store every eighth row from 0, every eighth from 4, every fourth
        // from 2, then every second from 1.
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        const int passes = first.interlaced ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = first.interlaced ? kStart[pass] : 0;
            const int step = first.interlaced ? kStep[pass] : 1;
            // With 10 rows the passes give 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9,
            // so each row is written once. In a very low frame some passes are empty.
            for (std::int32_t r = start; r < frameHeight; r += step) {
                // giflib hands out lines in stored order, so each must be read even though its
                // place in the picture jumps. A failure here leaves the rows already written as
                // they are.
                if (DGifGetLine(first.gif, line.data(), frameWidth) == GIF_ERROR) {
                    error = Message(first.gif->Error, source);
                    return false;
                }
                std::uint32_t* row = rows.Row(top + r);
                // The row may hold anything before this, so the margins left and right of the
                // frame are cleared as well.
                std::fill_n(row, left, 0u);
                for (std::int32_t x = 0; x < frameWidth; ++x)
                    row[left + x] = palette[line[static_cast<std::size_t>(x)]];
                std::fill(row + left + frameWidth, row + width, 0u);
                report.Rows(++done);
            }
        }
        for (std::int32_t y = top + frameHeight; y < height; ++y) clearRow(y);
        report.Finish();
        return true;
    }

private:
    Bytes bytes_;
};

}  // namespace

std::unique_ptr<Decoder> OpenGif(Bytes bytes, std::string& error) {
    GifSource source{bytes};
    FirstPicture first;
    if (!OpenFirstPicture(source, first, error)) return nullptr;
    // Must come before the casts below, which rely on both sizes fitting in 32 bits.
    if (!CheckSize(first.PictureWidth(), first.PictureHeight(), error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(first.PictureWidth());
    info.height = static_cast<std::int32_t>(first.PictureHeight());
    info.format = Format::Gif;
    // False when the frame leaves part of the screen bare: on a 100 x 100 screen a 100 x 80 frame
    // leaves 20 rows that DecodeInto clears to transparent.
    const bool covers = first.left == 0 && first.top == 0 && first.width == info.width &&
                        first.height == info.height;
    // Known from the headers alone, so it is true even if no pixel uses the transparent index.
    info.hasAlpha = first.transparent != NO_TRANSPARENT_COLOR || !covers;
    return std::make_unique<GifDecoder>(info, bytes);
}

}  // namespace imaging::detail
