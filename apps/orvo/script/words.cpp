/*
 * Turns script text into numbered lines of words. SplitLines cuts at newlines and passes each
 * piece to SplitWords, which drops comments and unquotes; a malformed line throws and so abandons
 * the whole text.
 */
#include "script/words.h"

namespace orvo {

namespace {
// Counting '\r' as a space is what makes "\r\n" line ends work.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::vector<Word> SplitWords(std::string_view line, int number) {
    std::vector<Word> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            // Inside quotes, spaces and '#' are plain text. The input "a ""b""" yields a "b", and
            // "" yields an empty word that is still pushed.
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        w.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                w.text += line[i++];
            }
            if (!closed) throw ScriptError(number, "unterminated quote");
            if (i < n && !IsSpace(line[i]) && line[i] != '#')
                throw ScriptError(number, "a space must follow a closing quote");
        } else {
            while (i < n && !IsSpace(line[i]) && line[i] != '#') {
                if (line[i] == '"')
                    throw ScriptError(number, "a quote inside a word (quote the whole word)");
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return words;
}

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    std::size_t start = 0;
    // The bound includes text.size(), so text ending in a newline gets one last empty line, which
    // is dropped. Blank lines still advance the number.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        std::vector<Word> words = SplitWords(text.substr(start, end - start), number);
        if (!words.empty()) lines.push_back(Line{number, std::move(words)});
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace orvo
