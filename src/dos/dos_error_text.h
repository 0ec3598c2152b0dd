// What each DOS code the file services store means, in a few plain words for messages
// ("disk full", "read-only file system"). Every code of dos_errors.h has its words; so have the
// system errors behind them, where a message can tell them apart ("file too large").
#pragma once

#include <string_view>

namespace orbis {

// Lower case, no full stop; "unknown error" for a code the program never stores.
std::string_view DosErrorWords(int code);
// The same for a system error (errno); empty for one without words here.
std::string_view SystemErrorWords(int err);

}  // namespace orbis
