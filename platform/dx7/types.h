/*
 * Holds the plain records and numbers that callers exchange with the DirectX objects. Record
 * fields start at zero, apart from the size in DDPIXELFORMAT, so a caller sets just what it needs.
 * Constants such as DDSD_, DDSCAPS_, DDPF_ and D3DFVF_ are bits to be combined with |, while
 * D3DPT_, D3DCULL_ and the transform states are single choices.
 */
#pragma once
// The DirectX 7 records and constants as the automation object model publishes them.
// Fields are 32-bit signed (the model's Long) or single precision; RECT is user32's.
#include <array>
#include <cstdint>

#include "user32/rect.h"

// ---- Direct3D records ----

struct D3DVECTOR {
    float x = 0, y = 0, z = 0;
};

// Row-vector convention: a point p transforms as p·M, so in A·B the transformation A
// applies first; the translation sits in the fourth row.
struct D3DMATRIX {
    // A fresh matrix is all zeros, not the identity, and would send every point to zero; start
    // from DirectX7::IdentityMatrix when only some entries are to change.
    float rc11 = 0, rc12 = 0, rc13 = 0, rc14 = 0;
    float rc21 = 0, rc22 = 0, rc23 = 0, rc24 = 0;
    float rc31 = 0, rc32 = 0, rc33 = 0, rc34 = 0;
    // For a point (x, y, z, 1) these entries are multiplied by 1 and so added unchanged: rc41 = 5
    // moves it 5 along x.
    float rc41 = 0, rc42 = 0, rc43 = 0, rc44 = 0;
};

// Vertex format D3DFVF_VERTEX: position, normal, one pair of texture coordinates.
struct D3DVERTEX {
    // Eight floats make 32 bytes without padding. The order of the fields is the vertex layout, so
    // moving one changes what raw vertex data means.
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;
};

struct D3DVIEWPORT7 {
    std::int32_t lX = 0, lY = 0, lWidth = 0, lHeight = 0;
    // Both default to 0, which is an empty depth range; the full range needs maxz set to 1.
    float minz = 0, maxz = 0;
};

// Components are floats with 1 as full strength, in the order r, g, b, a. The packed colours of
// CreateColorRGBA instead carry alpha in the top byte.
struct D3DCOLORVALUE {
    float r = 0, g = 0, b = 0, a = 0;
};

struct D3DMATERIAL7 {
    // A default material is black throughout, with alpha 0 as well.
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    float power = 0;
};

// ---- DirectDraw records ----

struct DDPIXELFORMAT {
    // The record's own size: eight fields of 4 bytes make 32.
    std::int32_t lSize = 32;
    std::int32_t lFlags = 0;
    std::int32_t lFourCC = 0;
    std::int32_t lRGBBitCount = 0;
    // The masks are signed, so an alpha mask of 0xFF000000 reads as -16777216. Convert to unsigned
    // before shifting, or the sign bit is dragged along.
    std::int32_t lRBitMask = 0;
    std::int32_t lGBitMask = 0;
    std::int32_t lBBitMask = 0;
    std::int32_t lRGBAlphaBitMask = 0;
    // Compares all eight fields, even those that lFlags does not mark as used, so a leftover mask
    // makes two otherwise equal formats differ.
    bool operator==(const DDPIXELFORMAT&) const = default;
};

// DDSCAPS_ bits go in lCaps and DDSCAPS2_ bits in lCaps2; the two sets number their bits
// independently.
struct DDSCAPS2 {
    std::int32_t lCaps = 0, lCaps2 = 0, lCaps3 = 0, lCaps4 = 0;
};

// A DirectDraw key is a range of colours; a key of one colour has low equal to high.
struct DDCOLORKEY {
    std::int32_t low = 0, high = 0;
};

struct DDSURFACEDESC2 {
    // DDSD_ bits telling which of the other fields count: caps, height and width together are 0x1
    // | 0x2 | 0x4 = 7.
    std::int32_t lFlags = 0;
    // Height stands before width, which matters when the record is initialized by position.
    std::int32_t lHeight = 0;
    std::int32_t lWidth = 0;
    // The distance in bytes from one row to the next, which may be more than the width times the
    // pixel size.
    std::int32_t lPitch = 0;
    std::int32_t lBackBufferCount = 0;
    std::int32_t lZBufferBitDepth = 0;
    std::int32_t lAlphaBitDepth = 0;
    std::int32_t lLinearSize = 0;
    std::int32_t lMipMapCount = 0;
    std::int32_t lRefreshRate = 0;
    std::int32_t lTextureStage = 0;
    // Each key has its own DDSD_CK bit, which tells an unset key from a key of colour 0.
    DDCOLORKEY ddckCKDestOverlay, ddckCKDestBlt, ddckCKSrcOverlay, ddckCKSrcBlt;
    DDSCAPS2 ddsCaps;
    DDPIXELFORMAT ddpfPixelFormat;
};

// ---- DirectInput records ----

