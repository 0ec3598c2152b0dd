// The end of the program after a failed file, directory or heap operation that the caller does
// not test: the terminal is given back (the exit chain), then standard error gets
// "Runtime error NNN at WHERE." and a line that says what failed: the host file, if one is named,
// and the system's own text, or without one the words of the code ("disk full",
// "read-only file system"). No control character of a name reaches the terminal. The process
// ends with the code.
#pragma once

#include <string_view>

namespace orbis {

[[noreturn]] void RunTimeError(int code, std::string_view where, std::string_view hostFile = {},
                               std::string_view systemText = {});

}  // namespace orbis
