/*
 * Checks a script's text and turns it into a list of commands without carrying anything out.
 * ParseScript hands each line from SplitLines to ParseCommand, which looks the first word up in
 * Table and lets that entry's builder read the rest through Words. The builders check counts,
 * ranges and names and fill in a cmd structure; ParseArg decides the type of a value or takes it
 * as an object's name. Faults in the text end in a ScriptError with the line number, so one bad
 * line means no command list at all.
 */
#include "script/parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "com/core/dispatch.h"
#include "com/core/typeinfo.h"

namespace orvo {

namespace {

// The fault name a misspelt one most likely meant: the closest by edit distance, ignoring
// case, when it is at most two edits away; "" otherwise.
std::string_view NearestFaultName(std::string_view wrong) {
    auto distance = [](std::string_view a, std::string_view b) {
        // One row of the edit distance table is enough: before step i, row[j] is the distance from
        // the first i - 1 letters of a to the first j letters of b.
        std::vector<std::size_t> row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            // Keeps the previous row's value at j - 1, which row[j - 1] has already lost by the
            // time it is needed.
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                                  std::tolower(static_cast<unsigned char>(b[j - 1]));
                // The cheapest of dropping a letter of a, adding one of b, and matching or
                // replacing. "cat" against "cut" costs 1, for the one replaced letter.
                const std::size_t next =
                    std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
                diagonal = row[j];
                row[j] = next;
            }
        }
        return row[b.size()];
    };
    // Script words are short; a very long one is nothing near a name.
    if (wrong.size() > 100) return {};
    std::string_view best;
    // Starting at 3 with a strict comparison lets only distances 0 to 2 through; among equally
    // near names the first in the list wins.
    std::size_t bestDistance = 3;
    for (std::string_view name : faults::kFaultNames)
        if (const std::size_t d = distance(wrong, name); d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    return best;
}

// The words after the command name, with the line for messages.
class Words {
public:
    // Keeps a reference to the line, so a Words must not outlive it; ParseCommand makes one just
    // for the length of a builder's call.
    explicit Words(const Line& line) : line_(line) {}

    int line() const { return line_.number; }
    const std::string& command() const { return line_.words[0].text; }
    std::size_t count() const { return line_.words.size() - 1; }
    // Counts from 0 after the command word. An index past the end throws std::out_of_range, not a
    // ScriptError, so builders call Expect or test count first.
    const Word& at(std::size_t i) const { return line_.words.at(i + 1); }

    // Being noreturn lets a builder end in Fail without a return statement after it.
    [[noreturn]] void Fail(const std::string& message) const {
        throw ScriptError(line(), command() + ": " + message);
    }

    // Checks the number of words after the command.
    void Expect(std::size_t least, std::size_t most, const char* usage) const {
        if (count() < least || count() > most) Fail(std::string("usage: ") + usage);
    }

    // A quoted word is refused even when its text would make a valid name.
    std::string Name(std::size_t i) const {
        const Word& w = at(i);
        if (w.quoted || !IsName(w.text)) Fail("'" + w.text + "' is not a valid object name");
        return w.text;
    }

    // A file name or other free text: any word.
    std::string Text(std::size_t i) const { return at(i).text; }

