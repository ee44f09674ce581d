#pragma once
// DirectX7: the root object. Creates DirectDraw and DirectInput and carries the matrix,
// colour and window helpers.
#include <cstdint>
#include <string_view>

#include "com/core/unknown.h"
#include "dx7/export.h"
#include "dx7/object.h"
#include "dx7/types.h"

class DirectDraw7;
class DirectInput7;

class ORVO_DX7_API DirectX7 final : public dx7::DxObject<DirectX7> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x01}};

    // "" selects the default display driver, the only one there is.
    com::ComPtr<DirectDraw7> DirectDrawCreate(std::string_view guid);
    com::ComPtr<DirectInput7> DirectInputCreate();
    // The window's rectangle in screen pixels (user32's GetWindowRect).
    void GetWindowRect(std::int32_t hwnd, RECT& r);

    // Matrices in the row-vector convention (p·M; in A·B, A applies first).
    //
    // The rotations turn the coordinate frame, not the object: RotateYMatrix(m, t) maps the
    // direction at azimuth t (from +z towards +x) onto +z, RotateXMatrix(m, t) maps a
    // direction t below the horizon (towards +z) onto +z. So the view matrix of a viewer
    // with yaw y, pitch p, roll r is Ry(y)·Rx(p)·Rz(r) with no inversion: the view centre
    // shows azimuth y, larger yaw turns right, larger pitch looks down (left-handed, y up).
    //   RotateXMatrix: rc22 = cos, rc23 = -sin, rc32 = sin, rc33 = cos
    //   RotateYMatrix: rc11 = cos, rc13 = sin, rc31 = -sin, rc33 = cos
    //   RotateZMatrix: rc11 = cos, rc12 = -sin, rc21 = sin, rc22 = cos
    void IdentityMatrix(D3DMATRIX& m);
    void RotateXMatrix(D3DMATRIX& m, float radians);
    void RotateYMatrix(D3DMATRIX& m, float radians);
    void RotateZMatrix(D3DMATRIX& m, float radians);
    // result = a·b; result may be a or b.
    void MatrixMultiply(D3DMATRIX& result, const D3DMATRIX& a, const D3DMATRIX& b);
    // Left-handed perspective with vertical field fov (radians) and no aspect ratio: both
    // axes scale by cot(fov/2); w = z (rc34 = 1, rc44 = 0); depth z' = Q·(z − near) with
    // Q = far / (far − near), so z'/w runs from 0 at the near plane to 1 at the far plane.
    // Needs 0 < near < far and 0 < fov < π (else DDERR_INVALIDPARAMS).
    void ProjectionMatrix(D3DMATRIX& m, float nearPlane, float farPlane, float fov);
    // 0xAARRGGBB from components in 0..1 (clamped), each rounded to the nearest of 0..255.
    std::int32_t CreateColorRGBA(float r, float g, float b, float a);
};

// "New DirectX7": the root object.
ORVO_DX7_API com::ComPtr<DirectX7> CreateDirectX7();
