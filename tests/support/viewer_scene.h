#pragma once
// A running viewer on a headless 640 x 480 screen: initialised, the 254-strip cylinder built,
// the mouse locked, a 2048 x 1024 patterned texture loaded from a hidden picture box and a
// control array of hotspot images passed in, none of them at the view centre.
#include "backend/headless/headless.h"
#include "control/viewer/main_control_object.h"
#include "hosting/control_array.h"
#include "hosting/picture_box.h"

namespace orvo::testing {

class ViewerScene {
public:
    explicit ViewerScene(int hotspots);
    ~ViewerScene();
    ViewerScene(const ViewerScene&) = delete;
    ViewerScene& operator=(const ViewerScene&) = delete;

    MainControl_ID6& c() { return object->control(); }

    HWND form = 0;
    com::ComPtr<MainControlObject> object;
    com::ComPtr<hosting::PictureBox> source;
    com::ComPtr<hosting::ControlArray> images;
};

}  // namespace orvo::testing
