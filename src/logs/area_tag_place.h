// Where an upload line's AreaTag stands in it, kept from the examination that cut the tag, so
// that the scan notes the area without cutting it again.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestra {

// The tag is the size bytes that start back bytes before the line's end; both are 0 for a line
// without one. A tag begins in the last 26 characters of its line, so each fits in a byte.
struct AreaTagPlace {
  uint8_t back = 0;
  uint8_t size = 0;

  // tag, a view into line (or empty), as a place.
  static AreaTagPlace Of(std::string_view line, std::string_view tag) {
    if (tag.empty()) return {};
    return {static_cast<uint8_t>(line.data() + line.size() - tag.data()),
            static_cast<uint8_t>(tag.size())};
  }
  // The tag in line, the line it was cut from.
  std::string_view In(std::string_view line) const {
    return std::string_view(line.data() + line.size() - back, size);
  }
  bool operator==(const AreaTagPlace&) const = default;
};

}  // namespace kestra
