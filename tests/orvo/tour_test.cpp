// Tour files: what a good one gives, and one message naming file, place and fault for a bad one.
#include <gtest/gtest.h>

#include <string>

#include "panorama/tour.h"

namespace orvo {
namespace {

TEST(ParseTour, ReadsPanoramasHotspotsLinksAndDefaults) {
    const Tour tour = ParseTour(R"({"panoramas": [
        {"name": "Hall", "picture": "pics/hall.png", "cylinderHeight": 200, "heading": -90,
         "hotspots": [
           {"index": 2, "rect": [10, 20.5, 30, 40], "icon": "door.cur", "title": "Out",
            "leadsTo": "Yard", "arriveHeading": 180},
           {"index": 5, "rect": [0, 0, 1, 1], "pointer": 2}]},
        {"name": "Yard", "picture": "/abs/yard.jpg"}]})",
                                "/tours/t.json");
    ASSERT_EQ(tour.panoramas.size(), 2u);
    const TourPanorama& hall = tour.panoramas[0];
    EXPECT_EQ(hall.name, "Hall");
    EXPECT_EQ(hall.picture, "/tours/pics/hall.png");
    EXPECT_EQ(hall.cylinderHeight, 200);
    EXPECT_EQ(hall.heading, -90);
    ASSERT_EQ(hall.hotspots.size(), 2u);
    const TourHotspot& out = hall.hotspots[0];
    EXPECT_EQ(out.index, 2);
    EXPECT_DOUBLE_EQ(out.top, 20.5);
    EXPECT_DOUBLE_EQ(out.height, 40);
    EXPECT_EQ(out.pointer, 99);  // an icon makes the pointer its icon
    EXPECT_EQ(out.icon, "/tours/door.cur");
    EXPECT_EQ(out.leadsTo, 1u);  // a panorama further down
    EXPECT_EQ(out.arriveHeading, 180);
    const TourHotspot& sign = hall.hotspots[1];
    EXPECT_EQ(sign.pointer, 2);
    EXPECT_FALSE(sign.leadsTo);
    EXPECT_FALSE(sign.arriveHeading);
    EXPECT_EQ(sign.title, "");

    const TourPanorama& yard = tour.panoramas[1];
    EXPECT_EQ(yard.picture, "/abs/yard.jpg");
    EXPECT_FALSE(yard.cylinderHeight);
    EXPECT_EQ(yard.heading, 0);
    EXPECT_TRUE(yard.hotspots.empty());
}

TEST(ParseTour, BadToursNameFilePlaceAndFault) {
    const std::string spot = R"({"panoramas": [{"name": "A", "picture": "a.png", "hotspots": [)";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"", "t.json: line 1, column 1: not valid JSON"},
        {"{\"panoramas\": [\n  {\"name\": \"A\",, }]}",
         "t.json: line 2, column 16: not valid JSON"},
        {"[]", "t.json: must be an object, not []"},
        {R"({"panorama": []})", "t.json: panorama: is not a member the tour knows"},
        {R"({"panoramas": []})", "t.json: panoramas: must be a list of at least one panorama"},
        {R"({"panoramas": [{"picture": "a.png"}]})", "panoramas[0]: lacks the member \"name\""},
        {R"({"panoramas": [{"name": "", "picture": "a.png"}]})",
         "panoramas[0].name: must not be empty"},
        {R"({"panoramas": [{"name": 7, "picture": "a.png"}]})",
         "panoramas[0].name: must be a string, not 7"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png"}, {"name": "A", "picture": "b.png"}]})",
         "panoramas[1].name: \"A\" names an earlier panorama too"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "cylinderHeight": 5}]})",
         "panoramas[0].cylinderHeight: must be a whole number from 10 to 12000, not 5"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "heading": 1.5}]})",
         "panoramas[0].heading: must be a whole number from -360 to 360, not 1.5"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "heading": 18446744073709551615}]})",
         "panoramas[0].heading: must be a whole number from -360 to 360"},
        {spot + R"({"index": 0, "rect": [0, 0, 1, 1]}]}]})",
         "panoramas[0].hotspots[0].index: must be a whole number from 1 to 32767, not 0"},
        {spot + R"({"index": 1, "rect": [0, 0, 1, 1]}, {"index": 1, "rect": [0, 0, 1, 1]}]}]})",
         "panoramas[0].hotspots[1].index: 1 is the index of an earlier hotspot here too"},
        {spot + R"({"index": 1, "rect": [0, 0, 1]}]}]})",
         "panoramas[0].hotspots[0].rect: must be [left, top, width, height] in picture pixels"},
        {spot + R"({"index": 1, "rect": [0, 0, 0, 1]}]}]})",
         "panoramas[0].hotspots[0].rect: width and height must be above 0"},
        {spot + R"({"index": 1, "rect": [-1, 0, 5, 1]}]}]})",
         "panoramas[0].hotspots[0].rect: left and top must not be negative"},
        {spot + R"({"index": 1, "rect": [0, "x", 5, 1]}]}]})",
         "panoramas[0].hotspots[0].rect[1]: must be a number, not \"x\""},
        {spot + R"({"index": 1, "rect": [0, 0, 5, 1], "pointer": 3}]}]})",
         "panoramas[0].hotspots[0].pointer: must be a pointer code"},
        {spot + R"({"index": 1, "rect": [0, 0, 5, 1], "pointer": 99}]}]})",
         "panoramas[0].hotspots[0].pointer: 99 shows the icon, but there is no \"icon\""},
        {spot + R"({"index": 1, "rect": [0, 0, 5, 1], "leadsTo": "B"}]}]})",
         "panoramas[0].hotspots[0].leadsTo: no panorama is named \"B\""},
        {spot + R"({"index": 1, "rect": [0, 0, 5, 1], "leadTo": "A"}]}]})",
         "panoramas[0].hotspots[0].leadTo: is not a member the tour knows"},
    };
    for (const Case& c : cases) {
        try {
            ParseTour(c.text, "t.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TourError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "got: " << e.what() << "\nwanted: " << c.message;
            EXPECT_EQ(std::string(e.what()).rfind("t.json: ", 0), 0u) << e.what();
        }
    }
}

TEST(LoadTour, MissingFileAndFolderAreNamed) {
    try {
        LoadTour("/nonexistent/t.json");
        ADD_FAILURE();
    } catch (const TourError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/t.json: cannot open the tour file");
    }
    try {
        LoadTour("/");
        ADD_FAILURE();
    } catch (const TourError& e) {
        EXPECT_STREQ(e.what(), "/: is a folder, not a tour file");
    }
    EXPECT_TRUE(IsTourFile("a/b.JSON"));
    EXPECT_FALSE(IsTourFile("a/b.png"));
}

}  // namespace
}  // namespace orvo
