#pragma once
// The words of a script: one command a line, words separated by spaces or tabs, double
// quotes around a word with spaces (a doubled quote inside stands for one quote), and `#`
// outside quotes starts a comment that runs to the end of the line.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct Word {
    std::string text;
    bool quoted = false;  // written in quotes: always a string, never a name or a number
};

// One non-empty line: its number (from 1) and its words.
struct Line {
    int number = 0;
    std::vector<Word> words;
};

// A bad line: what is wrong and where.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const noexcept { return line_; }

private:
    int line_;
};

// The words of one line; throws ScriptError with `number` for an unterminated quote or a
// quote inside a word.
std::vector<Word> SplitWords(std::string_view line, int number);

// The lines of a whole text that hold words; blank and comment-only lines are dropped.
// Accepts "\n" and "\r\n" line ends.
std::vector<Line> SplitLines(std::string_view text);

}  // namespace orvo
