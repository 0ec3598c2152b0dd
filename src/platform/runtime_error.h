// The end of the program after a failed file, directory or heap operation that the caller does
// not test: the terminal is given back (the exit chain), then standard error gets
// "Runtime error NNN at WHERE." and a line naming the host file and the system's own text, and
// the process ends with the code.
#pragma once

#include <string_view>

namespace orbis {

[[noreturn]] void RunTimeError(int code, std::string_view where, std::string_view hostFile = {},
                               std::string_view systemText = {});

}  // namespace orbis
