#pragma once
// Scene configs, the JSON that web panorama viewers take, read as tours:
//
//   { "default": { "firstScene": "hall" },
//     "scenes": {
//       "hall": { "title": "Hall", "type": "equirectangular", "panorama": "hall.jpg",
//                 "yaw": 20, "haov": 360, "vaov": 180, "vOffset": 0,
//                 "hotSpots": [ { "type": "scene", "sceneId": "yard", "yaw": 90, "pitch": -5,
//                                 "text": "To the yard", "targetYaw": 0 },
//                               { "type": "info", "yaw": 0, "pitch": 10, "text": "A clock" } ] },
//       "yard": { "panorama": "yard.jpg" } } }
//
// or one scene's members at the top level. Members of "default" apply to every scene that does
// not give its own. Yaw is degrees right of the picture's centre, pitch degrees up; haov, vaov
// and vOffset describe a partial equirectangular picture. Members that mean nothing to this
// viewer are collected as ignored, not refused.
#include <nlohmann/json.hpp>
#include <string>

#include "panorama/tour.h"

namespace orvo {

// Whether a tour document is a scene config rather than this project's own format.
bool IsSceneConfig(const nlohmann::json& document);

// Reads the document; `file` names it in messages and anchors relative paths. Throws TourError.
Tour ReadSceneConfig(const nlohmann::json& document, const std::string& file);

}  // namespace orvo
