#pragma once
// The commands of `orvo script`, checked and typed: ParseScript turns every line of a script
// into one Command before anything runs, so a bad line stops the script before its first
// command.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/core/variant.h"
#include "faults/fault.h"
#include "script/words.h"

namespace orvo {

// An argument of call, invoke or put: a literal value, or the name of an object, which is
// passed by reference.
struct Arg {
    std::optional<com::Variant> literal;
    std::string name;  // when literal is empty
};

// NAME.MEMBER
struct Target {
    std::string name;
    std::string member;
};

namespace cmd {
struct Form {
    std::int32_t width, height, x, y;
};
struct New {
    std::string name, progId;
};
struct Picture {
    std::string name, file;
};
struct Box {
    std::string name;
    std::int32_t width, height;
};
struct StdPicture {
    std::string name, file;
};
struct Images {
    std::string name, file;
};
struct Timer {
    std::string name;
    std::int32_t interval;
};
struct Actions {
    std::string name;
};
struct Call {
    Target target;
    std::vector<Arg> args;
};
struct Get {
    Target target;
};
struct Put {
    Target target;
    Arg value;
};
struct Invoke {
    std::string name;
    std::int32_t dispid;
    std::vector<Arg> args;
};
struct Pump {
    std::int64_t passes;
};
struct Wait {
    std::int64_t milliseconds;
};
struct Frames {
    std::int64_t count;
};
struct TraceFrames {};
struct TraceDebug {};
// The texture formats every device lists from now on, by name, in order; none: the default.
struct Formats {
    std::optional<std::vector<std::string>> names;
};
struct Echo {
    std::string text;
};
struct Mouse {
    std::int32_t dx, dy;
};
// A press at client pixel (x, y) of the render window, or at its centre without one.
struct Press {
    std::string name;
    std::int32_t button;
    std::optional<std::int32_t> x, y;
    std::int32_t shift = 0;  // 1 shift, 2 control, 4 alt
};
struct Key {
    std::string name;
    std::int32_t code;
};
struct Fail {
    faults::Fault fault;
};
struct Save {
    std::string name, file;
};
struct Release {
    std::string name;
};
}  // namespace cmd

using CommandKind =
    std::variant<cmd::Form, cmd::New, cmd::Picture, cmd::Box, cmd::StdPicture, cmd::Images,
                 cmd::Timer, cmd::Actions, cmd::Call, cmd::Get, cmd::Put, cmd::Invoke, cmd::Pump,
                 cmd::Wait, cmd::Frames, cmd::TraceFrames, cmd::TraceDebug, cmd::Formats, cmd::Echo,
                 cmd::Mouse, cmd::Press, cmd::Key, cmd::Fail, cmd::Save, cmd::Release>;

struct Command {
    int line = 0;
    CommandKind what;
};

// One line's command; throws ScriptError with the line's number.
Command ParseCommand(const Line& line);
// Every command of a script text; throws ScriptError at the first bad line.
std::vector<Command> ParseScript(std::string_view text);

// An argument word: a quoted string, True, False, Empty, Nothing, a number (decimal
// integers become 16-bit when they fit, else 32-bit, else double; a point or an exponent
// makes a double; 0x... is a 32-bit pattern), or else an object name.
Arg ParseArg(const Word& word, int line);

// The texture format names `formats` takes, as the device names them.
const std::vector<std::string>& TextureFormatNames();

// Names of objects: a letter or underscore, then letters, digits and underscores.
bool IsName(std::string_view text);

}  // namespace orvo
