/*
 * Parses the image list into entries, stopping with a ScriptError at the first bad line.
 * SplitLines supplies the words of each line; Twips and Short turn them into numbers and put the
 * field's name in their messages.
 */
#include "script/image_list.h"

#include <charconv>
#include <cmath>
#include <set>

#include "com/core/typeinfo.h"
#include "script/words.h"

namespace orvo {

namespace {

// The whole word must be a number, so "12px" is refused. A leading plus is skipped because
// from_chars does not take one. The limit of 3.0e38 lies just under the largest float, so the cast
// at the end stays finite.
float Twips(const Word& w, int line, const char* what) {
    double v = 0;
    const char* first = w.text.data();
    const char* last = first + w.text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (w.quoted || first == last || ec != std::errc{} || end != last || !std::isfinite(v) ||
        std::fabs(v) > 3.0e38)
        throw ScriptError(line,
                          std::string(what) + " must be a number of twips, not '" + w.text + "'");
    return static_cast<float>(v);
}

// The caller's limits must fit in 16 bits, since the checked value is then narrowed.
std::int16_t Short(const Word& w, int line, const char* what, int least, int most) {
    int v = 0;
    const char* first = w.text.data();
    const char* last = first + w.text.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    if (w.quoted || first == last || ec != std::errc{} || end != last || v < least || v > most)
        throw ScriptError(line, std::string(what) + " must be a whole number from " +
                                    std::to_string(least) + " to " + std::to_string(most) +
                                    ", not '" + w.text + "'");
    return static_cast<std::int16_t>(v);
}

}  // namespace

std::vector<ImageEntry> ParseImageList(std::string_view text) {
    std::vector<ImageEntry> entries;
    std::set<int> indexes;
    for (const Line& line : SplitLines(text)) {
        const auto& w = line.words;
        const int n = line.number;
        if (w.size() < 5 || w.size() > 8)
            throw ScriptError(n,
                              "expected INDEX LEFT TOP WIDTH HEIGHT [VISIBLE] [POINTER] "
                              "[ICONFILE]");
        ImageEntry s;
        s.line = n;
        s.index = Short(w[0], n, "INDEX", 0, 32767);
        // The set holds parsed numbers, so "7" and "07" count as the same index.
        if (!indexes.insert(s.index).second)
            throw ScriptError(n, "INDEX " + w[0].text + " is already in the list");
        s.left = Twips(w[1], n, "LEFT");
        s.top = Twips(w[2], n, "TOP");
        s.width = Twips(w[3], n, "WIDTH");
        s.height = Twips(w[4], n, "HEIGHT");
        if (w.size() > 5) {
            // The optional words go by position: giving POINTER requires VISIBLE, and ICONFILE
            // requires both. Those left out keep the defaults of ImageEntry.
            if (!w[5].quoted && com::NamesEqual(w[5].text, "True"))
                s.visible = true;
            else if (!w[5].quoted && com::NamesEqual(w[5].text, "False"))
                s.visible = false;
            else
                throw ScriptError(n, "VISIBLE must be True or False, not '" + w[5].text + "'");
        }
        if (w.size() > 6) s.pointer = Short(w[6], n, "POINTER", 0, 99);
        if (w.size() > 7) s.iconFile = w[7].text;
        entries.push_back(std::move(s));
    }
    return entries;
}

}  // namespace orvo
