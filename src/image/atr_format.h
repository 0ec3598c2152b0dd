// The ATR image and MyDOS disk layout: every constant and record of the three densities.
#pragma once

#include <cstdint>

namespace orbis {

enum Density : uint8_t { kSingleDensity = 1, kEnhancedDensity = 2, kDoubleDensity = 3 };

constexpr int32_t kSingleImageSize = 92176;
constexpr int32_t kEnhancedImageSize = 143376;
constexpr int32_t kDoubleImageSize = 184336;

constexpr bool IsImageSize(int32_t size) {
  return size == kSingleImageSize || size == kEnhancedImageSize || size == kDoubleImageSize;
}

}  // namespace orbis
