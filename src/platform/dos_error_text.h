// What each DOS code the file services store means, in a few plain words for messages
// ("disk full", "read-only file system"). Every code of dos_errors.h has its words.
#pragma once

#include <string_view>

namespace orbis {

// Lower case, no full stop; "unknown error" for a code the program never stores.
std::string_view DosErrorWords(int code);

}  // namespace orbis
