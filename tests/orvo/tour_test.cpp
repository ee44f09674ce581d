// Tour files: what a good one gives, and one message naming file, place and fault for a bad one.
#include <gtest/gtest.h>

#include <string>

#include "panorama/tour.h"

namespace orvo {
namespace {

// ParseTour works on the text alone. The path passed beside it serves to resolve relative pictures
// and icons and to name the file in messages, so none of the pictures named here has to exist.
// Hall sets nearly every member and Yard just a name and a picture, which puts set values and
// defaults side by side.
TEST(ParseTour, ReadsPanoramasHotspotsLinksAndDefaults) {
    const Tour tour = ParseTour(R"({"panoramas": [
        {"name": "Hall", "picture": "pics/hall.png", "cylinderHeight": 200, "heading": -90,
         "hotspots": [
           {"index": 2, "rect": [10, 20.5, 30, 40], "icon": "door.cur", "title": "Out",
            "leadsTo": "Yard", "arriveHeading": 180},
           {"index": 5, "rect": [0, 0, 1, 1], "pointer": 2}]},
        {"name": "Yard", "picture": "/abs/yard.jpg"}]})",
                                "/tours/t.json");
    // A wrong count has to stop the test here, because the references below would otherwise index
    // past the end of the list.
    ASSERT_EQ(tour.panoramas.size(), 2u);
    const TourPanorama& hall = tour.panoramas[0];
    EXPECT_EQ(hall.name, "Hall");
    // A relative path is taken from the tour file's folder: /tours/t.json and pics/hall.png give
    // /tours/pics/hall.png. Yard's path starts with a slash and is kept as written.
    EXPECT_EQ(hall.picture, "/tours/pics/hall.png");
    EXPECT_EQ(hall.cylinderHeight, 200);
    EXPECT_EQ(hall.heading, -90);
    ASSERT_EQ(hall.hotspots.size(), 2u);
    const TourHotspot& out = hall.hotspots[0];
    EXPECT_EQ(out.index, 2);
    // A rect is [left, top, width, height], so 20.5 is its second number and 40 its fourth. The
    // half pixel has to survive, so these are not whole numbers.
    EXPECT_DOUBLE_EQ(out.top, 20.5);
    EXPECT_DOUBLE_EQ(out.height, 40);
    EXPECT_EQ(out.pointer, 99);  // an icon makes the pointer its icon
    EXPECT_EQ(out.icon, "/tours/door.cur");
    // The name becomes a position in tour.panoramas, here 1 for Yard. Yard comes after Hall in the
    // text, so a name can be resolved, or refused as unknown, only once the whole list has been
    // read.
    EXPECT_EQ(out.leadsTo, 1u);  // a panorama further down
    EXPECT_EQ(out.arriveHeading, 180);
    const TourHotspot& sign = hall.hotspots[1];
    EXPECT_EQ(sign.pointer, 2);
    // No value has to stay distinct from 0, since 0 is the position of a real panorama and also a
    // real heading. Both members are therefore empty here rather than zero.
    EXPECT_FALSE(sign.leadsTo);
    EXPECT_FALSE(sign.arriveHeading);
    EXPECT_EQ(sign.title, "");

    const TourPanorama& yard = tour.panoramas[1];
    EXPECT_EQ(yard.picture, "/abs/yard.jpg");
    // An absent height stays empty instead of turning into a number, which keeps it apart from a
    // height the file asked for.
    EXPECT_FALSE(yard.cylinderHeight);
    EXPECT_FALSE(yard.heading);  // the picture's XMP, else 0
    EXPECT_TRUE(yard.hotspots.empty());
}

