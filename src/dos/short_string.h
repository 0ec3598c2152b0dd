// A short string that carries its own length in a fixed record, for nodes that live on the
// program heap (no constructors, no pointers to elsewhere).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orbis {

template <int Capacity>
struct ShortString {
  uint8_t length;
  char text[Capacity];

  void Set(std::string_view s) {
    length = static_cast<uint8_t>(s.size() > Capacity ? Capacity : s.size());
    std::memcpy(text, s.data(), length);
  }
  std::string_view View() const { return {text, length}; }
};

}  // namespace orbis
