// The version of both programs, as the build gives it (the project version in CMakeLists.txt).
#pragma once

#include <string_view>

namespace orbis {

#ifdef ORBIS_VERSION
inline constexpr std::string_view kProgramVersion = ORBIS_VERSION;
#else
inline constexpr std::string_view kProgramVersion = "unknown";
#endif

}  // namespace orbis
