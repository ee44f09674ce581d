// A tour read from the input, then each panorama planned as if its picture were of the size the
// input's first bytes give: any failure must be a TourError, never a crash, a hang or a leak.
// fuzz_tour reads the input as orvo view does (either kind by its content); fuzz_scene_config
// reads it as a scene config whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panorama/plan.h"
#include "panorama/scene_config.h"
#include "panorama/strict_json.h"
#include "panorama/tour.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvo;
    if (size < 2) return 0;
    // A small picture, so that planning stays cheap: 1 to 256 by 1 to 256 pixels.
    PictureFacts facts;
    facts.width = data[0] + 1;
    facts.height = data[1] + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    try {
#if defined(ORVO_FUZZ_SCENE_CONFIG)
        Tour tour;
        try {
            tour = ReadSceneConfig(ParseStrictJson(text), "fuzz.json");
        } catch (const JsonTextError&) {
            return 0;
        }
#else
        const Tour tour = ParseTour(text, "fuzz.json");
#endif
        (void)IgnoredMembersNote(tour);
        for (std::size_t i = 0; i < tour.panoramas.size(); ++i) {
            const PanoramaPlan plan = PlanPanorama(tour, i, facts);
            (void)plan.layout.MapRow(0);
        }
    } catch (const TourError&) {
    }
    return 0;
}
