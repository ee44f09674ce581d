// The view angles, the view matrix, the projection and scene settings, and the draw step.
#include <cmath>
#include <limits>

#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "render/full_turn.h"
#include "render/mod_math.h"

namespace orvo {

namespace {

// One wrap step each way into 0 .. full turn.
float Wrap(float t) {
    if (t > kFullTurn) t = t - kFullTurn;
    if (t < 0.0f) t = t + kFullTurn;
    return t;
}

}  // namespace

void MainControl_ID6::UpdateView(D3DVECTOR& change) {
    float pitch = udtViewAngles.x;
    float yaw = udtViewAngles.y;
    float roll = udtViewAngles.z;

    if (change.x != 0.0f) {
        const float t = Wrap(pitch + change.x);
        // The limit keeps the view inside the cylinder's height; it is read every call, so a
        // new height takes effect at once.
        const double lim = std::atan(double(lCylinderHeight) / 2.0 / 100.0) - 0.54;
        if (static_cast<float>(lim) > t || static_cast<float>(double(kFullTurn) - lim) < t)
            pitch = t;
    }
    if (change.y != 0.0f) yaw = Wrap(yaw + change.y);
    if (change.z != 0.0f) roll = Wrap(roll + change.z);

    udtViewAngles = D3DVECTOR{pitch, yaw, roll};
    SetViewMatrix();
}

void MainControl_ID6::SetViewAngle(std::int32_t lAngle) {
    const std::int64_t twice = std::int64_t{lAngle} * 2;
    if (twice > std::numeric_limits<std::int32_t>::max() ||
        twice < std::numeric_limits<std::int32_t>::min())
        com::Raise(com::CTL_E_OVERFLOW);
    const float yaw = static_cast<float>(double(twice) * double(kPi) / 360.0);
    // The heading is not wrapped here; later yaw changes bring it back into range.
    udtViewAngles = D3DVECTOR{0.0f, yaw, 0.0f};
    SetViewMatrix();
}

void MainControl_ID6::SetViewMatrix() {
    DirectX7& dx = DX();
    D3DMATRIX matView{}, matRotation{}, matStep{};
    dx.IdentityMatrix(matView);
    dx.IdentityMatrix(matRotation);
    dx.RotateYMatrix(matStep, udtViewAngles.y);
    dx.MatrixMultiply(matRotation, matRotation, matStep);
    dx.RotateXMatrix(matStep, udtViewAngles.x);
    dx.MatrixMultiply(matRotation, matRotation, matStep);
    dx.RotateZMatrix(matStep, udtViewAngles.z);
    dx.MatrixMultiply(matRotation, matRotation, matStep);
    dx.MatrixMultiply(matView, matView, matRotation);
    Use(objD3DDevice).SetTransform(D3DTRANSFORMSTATE_VIEW, matView);
}

void MainControl_ID6::SetupProjection() {
    DirectX7& dx = DX();
    D3DMATRIX matProjection{};
    dx.IdentityMatrix(matProjection);
    const float fov = kPi / 3.0f;
    dx.ProjectionMatrix(matProjection, 0.01f, 100000.0f, fov);
    // Horizontal scale 480/640 of the vertical one: undistorted in a 4:3 window.
    matProjection.rc11 = matProjection.rc11 * 480.0f / 640.0f;
    Use(objD3DDevice).SetTransform(D3DTRANSFORMSTATE_PROJECTION, matProjection);
}

void MainControl_ID6::SetupMaterial() {
    float one = 1.0f;
    udtMaterial.ambient = MakeColorValue(one, one, one, one);
    udtMaterial.diffuse = MakeColorValue(one, one, one, one);
    Use(objD3DDevice).SetMaterial(udtMaterial);
}

void MainControl_ID6::SetupRenderStates() {
    Use(objD3DDevice).SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    Use(objD3DDevice).SetRenderState(D3DRENDERSTATE_AMBIENT, DX().CreateColorRGBA(1, 1, 1, 1));
}

void MainControl_ID6::DrawCylinder() {
    // No clear and no scene brackets: the cylinder covers every pixel of the view.
    if (aCylinderStrips.empty()) com::Raise(com::CTL_E_SUBSCRIPTOUTOFRANGE);
    Direct3DDevice7& device = Use(objD3DDevice);
    for (const CylinderStrip& strip : aCylinderStrips) {
        if (strip.aVertices.empty()) com::Raise(com::CTL_E_SUBSCRIPTOUTOFRANGE);
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, strip.aVertices.data(),
                             static_cast<std::int32_t>(strip.aVertices.size()), 0);
    }
}

}  // namespace orvo