struct DIMOUSESTATE {
    // Motion since the previous reading, not a position, so values can be negative and a caller
    // adds them up.
    std::int32_t lX = 0, lY = 0, lZ = 0;
    std::array<std::uint8_t, 4> buttons{};
};

// ---- Constants ----

// Surface description flags.
constexpr std::int32_t DDSD_CAPS = 0x1;
constexpr std::int32_t DDSD_HEIGHT = 0x2;
constexpr std::int32_t DDSD_WIDTH = 0x4;
constexpr std::int32_t DDSD_PITCH = 0x8;
constexpr std::int32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr std::int32_t DDSD_ZBUFFERBITDEPTH = 0x40;
constexpr std::int32_t DDSD_ALPHABITDEPTH = 0x80;
constexpr std::int32_t DDSD_PIXELFORMAT = 0x1000;
constexpr std::int32_t DDSD_CKDESTOVERLAY = 0x2000;
constexpr std::int32_t DDSD_CKDESTBLT = 0x4000;
constexpr std::int32_t DDSD_CKSRCOVERLAY = 0x8000;
constexpr std::int32_t DDSD_CKSRCBLT = 0x10000;
constexpr std::int32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr std::int32_t DDSD_REFRESHRATE = 0x40000;
constexpr std::int32_t DDSD_LINEARSIZE = 0x80000;
constexpr std::int32_t DDSD_TEXTURESTAGE = 0x100000;

// Surface capabilities.
constexpr std::int32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr std::int32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr std::int32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr std::int32_t DDSCAPS_TEXTURE = 0x1000;
constexpr std::int32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr std::int32_t DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr std::int32_t DDSCAPS_VISIBLE = 0x8000;
constexpr std::int32_t DDSCAPS_LOCALVIDMEM = 0x10000000;
// Goes in lCaps2; the same bit in lCaps would mean something else.
constexpr std::int32_t DDSCAPS2_TEXTUREMANAGE = 0x10;

// Pixel format flags.
constexpr std::int32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::int32_t DDPF_FOURCC = 0x4;
constexpr std::int32_t DDPF_RGB = 0x40;
constexpr std::int32_t DDPF_LUMINANCE = 0x20000;
constexpr std::int32_t DDPF_BUMPLUMINANCE = 0x40000;
constexpr std::int32_t DDPF_BUMPDUDV = 0x80000;

// Cooperative levels and blits.
constexpr std::int32_t DDSCL_NORMAL = 0x8;
constexpr std::int32_t DDBLT_WAIT = 0x1000000;

// Primitive types.
constexpr std::int32_t D3DPT_POINTLIST = 1;
// Separate lines of two vertices each: 6 vertices make 3 lines.
constexpr std::int32_t D3DPT_LINELIST = 2;
// Each vertex after the first adds a line: 6 vertices make 5.
constexpr std::int32_t D3DPT_LINESTRIP = 3;
// Three vertices a triangle: 6 vertices make 2.
constexpr std::int32_t D3DPT_TRIANGLELIST = 4;
// Each vertex after the second adds a triangle: 6 vertices make 4, with the winding alternating.
constexpr std::int32_t D3DPT_TRIANGLESTRIP = 5;
// Counts like a strip, but the triangles all share the first vertex.
constexpr std::int32_t D3DPT_TRIANGLEFAN = 6;

// Vertex formats.
constexpr std::int32_t D3DFVF_XYZ = 0x2;
constexpr std::int32_t D3DFVF_NORMAL = 0x10;
constexpr std::int32_t D3DFVF_TEX1 = 0x100;
constexpr std::int32_t D3DFVF_VERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 274

// DrawPrimitive flags.
constexpr std::int32_t D3DDP_WAIT = 0x1;
constexpr std::int32_t D3DDP_DONOTCLIP = 0x4;
constexpr std::int32_t D3DDP_DONOTUPDATEEXTENTS = 0x8;
constexpr std::int32_t D3DDP_DONOTLIGHT = 0x10;

// Transform states.
constexpr std::int32_t D3DTRANSFORMSTATE_WORLD = 1;
// Comes between the other two: a point is taken through world, view and projection in that order,
// p·W·V·P.
constexpr std::int32_t D3DTRANSFORMSTATE_VIEW = 2;
constexpr std::int32_t D3DTRANSFORMSTATE_PROJECTION = 3;

// Render states and their values.
constexpr std::int32_t D3DRENDERSTATE_CULLMODE = 22;
constexpr std::int32_t D3DRENDERSTATE_LIGHTING = 137;
// The value is a packed 0xAARRGGBB colour, as CreateColorRGBA makes it.
constexpr std::int32_t D3DRENDERSTATE_AMBIENT = 139;
constexpr std::int32_t D3DCULL_NONE = 1;
// Names the winding that is dropped, not the one that is kept.
constexpr std::int32_t D3DCULL_CW = 2;
constexpr std::int32_t D3DCULL_CCW = 3;

// DirectInput data formats.
constexpr std::int32_t DIFORMAT_KEYBOARD = 1;
constexpr std::int32_t DIFORMAT_MOUSE = 2;