    // Accepts a plain decimal number that fills the whole word. The plus sign is skipped by hand
    // because from_chars takes only a minus.
    std::int64_t Integer(std::size_t i, const char* what, std::int64_t least,
                         std::int64_t most) const {
        const Word& w = at(i);
        std::int64_t v = 0;
        const char* first = w.text.data();
        const char* last = first + w.text.size();
        if (first != last && *first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (w.quoted || first == last || ec != std::errc{} || end != last)
            Fail(std::string(what) + " must be a whole number, not '" + w.text + "'");
        if (v < least || v > most)
            Fail(std::string(what) + " must be from " + std::to_string(least) + " to " +
                 std::to_string(most) + ", not " + w.text);
        return v;
    }

    // The limits must lie within 32 bits, or the cast could change the value.
    std::int32_t Int32(std::size_t i, const char* what, std::int64_t least,
                       std::int64_t most) const {
        return static_cast<std::int32_t>(Integer(i, what, least, most));
    }

    // Splits at the first dot. "a.b.c" is refused, because the remainder "b.c" is not a name.
    Target TargetAt(std::size_t i) const {
        const Word& w = at(i);
        const std::size_t dot = w.text.find('.');
        if (w.quoted || dot == std::string::npos || !IsName(w.text.substr(0, dot)) ||
            !IsName(w.text.substr(dot + 1)))
            Fail("expected NAME.MEMBER, not '" + w.text + "'");
        return Target{w.text.substr(0, dot), w.text.substr(dot + 1)};
    }

    // Gives an empty list when no words are left, so commands with optional arguments need no test
    // of their own.
    std::vector<Arg> ArgsFrom(std::size_t i) const {
        std::vector<Arg> args;
        for (; i < count(); ++i) args.push_back(ParseArg(at(i), line()));
        return args;
    }

private:
    const Line& line_;
};

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kSizeMax = 32767;        // pixels of a form or a box
constexpr std::int64_t kCountMax = 1000000000;  // passes, frames and milliseconds

std::int32_t DispatchId(const Words& w, std::size_t i) {
    const std::string& t = w.at(i).text;
    if (!w.at(i).quoted && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        // Hex is read as an unsigned 32-bit pattern and then reinterpreted, so negative ids can be
        // written in full: 0xFFFFFFFC gives -4. More than 32 bits is an error.
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(t.data() + 2, t.data() + t.size(), v, 16);
        if (ec != std::errc{} || end != t.data() + t.size())
            w.Fail("'" + t + "' is not a dispatch id");
        return static_cast<std::int32_t>(v);
    }
    return w.Int32(i, "DISPID", kInt32Min, kInt32Max);
}

using Builder = std::function<CommandKind(const Words&)>;

// Maps each command word to the builder that checks its words. The map is made on the first call
// and kept. Command words match with case, unlike True and False in arguments. Where a builder
// fills its structure in one braced list, the words are checked from left to right, so the message
// is about the leftmost bad one.
const std::map<std::string, Builder, std::less<>>& Table() {
    static const std::map<std::string, Builder, std::less<>> table{
        {"form",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 4, "form W H [X Y]");
             // Expect lets three words through, since it knows only a range; X without Y is caught
             // here.
             if (w.count() == 3) w.Fail("usage: form W H [X Y] (give both X and Y)");
             cmd::Form f{w.Int32(0, "W", 1, kSizeMax), w.Int32(1, "H", 1, kSizeMax), 0, 0};
             if (w.count() == 4) {
                 f.x = w.Int32(2, "X", -kSizeMax, kSizeMax);
                 f.y = w.Int32(3, "Y", -kSizeMax, kSizeMax);
             }
             return f;
         }},
        {"new",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "new NAME PROGID");
             return cmd::New{w.Name(0), w.Text(1)};
         }},
        {"picture",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "picture NAME FILE");
             return cmd::Picture{w.Name(0), w.Text(1)};
         }},
        {"box",
         [](const Words& w) -> CommandKind {
             w.Expect(3, 3, "box NAME W H");
             return cmd::Box{w.Name(0), w.Int32(1, "W", 1, kSizeMax), w.Int32(2, "H", 1, kSizeMax)};
         }},
        {"stdpicture",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "stdpicture NAME FILE");
             return cmd::StdPicture{w.Name(0), w.Text(1)};
         }},
        {"images",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "images NAME FILE");
             return cmd::Images{w.Name(0), w.Text(1)};
         }},
        {"timer",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "timer NAME INTERVAL");
             return cmd::Timer{w.Name(0), w.Int32(1, "INTERVAL", 0, 65535)};
         }},
        {"actions",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "actions NAME");
             return cmd::Actions{w.Name(0)};
         }},
        {"call",
         [](const Words& w) -> CommandKind {
             // The limit counts the target too, which leaves room for 63 arguments.
             w.Expect(1, 64, "call NAME.MEMBER [ARG...]");
             return cmd::Call{w.TargetAt(0), w.ArgsFrom(1)};
         }},
        {"get",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "get NAME.MEMBER");
             return cmd::Get{w.TargetAt(0)};
         }},
        {"put",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "put NAME.MEMBER VALUE");
             return cmd::Put{w.TargetAt(0), ParseArg(w.at(1), w.line())};
         }},
        {"invoke",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 64, "invoke NAME DISPID [ARG...]");
             return cmd::Invoke{w.Name(0), DispatchId(w, 1), w.ArgsFrom(2)};
         }},
        {"pump",
         [](const Words& w) -> CommandKind {
             w.Expect(0, 1, "pump [N]");
             // Without a number it is one pass; 0 is accepted as well.
             return cmd::Pump{w.count() == 0 ? 1 : w.Integer(0, "N", 0, kCountMax)};
         }},
        {"wait",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "wait MS");
             return cmd::Wait{w.Integer(0, "MS", 0, kCountMax)};
         }},
        {"frames",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "frames N");
             return cmd::Frames{w.Integer(0, "N", 0, kCountMax)};
         }},
        {"trace",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "trace frames|debug");
             if (!w.at(0).quoted && w.at(0).text == "frames") return cmd::TraceFrames{};
             if (!w.at(0).quoted && w.at(0).text == "debug") return cmd::TraceDebug{};
             w.Fail("can trace only 'frames' or 'debug', not '" + w.at(0).text + "'");
         }},
        {"formats",
         [](const Words& w) -> CommandKind {
             // The word default counts only alone and unquoted; next to other names it is looked
             // up as a format and refused.
             if (w.count() == 1 && !w.at(0).quoted && w.at(0).text == "default")
                 return cmd::Formats{};
             std::vector<std::string> names;
             for (std::size_t i = 0; i < w.count(); ++i) {
                 // Names must match exactly, case included, though they may be quoted. With no
                 // words at all the loop does not run and an empty list is passed on.
                 const auto& known = TextureFormatNames();
                 if (std::find(known.begin(), known.end(), w.at(i).text) == known.end())
                     w.Fail("'" + w.at(i).text +
                            "' is not a texture format (one of X8R8G8B8, "
                            "A8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, or default)");
                 names.push_back(w.at(i).text);
             }
             return cmd::Formats{std::move(names)};
         }},
        {"echo",
         [](const Words& w) -> CommandKind {
             std::string text;
             for (std::size_t i = 0; i < w.count(); ++i) {
                 // Words are joined by one space, whatever spacing separated them in the script.
                 if (i) text += ' ';
                 text += w.at(i).text;
             }
             return cmd::Echo{std::move(text)};
         }},
        {"mouse",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "mouse DX DY");
             return cmd::Mouse{w.Int32(0, "DX", kInt32Min, kInt32Max),
                               w.Int32(1, "DY", kInt32Min, kInt32Max)};
         }},
        {"press",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 5, "press NAME BUTTON [X Y] [SHIFT]");
             const std::int32_t b = w.Int32(1, "BUTTON", 1, 4);
             // The range check lets 3 through, as the buttons are bit values: 1, 2 and 4.
             if (b == 3) w.Fail("BUTTON must be 1 (left), 2 (right) or 4 (middle)");
             cmd::Press press{w.Name(0), b, {}, {}, 0};
             if (w.count() >= 4) {
                 press.x = w.Int32(2, "X", kInt32Min, kInt32Max);
                 press.y = w.Int32(3, "Y", kInt32Min, kInt32Max);
             }
             // The number of words tells what was given. Three means SHIFT alone, four means X and
             // Y, five means all of them, and SHIFT is then the last word. "press a 1 4" is a
             // press with shift 4, not one at X 4.
             if (w.count() == 3 || w.count() == 5)
                 press.shift = w.Int32(w.count() - 1, "SHIFT", 0, 7);
             return press;
         }},
        {"key",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "key NAME CODE");
             return cmd::Key{w.Name(0), w.Int32(1, "CODE", 0, 32767)};
         }},
        {"fail",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "fail OPERATION");
             const std::string& op = w.at(0).text;
             const std::optional<faults::Fault> fault = faults::FromName(op);
             if (!fault) {
                 std::string message = "'" + op + "' is not an operation that can be made to fail";
                 // A hint is added only when a known name is within two edits.
                 if (const std::string_view near = NearestFaultName(op); !near.empty())
                     message += " (did you mean " + std::string(near) + "?)";
                 w.Fail(message);
             }
             return cmd::Fail{*fault};
         }},
        {"save",
         [](const Words& w) -> CommandKind {
             w.Expect(2, 2, "save NAME FILE");
             return cmd::Save{w.Name(0), w.Text(1)};
         }},
        {"release",
         [](const Words& w) -> CommandKind {
             w.Expect(1, 1, "release NAME");
             return cmd::Release{w.Name(0)};
         }},
    };
    return table;
}

}  // namespace

