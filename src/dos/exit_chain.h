// The program's exit procedures, run once at every end of the program, newest first: the normal
// end after QUIT, a run-time error, Ctrl+Break, and the signals that end the program. The mouse
// driver's reset and the terminal's restore are registered here.
#pragma once

namespace orbis {

using ExitProcedure = void (*)(void* context);

// Registers a procedure; it runs before every procedure registered earlier.
void RegisterExitProcedure(ExitProcedure procedure, void* context);
// Removes a registration (for objects that end before the program does, such as in tests).
void UnregisterExitProcedure(ExitProcedure procedure, void* context);
// Runs the chain now, once; later calls do nothing until procedures are registered again.
void RunExitProcedures();
// Runs the chain and ends the process with the code.
[[noreturn]] void ExitProgram(int code);

}  // namespace orbis
