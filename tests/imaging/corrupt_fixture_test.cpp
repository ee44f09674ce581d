/*
 * Puts each damaged fixture through two routes, Decode on its bytes and LoadImage on its path, and
 * expects both to refuse it. Only Decode's message is compared with the table.
 */
#include <gtest/gtest.h>

#include "test_pictures.h"

namespace imaging::test {
namespace {

// Small damaged files kept in fixtures/; each must fail with a message that names the damage.
TEST(CorruptFixtures, EachFailsWithItsReason) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"truncated.png", "truncated PNG data"},
        {"bad_ihdr_crc.png", "corrupt PNG data: IHDR: CRC error"},
        {"truncated.jpg", "truncated JPEG data"},
        {"garbage_scan.jpg", "corrupt JPEG data"},
        {"offset_past_end.bmp", "pixel data offset 65536 is past the end of the file (70 bytes)"},
        {"huge_width.bmp", "picture too large: 2147483647 x 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Decoded d = Decode(ReadFixture(c.file));
        EXPECT_FALSE(d.ok);
        // The table holds a part of the message, so the text may say more around it.
        EXPECT_NE(d.error.find(c.message), std::string::npos) << d.error;

        Image out;
        std::string error;
        EXPECT_FALSE(LoadImage(std::string(ORVO_IMAGING_FIXTURES) + "/" + c.file, out, error));
        // A refused load must not leave pixels in an image that began empty.
        EXPECT_TRUE(out.argb.empty());
    }
}

}  // namespace
}  // namespace imaging::test