// The names that the formats command accepts. Its error message spells the list out again, so a
// change here has to be made there too.
const std::vector<std::string>& TextureFormatNames() {
    static const std::vector<std::string> names = {"X8R8G8B8", "A8R8G8B8", "R5G6B5",
                                                   "X1R5G5B5", "A1R5G5B5", "A4R4G4B4"};
    return names;
}

bool IsName(std::string_view text) {
    if (text.empty()) return false;
    // Compares with ASCII ranges rather than isalpha, so the locale has no influence and bytes
    // outside ASCII are refused.
    auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!letter(text[0])) return false;
    for (char c : text)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

Arg ParseArg(const Word& word, int line) {
    // Quoted words are settled first: "True" or "12" in quotes stays a string.
    if (word.quoted) return Arg{com::Variant(word.text), {}};
    const std::string& t = word.text;
    // These words must be tested before IsName, which would accept them as object names. An
    // argument spelt like one of them therefore means the value, even if an object has that name.
    if (com::NamesEqual(t, "True")) return Arg{com::Variant::Bool(true), {}};
    if (com::NamesEqual(t, "False")) return Arg{com::Variant::Bool(false), {}};
    if (com::NamesEqual(t, "Empty")) return Arg{com::Variant(), {}};
    if (com::NamesEqual(t, "Nothing")) return Arg{com::Variant(com::ComPtr<com::IDispatch>()), {}};
    // Only the spelling is checked; whether such an object exists is not known at this point.
    if (IsName(t)) return Arg{std::nullopt, t};

    const char* first = t.data();
    const char* last = first + t.size();
    // A hex value becomes a 32-bit integer however small it is, so 0x10 is a 32-bit 16 while plain
    // 16 is a 16-bit one. 0xFFFFFFFF becomes -1.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(first + 2, last, v, 16);
        if (ec == std::errc{} && end == last)
            return Arg{com::Variant(static_cast<std::int32_t>(v)), {}};
    } else if (t.find_first_of(".eE") == std::string::npos) {
        std::int64_t v = 0;
        const char* start = (first != last && *first == '+') ? first + 1 : first;
        const auto [end, ec] = std::from_chars(start, last, v);
        if (ec == std::errc{} && end == last) {
            // A whole number takes the smallest type that holds it: 32767 is 16-bit, 32768 is
            // 32-bit, and 2147483648 becomes a double.
            if (v >= std::numeric_limits<std::int16_t>::min() &&
                v <= std::numeric_limits<std::int16_t>::max())
                return Arg{com::Variant(static_cast<std::int16_t>(v)), {}};
            if (v >= kInt32Min && v <= kInt32Max)
                return Arg{com::Variant(static_cast<std::int32_t>(v)), {}};
            return Arg{com::Variant(static_cast<double>(v)), {}};
        }
        // Digits too many for 64 bits still form a number, so they are read again as a double.
        // from_chars leaves end after the last digit in this case, which makes the end test valid.
        if (ec == std::errc::result_out_of_range && end == last)
            return Arg{com::Variant(std::strtod(t.c_str(), nullptr)), {}};
    } else {
        double v = 0;
        // A point or an exponent makes it a double even when the value is whole, so 1.0 and 1e3
        // are not integers.
        const char* start = (first != last && *first == '+') ? first + 1 : first;
        const auto [end, ec] = std::from_chars(start, last, v);
        if (ec == std::errc{} && end == last) return Arg{com::Variant(v), {}};
    }
    // Reached by what no branch above accepted, such as 12abc, 0x123456789 or a lone minus.
    throw ScriptError(line, "'" + t + "' is neither a value nor an object name");
}

Command ParseCommand(const Line& line) {
    const Word& name = line.words.at(0);
    const auto& table = Table();
    // A quoted first word is not taken as a command, even when its text matches one.
    const auto it = name.quoted ? table.end() : table.find(name.text);
    if (it == table.end()) throw ScriptError(line.number, "unknown command '" + name.text + "'");
    return Command{line.number, it->second(Words(line))};
}

// Keeps the script's order, with each command carrying its line number for later messages.
std::vector<Command> ParseScript(std::string_view text) {
    std::vector<Command> commands;
    for (const Line& line : SplitLines(text)) commands.push_back(ParseCommand(line));
    return commands;
}

}  // namespace orvo
