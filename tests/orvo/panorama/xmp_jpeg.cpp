/*
 * Builds a GPano packet from bare attributes and splices it into a finished JPEG, so that a test
 * can pair any picture with any packet.
 */
#include "orvo/panorama/xmp_jpeg.h"

namespace orvo::test {

std::string GPanoPacket(const std::string& attributes) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\" " +
           attributes + "/></rdf:RDF></x:xmpmeta>";
}

imaging::test::Bytes WithXmp(imaging::test::Bytes jpeg, const std::string& packet) {
    const std::string body = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
    // The stored length counts its own two bytes but not the marker's, and its 16 bits limit body
    // to 65533 bytes.
    const std::size_t length = body.size() + 2;
    imaging::test::Bytes segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length & 0xFF)};
    segment.insert(segment.end(), body.begin(), body.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

}  // namespace orvo::test
