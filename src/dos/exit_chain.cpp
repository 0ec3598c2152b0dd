#include "dos/exit_chain.h"

#include <cstdlib>

namespace orbis {
namespace {

struct Registration {
  ExitProcedure procedure;
  void* context;
};

constexpr int kMaxProcedures = 16;
Registration chain[kMaxProcedures];
int chainLength = 0;

}  // namespace

void RegisterExitProcedure(ExitProcedure procedure, void* context) {
  if (chainLength < kMaxProcedures) chain[chainLength++] = {procedure, context};
}

void UnregisterExitProcedure(ExitProcedure procedure, void* context) {
  for (int i = 0; i < chainLength; ++i) {
    if (chain[i].procedure == procedure && chain[i].context == context) {
      for (int j = i + 1; j < chainLength; ++j) chain[j - 1] = chain[j];
      --chainLength;
      return;
    }
  }
}

void RunExitProcedures() {
  // Each procedure is taken off before it runs, so that a fault inside one cannot run it twice.
  while (chainLength > 0) {
    Registration r = chain[--chainLength];
    r.procedure(r.context);
  }
}

void ExitProgram(int code) {
  RunExitProcedures();
  std::exit(code);
}

}  // namespace orbis
