#pragma once
// DirectX 7 in its automation object model: the root object DirectX7 and everything it makes.
#include "dx7/d3d/device.h"
#include "dx7/d3d/direct3d7.h"
#include "dx7/d3d/texture_formats.h"
#include "dx7/ddraw/clipper.h"
#include "dx7/ddraw/directdraw7.h"
#include "dx7/ddraw/surface.h"
#include "dx7/dinput/directinput7.h"
#include "dx7/directx7.h"
#include "dx7/status.h"
#include "dx7/types.h"