// Each row is a tour that ParseTour must refuse by throwing TourError. A new rule in the parser
// needs a row here with the place it reports, written as a path such as
// panoramas[0].hotspots[1].index with positions counted from 0.
TEST(ParseTour, BadToursNameFilePlaceAndFault) {
    // The text stops just inside the hotspot list, so a row that adds to it supplies the hotspots
    // and then closes the list, the panorama, the panorama list and the tour with ]}]}.
    const std::string spot = R"({"panoramas": [{"name": "A", "picture": "a.png", "hotspots": [)";
    struct Case {
        // The text is a string because some rows are joined from pieces at run time. The message
        // can stay a plain pointer, as each one is a literal that lives as long as the program.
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
        // Nesting is bounded before anything recurses on it; the place is where it went deep.
        {R"({"panoramas": )" + std::string(70000, '[') + std::string(70000, ']') + "}",
         "t.json: line 1, column 78: nested more than 64 deep"},
        {R"({"panoramas": [{"name": "A", "name": "B", "picture": "a.png"}]})",
         "t.json: panoramas[0]: gives the member \"name\" twice"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "heading": 9.55e1}]})",
         "panoramas[0].heading: must be a whole number from -360 to 360, not 95.5"},
        {spot + R"({"index": 1, "rect": [0, 0, 5, 1], "title": "Door\u0007"}]}]})",
         "panoramas[0].hotspots[0].title: must not hold control characters"},
        {R"({"panoramas": [{"name": "A\nB", "picture": "a.png"}]})",
         "panoramas[0].name: must not hold control characters"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "cylinderHeight": [[[[1]]]]}]})",
         "panoramas[0].cylinderHeight: must be a whole number from 10 to 12000, not a list"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "projection": "fisheye"}]})",
         "panoramas[0].projection: must be \"cylindrical\" or \"equirectangular\", not "
         "\"fisheye\""},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "hfov": 0}]})",
         "panoramas[0].hfov: must be a number from 0.001 to 360, not 0"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "horizon": 5, "vOffset": 2}]})",
         "panoramas[0].vOffset: give the horizon's row or the vertical offset, not both"},
        {R"({"panoramas": [{"name": "A", "picture": "a.png", "padColour": "red"}]})",
         "panoramas[0].padColour: must be a colour \"#RRGGBB\", not \"red\""},
        // Scene configs.
        {R"({"scenes": {"hall": {"type": "cubemap", "panorama": "h.jpg"}}})",
         "t.json: scenes.hall.type: scene \"hall\" is of type \"cubemap\"; only equirectangular"},
        {R"({"type": "multires", "panorama": "h.jpg"})",
         "t.json: type: scene \"scene\" is of type"},
        {R"({"scenes": {"hall": {"title": "Hall"}}})",
         "t.json: scenes.hall: lacks the member \"panorama\""},
        {R"({"default": {"firstScene": "yard"}, "scenes": {"hall": {"panorama": "h.jpg"}}})",
         "t.json: default.firstScene: no scene is named \"yard\""},
        {R"({"scenes": {"hall": {"panorama": "h.jpg", "hotSpots": [
             {"type": "scene", "sceneId": "attic", "yaw": 0, "pitch": 0}]}}})",
         "t.json: scenes.hall.hotSpots[0].sceneId: no scene is named \"attic\""},
        {R"({"scenes": {"hall": {"panorama": "h.jpg", "hotSpots": [
             {"type": "link", "yaw": 0, "pitch": 0}]}}})",
         "scenes.hall.hotSpots[0].type: must be \"scene\" or \"info\", not \"link\""},
        {R"({"scenes": {"hall": {"panorama": "h.jpg", "hotSpots": [
             {"type": "info", "yaw": 0, "pitch": 91}]}}})",
         "scenes.hall.hotSpots[0].pitch: must be a number from -90 to 90, not 91"},
        {R"({"scenes": {"hall": {"panorama": "h.jpg", "title": "\u001b[31m"}}})",
         "scenes.hall.title: must not hold control characters"},
        {R"({"scenes": {"hall": {"panorama": "h.jpg", "haov": 400}}})",
         "scenes.hall.haov: must be a number from 0.001 to 360, not 400"},
    };
    // All rows run even when one fails, because the checks inside the loop do not end the test.
    for (const Case& c : cases) {
        try {
            ParseTour(c.text, "t.json");
            // Reached only when ParseTour returned normally. The text is printed because the row
            // has no name of its own.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TourError& e) {
            // The message is searched for anywhere in the text, so most rows can leave out the
            // file name and long messages can be given by their start.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "got: " << e.what() << "\nwanted: " << c.message;
            // Searching backwards from position 0 can match nowhere but at the start, so this
            // checks that every message opens with the file's name, including for rows whose
            // expected text leaves it out.
            EXPECT_EQ(std::string(e.what()).rfind("t.json: ", 0), 0u) << e.what();
        }
    }
}

