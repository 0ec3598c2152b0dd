// The program's spine: start-up, the main loop and shut-down. RunProgram returns the exit code.
#pragma once

#include "shell/program.h"

namespace orbis {

int RunProgram(Program& program);

}  // namespace orbis
