#pragma once
// JPEG files with an XMP packet, for the tests of pictures that describe their own geometry.
#include <string>

#include "imaging/test_pictures.h"

namespace orvo::test {

// The packet of one rdf:Description holding the given GPano attributes.
std::string GPanoPacket(const std::string& attributes);

// `jpeg` with the packet in an APP1 segment right after its start.
imaging::test::Bytes WithXmp(imaging::test::Bytes jpeg, const std::string& packet);

}  // namespace orvo::test