// A whole number may be written with a fraction or an exponent as long as its value is whole: 9e1
// is 90 and 2.0e2 is 200. The refusal table holds the opposite case, 9.55e1, which is 95.5.
TEST(ParseTour, ReadsGeometryMembersAndNumbersAsJsonWritesThem) {
    const Tour tour = ParseTour(R"({"panoramas": [
        {"name": "Strip", "picture": "s.png", "projection": "equirectangular", "hfov": 120,
         "vfov": 40, "vOffset": -5, "padColour": "#10A0fF", "heading": 9e1, "cylinderHeight": 2.0e2},
        {"name": "Crop", "picture": "c.png", "horizon": 412.5}]})",
                                "/t/t.json");
    const TourGeometry& strip = tour.panoramas[0].geometry;
    EXPECT_EQ(strip.projection, Projection::Equirectangular);
    EXPECT_EQ(strip.hfov, 120);
    EXPECT_EQ(strip.vfov, 40);
    EXPECT_EQ(strip.vOffset, -5);
    // The digits are read as RRGGBB with red in the highest byte, and upper and lower case may be
    // mixed.
    EXPECT_EQ(strip.padColour, 0x10A0FFu);
    EXPECT_EQ(tour.panoramas[0].heading, 90);
    EXPECT_EQ(tour.panoramas[0].cylinderHeight, 200);
    const TourGeometry& crop = tour.panoramas[1].geometry;
    // One geometry member is enough for Given() to be true. The members that were not written,
    // such as the projection, stay empty and are not filled in with a default.
    EXPECT_TRUE(crop.Given());
    EXPECT_FALSE(crop.projection);
    EXPECT_EQ(crop.horizon, 412.5);
    // Each member in the text was put to use, so the list of ignored ones has to be empty.
    EXPECT_TRUE(tour.ignored.empty());
}

