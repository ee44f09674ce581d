// The image list file of the `images` command.
#include <gtest/gtest.h>

#include "script/image_list.h"
#include "script/words.h"

namespace orvo {
namespace {

// The indexes run 0, 3, 2, so a result sorted by index would fail. The first entry stops after
// HEIGHT, which leaves VISIBLE true, POINTER 0 and the icon empty.
TEST(ParseImageList, ReadsFieldsWithDefaultsInFileOrder) {
    const auto entries = ParseImageList(
        "# index left top width height visible pointer icon\n"
        "0 0 0 15 15\n"
        "\n"
        "3 1500.5 -30 300 450 False 99 \"icons/hand one.cur\"\n"
        "2 10 20 30 40 true 2\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_TRUE(entries[0].visible);
    EXPECT_EQ(entries[0].pointer, 0);
    EXPECT_EQ(entries[0].iconFile, "");

    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[1].index, 3);
    EXPECT_FLOAT_EQ(entries[1].left, 1500.5f);
    EXPECT_FLOAT_EQ(entries[1].top, -30.0f);
    EXPECT_FALSE(entries[1].visible);
    EXPECT_EQ(entries[1].pointer, 99);
    EXPECT_EQ(entries[1].iconFile, "icons/hand one.cur");

    EXPECT_EQ(entries[2].index, 2);
    EXPECT_TRUE(entries[2].visible);
    EXPECT_EQ(entries[2].pointer, 2);
}

TEST(ParseImageList, BadLinesFailWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"0 0 0 15\n", 1, "expected INDEX LEFT TOP WIDTH HEIGHT"},
        {"0 0 0 15 15\n1 0 0 1 1 True 0 a.ico extra\n", 2, "expected INDEX"},
        {"-1 0 0 15 15\n", 1, "INDEX must be a whole number from 0"},
        {"0 0 0 15 15\n\n0 1 1 1 1\n", 3, "already in the list"},
        {"1 x 0 15 15\n", 1, "LEFT must be a number of twips"},
        {"1 0 0 15 nan\n", 1, "HEIGHT must be a number of twips"},
        {"1 0 0 15 15 Yes\n", 1, "VISIBLE must be True or False"},
        {"1 0 0 15 15 True 100\n", 1, "POINTER must be a whole number from 0 to 99"},
    };
    for (const Case& c : cases) {
        try {
            ParseImageList(c.text);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}

}  // namespace
}  // namespace orvo
