#pragma once
// Primitive assembly: the triangles of a list, strip or fan, as vertex index triples.
#include <cstdint>

#include "dx7/types.h"

namespace dx7::d3d {

inline bool IsTrianglePrimitive(std::int32_t type) {
    return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

// Strips alternate their winding so that all triangles face the same way:
// (0, 1, 2), (1, 3, 2), (2, 3, 4), (3, 5, 4), ...
template <class Fn>
void ForEachTriangle(std::int32_t type, std::int32_t count, Fn&& fn) {
    switch (type) {
        case D3DPT_TRIANGLELIST:
            for (std::int32_t i = 0; i + 2 < count; i += 3) fn(i, i + 1, i + 2);
            break;
        case D3DPT_TRIANGLESTRIP:
            for (std::int32_t i = 0; i + 2 < count; ++i) {
                if (i % 2 == 0)
                    fn(i, i + 1, i + 2);
                else
                    fn(i, i + 2, i + 1);
            }
            break;
        case D3DPT_TRIANGLEFAN:
            for (std::int32_t i = 1; i + 1 < count; ++i) fn(0, i, i + 1);
            break;
        default: break;
    }
}

}  // namespace dx7::d3d
