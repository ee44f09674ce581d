/*
 * Builds the label and its late-bound member table. Position, size and visibility are forwarded to
 * the child window, while caption, tab index and name are plain fields here.
 */
#include "hosting/label.h"

#include "hosting/errors.h"

namespace hosting {

Label::Label(HWND parent, double leftTw, double topTw, double widthTw, double heightTw,
             std::string caption)
    : window_(parent, leftTw, topTw, widthTw, heightTw), caption_(std::move(caption)) {}

void Label::SetTabIndex(std::int32_t index) {
    // Checked at full width before narrowing: 40000 would otherwise wrap to -25536 in 16 bits. A
    // refused index leaves the old one.
    if (index < 0 || index > 32767) RaiseInvalidPropertyValue();
    tabIndex_ = static_cast<std::int16_t>(index);
}

// One table, built on first use, serves every label. Name has no setter in it, so late-bound code
// can't rename a label.
const com::DispatchTable<Label>& Label::Table() {
    using L = Label;
    static const com::DispatchTable<L> table(
        "Label", iid, com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Property<&L::Caption, &L::SetCaption>("Caption", 0),
            com::Property<&L::Left, &L::SetLeft>("Left", 1),
            com::Property<&L::Top, &L::SetTop>("Top", 2),
            com::Property<&L::Width, &L::SetWidth>("Width", 3),
            com::Property<&L::Height, &L::SetHeight>("Height", 4),
            com::Property<&L::Visible, &L::SetVisible>("Visible", 5),
            com::Property<&L::TabIndex, &L::SetTabIndex>("TabIndex", 6),
            com::Get<&L::Name>("Name", 7),
        });
    return table;
}

com::ComPtr<Label> CreateLabel(HWND parent, std::int32_t leftTw, std::int32_t topTw,
                               std::int32_t widthTw, std::int32_t heightTw, std::string caption) {
    return com::Make<Label>(parent, leftTw, topTw, widthTw, heightTw, std::move(caption));
}

}  // namespace hosting
