// The command table: one operation per command value. RunCommand runs the operation of a command
// and tells whether it changed anything (false: the command loop waits again without a redraw).
#pragma once

#include "shell/command.h"
#include "shell/program.h"

namespace orbis {

bool RunCommand(Program& program, const Command& command);

}  // namespace orbis
