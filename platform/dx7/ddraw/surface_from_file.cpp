#include <string>

#include "dx7/ddraw/directdraw7.h"
#include "dx7/ddraw/surface.h"
#include "dx7/ddraw/surface_request.h"
#include "dx7/fault.h"

com::ComPtr<DirectDrawSurface7> DirectDraw7::CreateSurfaceFromFile(std::string_view path,
                                                                   DDSURFACEDESC2& desc) {
    constexpr std::string_view op = "DirectDraw7.CreateSurfaceFromFile";
    dx7::CheckFault(op);
    const dx7::SurfaceRequest r = dx7::ReadSurfaceRequest(desc, true, op);
    if (r.primary) dx7::Fail(op, DDERR_INVALIDCAPS, "a picture file cannot become the primary surface");
    // Picture files arrive with the imaging library (platform/imaging): until it is in the
    // build there is no decoder to read them with.
    dx7::Fail(op, DDERR_UNSUPPORTED,
              "reading picture files is not available yet (" + std::string(path) + ")");
}
