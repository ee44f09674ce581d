// JSON as tours are read: bounded nesting, members given once, short messages.
#include "panorama/strict_json.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A place is a line and column for nesting and syntax errors, but a member path for repeats, with
// list items counted from 0 and the top level left empty.
TEST(StrictJsonTest, RefusesDeepNestingAndRepeatedMembersNamingWhere) {
    struct Bad {
        std::string text;
        std::string place, what;
    };
    // In the second case the inner braces start at column 20 and the outer one is level 1, so the
    // 64th inner brace, at column 83, opens level 65. The brackets in the string do not count. The
    // limit is reported even though "{{" is already bad syntax at column 21.
    const Bad cases[] = {
        {std::string(100000, '[') + std::string(100000, ']'), "line 1, column 65",
         "nested more than 64"},
        {"{\"a\": \"[[[[\", \"b\": " + std::string(65, '{'), "line 1, column 83",
         "nested more than 64"},
        {"{\"a\": 1, \"a\": 2}", "", "gives the member \"a\" twice"},
        {"{\"s\": [{}, {\"x\": {\"k\": 1, \"k\": 1}}]}", "s[1].x", "\"k\" twice"},
        {"{\"a\": 1,\n \"b\": }", "line 2, column 7", "not valid JSON"},
        {"{\"a\": \"" + std::string(100000, 'x'), "line 1, column 100008", "x..."},
        {"{\"a\": 9e999}", "", "not valid JSON: number overflow parsing '9e999'"},
    };
    for (const Bad& b : cases) {
        try {
            ParseStrictJson(b.text);
            ADD_FAILURE() << "accepted " << b.text.substr(0, 60);
        } catch (const JsonTextError& e) {
            EXPECT_EQ(e.place(), b.place) << b.text.substr(0, 60);
            EXPECT_NE(std::string(e.what()).find(b.what), std::string::npos) << e.what();
            EXPECT_LE(std::string(e.what()).size(), 140u);  // one short line
        }
    }
    // Same keys in sibling objects, brackets inside strings and 64 levels are fine.
    EXPECT_NO_THROW(ParseStrictJson("[{\"a\": 1}, {\"a\": \"]]]}}}\"}]"));
    EXPECT_NO_THROW(ParseStrictJson(std::string(64, '[') + std::string(64, ']')));
}

TEST(StrictJsonTest, ShowsScalarsShortAndLargeValuesByKind) {
    using nlohmann::json;
    EXPECT_EQ(ShowJson(json::parse("9e1")), "90.0");
    EXPECT_EQ(ShowJson(json::parse("[1, 2]")), "a list");
    EXPECT_EQ(ShowJson(json::parse("{\"a\": [1]}")), "an object");
    // A long string keeps 37 characters, then the dots, inside its quotes: 42 in all.
    EXPECT_EQ(ShowJson(json(std::string(50, 'x'))), "\"" + std::string(37, 'x') + "...\"");
    // A cut through a character leaves no broken text.
    const std::string shown = ShowJson(json(std::string(36, 'x') + "\xC3\xA9\xC3\xA9 and more"));
    // After 36 x's, a cut at 37 bytes would fall between the two bytes of the first accented
    // letter.
    EXPECT_EQ(shown.substr(shown.size() - 4), "...\"");
}

TEST(StrictJsonTest, TellsControlCharacters) {
    EXPECT_TRUE(HasControlCharacter("a\nb"));
    EXPECT_TRUE(HasControlCharacter("a\x7F"));
    EXPECT_TRUE(HasControlCharacter("a\xC2\x85"));  // U+0085, next line
    // The dash is encoded with bytes 0x80 and 0x94, which as code points would be controls, so the
    // check must go by characters, not bytes.
    EXPECT_FALSE(HasControlCharacter("Caf\xC3\xA9 \xE2\x80\x94 Hall"));
}

}  // namespace
}  // namespace orvo
