// The registry's text file format (described in registry.h): writing and strict reading.
#include <charconv>
#include <cstdio>

#include "com/core/error.h"
#include "com/registry/registry_node.h"

namespace com {

namespace {

// Parse compares this with the whole first line, so one extra space there is enough to refuse the
// file.
constexpr std::string_view kSignature = "ORVO REGISTRY 1";

// Escapes exactly the bytes that Reader::Quoted refuses in raw form, plus the quote and the
// backslash, so any string written here reads back unchanged. A tab between a and b comes out as
// "a\tb", with the backslash and t as two characters.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
                // negative, count as below 0x20 and be escaped instead of copied.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Writes one key and then everything under it, parent first. The path goes out unescaped: names
// hold no control characters, so it cannot break the line, and a ']' inside a name survives
// because Parse strips only the last one.
void AppendKey(std::string& out, const std::string& path, const RegistryTree::Node& node) {
    out += "\n[";
    out += path;
    out += "]\n";
    for (const auto& [name, value] : node.values) {
        // The empty name sorts before all others, so the default value, when there is one, is the
        // first line under its key.
        if (name.empty())
            out += '@';
        else
            AppendQuoted(out, name);
        out += '=';
        if (const auto* s = std::get_if<std::string>(&value)) {
            AppendQuoted(out, *s);
        } else {
            char buf[24];
            // Zero padding is required, since Reader::Value accepts exactly eight digits: 42
            // becomes dword:0000002a.
            std::snprintf(buf, sizeof buf, "dword:%08x", std::get<std::uint32_t>(value));
            out += buf;
        }
        out += '\n';
    }
    // The map's own order gives the sorted output, so nothing is sorted here. Each child's path is
    // its parent's path, a backslash and the child's name.
    for (const auto& [name, child] : node.children) {
        std::string childPath = path;
        childPath += '\\';
        childPath += name;
        AppendKey(out, childPath, *child);
    }
}

// Reads the lines of one file, failing with the file name and line number.
class Reader {
public:
    // Keeps only a view of the source name, so that text must outlive the reader. Parse starts the
    // count at 0 and calls next() before looking at each line, which makes the first line number
    // 1.
    Reader(std::string_view source, std::size_t line) : source_(source), line_(line) {}

    // It never returns, and the parsing code relies on that: the checks below go straight on to
    // index or use what they have just tested.
    [[noreturn]] void Fail(std::string_view why) const {
        Raise(REGDB_E_READREGDB, "The registry file " + std::string(source_) + " is damaged (line " +
                                     std::to_string(line_) + ": " + std::string(why) + ")");
    }

    // A quoted text at the start of `rest`; `rest` moves past it.
    std::string Quoted(std::string_view& rest) const {
        if (rest.empty() || rest[0] != '"') Fail("expected a quoted text");
        std::string text;
        std::size_t i = 1;
        for (;;) {
            if (i >= rest.size()) Fail("unterminated quoted text");
            const char c = rest[i++];
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("control character in text");
            if (c != '\\') {
                text += c;
                continue;
            }
            if (i >= rest.size()) Fail("unterminated quoted text");
            switch (const char e = rest[i++]) {
                case '\\': text += '\\'; break;
                case '"': text += '"'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 't': text += '\t'; break;
                case 'x': {
                    unsigned value = 0;
                    // Checked before from_chars gets its range, which would otherwise run past the
                    // end of the line.
                    if (i + 2 > rest.size()) Fail("bad \\x escape");
                    auto [p, ec] = std::from_chars(rest.data() + i, rest.data() + i + 2, value, 16);
                    // Comparing p catches a half-valid pair: in \x1g the conversion succeeds with
                    // 1 but stops at the g. \x1B passes and gives byte 27.
                    if (ec != std::errc() || p != rest.data() + i + 2) Fail("bad \\x escape");
                    text += static_cast<char>(value);
                    i += 2;
                    break;
                }
                default: Fail(std::string("unknown escape \\") + e);
            }
        }
        rest.remove_prefix(i);
        return text;
    }

    // Takes all that follows the '=', so even a trailing space after a value is refused.
    RegistryValue Value(std::string_view rest) const {
        if (!rest.empty() && rest[0] == '"') {
            std::string text = Quoted(rest);
            if (!rest.empty()) Fail("unexpected text after the value");
            return text;
        }
        constexpr std::string_view kDword = "dword:";
        // substr clamps to the length available, so a short or empty rest simply compares unequal.
        if (rest.substr(0, kDword.size()) != kDword) Fail("expected a quoted text or dword:");
        rest.remove_prefix(kDword.size());
        std::uint32_t number = 0;
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number, 16);
        // The length test refuses short forms such as 2a, and the test on p refuses 0000002g,
        // where conversion stops after seven digits. With exactly eight digits the number cannot
        // overflow 32 bits.
        if (rest.size() != 8 || ec != std::errc() || p != rest.data() + rest.size())
            Fail("a dword needs 8 hexadecimal digits");
        return number;
    }

    void next() { ++line_; }

private:
    std::string_view source_;
    std::size_t line_;
};

}  // namespace

// The root has no line of its own. It needs none, because FindOrCreate refuses the empty path and
// so the root never holds values.
std::string RegistryTree::Serialize() const {
    std::string out(kSignature);
    out += "\n; HKEY_CLASSES_ROOT. [key path]; @ = default value; \"name\"=\"text\" or dword:hex.\n";
    for (const auto& [name, child] : root_->children) AppendKey(out, name, *child);
    return out;
}

// Builds a separate tree and returns it only once every line has passed, so a damaged file never
// yields a partial registry.
RegistryTree RegistryTree::Parse(std::string_view text, std::string_view source) {
    RegistryTree tree;
    if (text.empty()) return tree;  // a file created empty holds no keys
    Reader reader(source, 0);
    // The key that value lines belong to. The pointer stays good while more keys are added,
    // because each node is a separate heap object owned by its parent's map.
    Node* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and a final newline does not produce an
        // extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        reader.next();
        // Accepts files with CR LF line ends. It must come before the signature and ']' tests,
        // which look at the exact end of the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (first) {
            if (line != kSignature) reader.Fail("not a registry file");
            first = false;
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The shortest key line is three characters, such as [a]; [] is refused here.
            if (line.size() < 3 || line.back() != ']') reader.Fail("bad key line");
            const std::string_view path = line.substr(1, line.size() - 2);
            // A bad path raises E_INVALIDARG, which suits a caller's argument but not a file. It
            // is turned into the damaged-file error with the line number, keeping the original
            // description.
            try {
                current = &tree.FindOrCreate(path);
            } catch (const Error& e) {
                reader.Fail(e.description());
            }
            continue;
        }
        if (line[0] != '@' && line[0] != '"') reader.Fail("unexpected text");
        if (!current) reader.Fail("a value before the first key");
        std::string name;
        std::string_view rest = line;
        if (rest[0] == '@')
            rest.remove_prefix(1);
        else
            name = reader.Quoted(rest);
        if (rest.empty() || rest[0] != '=') reader.Fail("expected '=' after the value name");
        rest.remove_prefix(1);
        RegistryValue value = reader.Value(rest);
        // emplace leaves an existing entry alone and reports it. Names compare without case, so
        // "Count" and "COUNT" under one key clash, as do @ and "".
        if (!current->values.emplace(std::move(name), std::move(value)).second)
            reader.Fail("the value is given twice");
    }
    return tree;
}

}  // namespace com
