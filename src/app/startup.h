#pragma once

namespace kolvera {

// Starts the program and runs its event loop; returns the process exit code.
int run_program(int argc, char** argv);

}  // namespace kolvera
