#pragma once
// The main function of a benchmark program that needs Qt's widgets, images or fonts.
#include <functional>

namespace kolvera::bench {

// Runs the benchmarks in a Qt application on the offscreen platform (benchmarks need no display, unless
// QT_QPA_PLATFORM names one); `registering`, when given, adds benchmarks once the arguments are read.
// Returns the program's exit code.
int run_benchmarks(int argc, char** argv, const std::function<void()>& registering = {});

}  // namespace kolvera::bench
