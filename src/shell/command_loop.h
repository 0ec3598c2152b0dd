// The command loop: waits for a key, a completed mouse click or a wheel step, taking inputs in the
// order they arrived, hands the first of them to the command map and runs the command it maps to
// (one input a pass, so that each acts on what the one before it left and drew). Passes
// repeat while the inputs change nothing (CommandHandled cleared); the loop returns QuitRequested
// once an input changed something. The wait never spins: when a look finds nothing new, the
// console blocks until input arrives. When input has ended for good the loop returns true, as
// after QUIT.
#pragma once

#include "shell/program.h"

namespace orbis {

bool CommandLoop(Program& program);

}  // namespace orbis