// Scene configs measure yaw from the picture's centre, while a tour's heading counts from its left
// edge, so the parser adds half the picture's horizontal extent to each yaw. The two scenes have
// different extents, 180 and 360 degrees, so that mixing them up would show in the numbers.
TEST(ParseTour, SceneConfigsBecomeToursStartingAtTheFirstScene) {
    const Tour tour = ParseTour(R"({
        "default": {"firstScene": "yard", "author": "someone", "haov": 180},
        "scenes": {
          "hall": {"title": "The Hall", "panorama": "pics/hall.jpg", "haov": 360, "yaw": -30,
                   "hfov": 110,
                   "hotSpots": [
                     {"type": "scene", "sceneId": "yard", "yaw": 90, "pitch": -5,
                      "text": "To the yard", "targetYaw": 10, "cssClass": "door"},
                     {"type": "info", "yaw": 0, "pitch": 10, "text": "A clock"}]},
          "yard": {"panorama": "yard.jpg", "vaov": 60, "vOffset": 10, "northOffset": 45,
                   "hotSpots": [{"type": "scene", "sceneId": "hall", "yaw": 0, "pitch": 0,
                                 "targetYaw": "sameAzimuth"}]}}})",
                                "/t/tour.json");
    ASSERT_EQ(tour.panoramas.size(), 2u);
    // The first scene takes position 0 although the text lists it second, and the positions that
    // hotspots lead to follow this new order.
    const TourPanorama& yard = tour.panoramas[0];
    EXPECT_EQ(yard.name, "yard");
    EXPECT_EQ(yard.picture, "/t/yard.jpg");
    EXPECT_EQ(yard.geometry.projection, Projection::Equirectangular);
    // The value comes from the config's "haov". The hall's own "hfov" of 110 means something else
    // there and turns up among the ignored members below.
    EXPECT_EQ(yard.geometry.hfov, 180);  // from the defaults
    EXPECT_EQ(yard.geometry.vfov, 60);
    EXPECT_EQ(yard.geometry.vOffset, 10);
    EXPECT_EQ(yard.northOffset, 45);
    EXPECT_EQ(yard.heading, 90);  // the centre of a half turn
    ASSERT_EQ(yard.hotspots.size(), 1u);
    EXPECT_EQ(yard.hotspots[0].leadsTo, 1u);
    // "sameAzimuth" is not a number, so no arrival heading is set and "targetYaw" is listed as
    // ignored, even though the hall's numeric targetYaw was used.
    EXPECT_FALSE(yard.hotspots[0].arriveHeading);

    const TourPanorama& hall = tour.panoramas[1];
    EXPECT_EQ(hall.title, "The Hall");
    EXPECT_EQ(hall.picture, "/t/pics/hall.jpg");
    // Half of 360 is 180, and a yaw of -30 makes it 150.
    EXPECT_EQ(hall.heading, 150);  // 30 degrees left of the centre
    ASSERT_EQ(hall.hotspots.size(), 2u);
    const TourHotspot& door = hall.hotspots[0];
    // The config gives its hotspots no index. The first one gets 1, the lowest index a tour
    // accepts.
    EXPECT_EQ(door.index, 1);
    EXPECT_EQ(door.title, "To the yard");
    EXPECT_EQ(door.leadsTo, 0u);
    // The target's extent counts here, not that of the scene being left: 180 / 2 + 10 = 100. With
    // the hall's 360 degrees it would have been 190.
    EXPECT_EQ(door.arriveHeading, 100);  // the yard's centre is at 90
    // The hotspot is kept as a point in angles, with yaw still relative to the centre. It has to
    // be present before the next two lines may look inside it.
    ASSERT_TRUE(door.point);
    EXPECT_EQ(door.point->yaw, 90);
    EXPECT_EQ(door.point->pitch, -5);
    EXPECT_FALSE(hall.hotspots[1].leadsTo);
    EXPECT_EQ(hall.hotspots[1].title, "A clock");

    // The note names each ignored member once, in alphabetical order, whichever scene, hotspot or
    // default it came from.
    const std::string note = IgnoredMembersNote(tour);
    EXPECT_EQ(note,
              "/t/tour.json: ignored here: \"author\", \"cssClass\", \"hfov\", \"targetYaw\"");

    // One scene at the top level.
    const Tour one = ParseTour(
        R"({"type": "equirectangular", "panorama": "p.jpg", "autoLoad": true})", "/t/one.json");
    ASSERT_EQ(one.panoramas.size(), 1u);
    // With no extent given the picture counts as a full turn, so its centre is at 180.
    EXPECT_EQ(one.panoramas[0].heading, 180);
    // Just "autoLoad" is ignored; "type" is read and accepted.
    EXPECT_EQ(one.ignored.size(), 1u);
}

// LoadTour adds reading the file to what ParseTour does, and reports its failures through the same
// TourError, again with the path in front.
TEST(LoadTour, MissingFileAndFolderAreNamed) {
    try {
        LoadTour("/nonexistent/t.json");
        ADD_FAILURE();
    } catch (const TourError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/t.json: cannot open the tour file");
    }
    try {
        // A folder needs its own test, because on Linux opening one for reading can succeed and
        // the failure would come later, from the read.
        LoadTour("/");
        ADD_FAILURE();
    } catch (const TourError& e) {
        EXPECT_STREQ(e.what(), "/: is a folder, not a tour file");
    }
    // The decision rests on the ending, in either case of letters; neither path has to exist.
    EXPECT_TRUE(IsTourFile("a/b.JSON"));
    EXPECT_FALSE(IsTourFile("a/b.png"));
}

}  // namespace
}  // namespace orvo
