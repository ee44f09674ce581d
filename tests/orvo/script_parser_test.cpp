// Splitting script lines into words, and turning lines into typed commands.
#include <gtest/gtest.h>

#include "script/parser.h"
#include "script/words.h"

namespace orvo {
namespace {

// Flattens words for comparison, marking quoted ones with "q:", so that one list checks both the
// text and the quoted flag. An empty quoted word shows as "q:", which keeps it apart from no word
// at all.
std::vector<std::string> Texts(const std::vector<Word>& words) {
    std::vector<std::string> out;
    for (const Word& w : words) out.push_back((w.quoted ? "q:" : "") + w.text);
    return out;
}

TEST(SplitWords, SpacesQuotesAndComments) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"echo hello  world", {"echo", "hello", "world"}},
        {"\tcall v.SetAngle\t90 ", {"call", "v.SetAngle", "90"}},
        {R"(call v.LoadTexture "my file.png")", {"call", "v.LoadTexture", "q:my file.png"}},
        {R"(echo "say ""hi""" x)", {"echo", "q:say \"hi\"", "x"}},
        {R"(echo "")", {"echo", "q:"}},
        {"echo a # the rest is a comment", {"echo", "a"}},
        {"echo a#b", {"echo", "a"}},
        {R"(echo "a # not a comment")", {"echo", "q:a # not a comment"}},
        {R"(echo "x"# comment)", {"echo", "q:x"}},
        {"   # only a comment", {}},
        {"", {}},
        {"echo crlf\r", {"echo", "crlf"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(SplitWords(c.line, 1)), c.words) << c.line;
}

TEST(SplitWords, BadQuotesFailWithTheLineNumber) {
    // In turn: a quote never closed, a quote opening inside a word, text straight after a closing
    // quote, and a doubled quote that counts as an escaped one and so leaves the string open.
    for (const char* line : {R"(echo "open)", R"(echo a"b)", R"(echo "a"b)", R"(echo "a"")"}) {
        try {
            SplitWords(line, 7);
            // Reached only when SplitWords accepts the line; a ScriptError skips it.
            ADD_FAILURE() << line;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), 7) << line;
        }
    }
}

TEST(SplitLines, NumbersLinesFromOneAndSkipsEmptyOnes) {
    const auto lines = SplitLines("echo a\n\n# note\r\necho b\r\n  \necho c");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[1].number, 4);
    EXPECT_EQ(lines[2].number, 6);
    EXPECT_EQ(lines[2].words[1].text, "c");
}

TEST(ParseScript, ReportsTheFirstBadLine) {
    try {
        ParseScript("echo ok\npump 2\nfrobnicate\nalso bad");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(std::string(e.what()).find("unknown command 'frobnicate'"), std::string::npos);
    }
}

TEST(ParseCommand, RejectsBadLines) {
    // Each message is a fragment that the error text must contain, so the wording around it can
    // change without breaking the test.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"form 640", "usage: form W H [X Y]"},
        {"form 640 480 10", "give both X and Y"},
        {"form 0 480", "W must be from 1"},
        {"form 640 4x0", "H must be a whole number"},
        {"new v", "usage: new NAME PROGID"},
        {"new 1v Some.Class", "not a valid object name"},
        {R"(new "v" Some.Class)", "not a valid object name"},
        {"timer t -1", "INTERVAL must be from 0 to 65535"},
        {"timer t 65536", "INTERVAL must be from 0 to 65535"},
        {"call v", "expected NAME.MEMBER"},
        {"call v.", "expected NAME.MEMBER"},
        {"call v.A.B", "expected NAME.MEMBER"},
        {"call v.SetAngle 1x", "neither a value nor an object name"},
        {"get v.A extra", "usage: get NAME.MEMBER"},
        {"put v.EndNow", "usage: put NAME.MEMBER VALUE"},
        {"invoke v 0xZZ", "is not a dispatch id"},
        {"invoke v", "usage: invoke NAME DISPID"},
        {"pump -1", "N must be from 0"},
        {"pump 1 2", "usage: pump [N]"},
        {"wait", "usage: wait MS"},
        {"wait 1.5", "MS must be a whole number"},
        {"frames x", "N must be a whole number"},
        {"trace pixels", "can trace only 'frames' or 'debug'"},
        {"formats X8R8G8B8 Y8", "'Y8' is not a texture format"},
        {"press v 1 10 20 8", "SHIFT must be from 0 to 7"},
        {"press v 1 10 20 1 2", "usage: press NAME BUTTON [X Y] [SHIFT]"},
        {"press v 1 x 20", "X must be a whole number"},
        {"press v 3", "BUTTON must be 1 (left), 2 (right) or 4 (middle)"},
        {"press v 8", "BUTTON must be from 1 to 4"},
        {"key v", "usage: key NAME CODE"},
        {"fail CreateDevice", "'CreateDevice' is not an operation that can be made to fail"},
        {"fail Direct3D7.CreateDevic", "(did you mean Direct3D7.CreateDevice?)"},
        {"fail direct3d7.createdevice", "(did you mean Direct3D7.CreateDevice?)"},
        {"release", "usage: release NAME"},
        {R"("echo" hi)", "unknown command 'echo'"},
    };
    for (const Case& c : cases) {
        // The line goes through SplitLines first, so ParseCommand gets the words and quoted flags
        // a real script would give it. The size check guards the lines[0] below.
        const auto lines = SplitLines(c.line);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        try {
            ParseCommand(lines[0]);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.line << " -> " << e.what();
        }
    }
}

// Parses a script of one command. A line without words makes at(0) throw, which fails the test
// instead of reading past the end.
Command One(const char* line) { return ParseCommand(SplitLines(line).at(0)); }

// The count of numbers after the button decides their meaning: one is the shift state, two are the
// point, three are the point and then the shift. So "1 5" is button 1 with shift 5 and no point,
// while "4 -3 7 2" presses at (-3, 7) with shift 2.
TEST(ParseCommand, PressesAtAPointWithShiftStates) {
    const auto centre = std::get<cmd::Press>(One("press v 2").what);
    EXPECT_FALSE(centre.x.has_value());
    EXPECT_EQ(centre.shift, 0);
    const auto shifted = std::get<cmd::Press>(One("press v 1 5").what);
    EXPECT_FALSE(shifted.x.has_value());
    EXPECT_EQ(shifted.shift, 5);
    const auto at = std::get<cmd::Press>(One("press v 4 -3 7 2").what);
    EXPECT_EQ(*at.x, -3);
    EXPECT_EQ(*at.y, 7);
    EXPECT_EQ(at.shift, 2);
    // "formats default" leaves the list unset, while a bare "formats" sets an empty one. Code that
    // reads names must keep the two apart.
    EXPECT_FALSE(std::get<cmd::Formats>(One("formats default").what).names.has_value());
    EXPECT_EQ(std::get<cmd::Formats>(One("formats").what).names->size(), 0u);
    EXPECT_EQ(*std::get<cmd::Formats>(One("formats R5G6B5 X8R8G8B8").what).names,
              (std::vector<std::string>{"R5G6B5", "X8R8G8B8"}));
    EXPECT_TRUE(std::holds_alternative<cmd::TraceDebug>(One("trace debug").what));
}

TEST(ParseCommand, TypesTheWords) {
    const auto form = std::get<cmd::Form>(One("form 320 240").what);
    EXPECT_EQ(form.width, 320);
    EXPECT_EQ(form.height, 240);
    EXPECT_EQ(form.x, 0);
    const auto at = std::get<cmd::Form>(One("form 320 240 -1000 50").what);
    EXPECT_EQ(at.x, -1000);
    EXPECT_EQ(at.y, 50);

    EXPECT_EQ(std::get<cmd::Pump>(One("pump").what).passes, 1);
    // Without a number pump means one pass; an explicit 0 is kept as 0 and not replaced by that
    // default.
    EXPECT_EQ(std::get<cmd::Pump>(One("pump 0").what).passes, 0);
    EXPECT_EQ(std::get<cmd::Invoke>(One("invoke v 0x60030016 5").what).dispid, 0x60030016);
    // Hex ids are taken as 32-bit patterns, so negative ids can be written that way: 0xFFFFFFFC is
    // 4 short of 2^32 and reads as -4.
    EXPECT_EQ(std::get<cmd::Invoke>(One("invoke v 0xFFFFFFFC").what).dispid, -4);
    EXPECT_EQ(std::get<cmd::Invoke>(One("invoke v -4").what).dispid, -4);
    // The text is rebuilt from the words with one space between them. The runs of spaces around a
    // and the quoted word collapse, while the two spaces inside the quotes stay.
    EXPECT_EQ(std::get<cmd::Echo>(One(R"(echo  a   "b  c" d)").what).text, "a b  c d");
    EXPECT_EQ(std::get<cmd::Echo>(One("echo").what).text, "");

    const auto call = std::get<cmd::Call>(One(R"(call v.Pass imgs "s" 5)").what);
    EXPECT_EQ(call.target.name, "v");
    EXPECT_EQ(call.target.member, "Pass");
    ASSERT_EQ(call.args.size(), 3u);
    // An unquoted word that is no value is kept as an object's name with no literal, whereas the
    // quoted "s" becomes a string literal.
    EXPECT_EQ(call.args[0].name, "imgs");
    EXPECT_FALSE(call.args[0].literal);
    EXPECT_EQ(call.args[1].literal->AsString(), "s");
}

TEST(ParseArg, GivesLiteralsTheirTypes) {
    // Whole numbers take the narrowest type that holds them, so the cases sit on both sides of
    // each limit: 32767 is VT_I2 and 32768 is VT_I4, 2147483647 is still VT_I4 and 2147483648
    // becomes a double. A fraction or an exponent gives a double whatever the size.
    struct Case {
        const char* word;
        std::uint16_t vt;
    } cases[] = {
        {"0", com::VT_I2},           {"-32768", com::VT_I2},
        {"32767", com::VT_I2},       {"32768", com::VT_I4},
        {"-2147483648", com::VT_I4}, {"2147483647", com::VT_I4},
        {"2147483648", com::VT_R8},  {"99999999999999999999", com::VT_R8},
        {"1.5", com::VT_R8},         {"-0.25", com::VT_R8},
        {"1e3", com::VT_R8},         {"0x7FFFFFFF", com::VT_I4},
        {"True", com::VT_BOOL},      {"false", com::VT_BOOL},
        {"Empty", com::VT_EMPTY},    {"Nothing", com::VT_DISPATCH},
    };
    for (const Case& c : cases) {
        const Arg a = ParseArg(Word{c.word, false}, 1);
        ASSERT_TRUE(a.literal) << c.word;
        EXPECT_EQ(a.literal->vt(), c.vt) << c.word;
    }
    // Eight hex digits fill all 32 bits, so the top bit becomes the sign and the value is -1, not
    // 4294967295.
    EXPECT_EQ(ParseArg(Word{"0xFFFFFFFF", false}, 1).literal->AsI4(), -1);
    // Automation's true is -1, all bits set, and not 1.
    EXPECT_EQ(ParseArg(Word{"True", false}, 1).literal->AsBool(), -1);
    EXPECT_EQ(ParseArg(Word{"2147483648", false}, 1).literal->AsR8(), 2147483648.0);
    EXPECT_EQ(ParseArg(Word{"12", true}, 1).literal->AsString(), "12");  // quoted: a string
    EXPECT_EQ(ParseArg(Word{"picMain_2", false}, 1).name, "picMain_2");
}

}  // namespace
}  // namespace orvo
