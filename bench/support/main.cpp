/*
 * Keeps one Qt application alive around the whole benchmark run; unrecognized arguments end it
 * early with 1.
 */
#include "support/main.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace kolvera::bench {

int run_benchmarks(int argc, char** argv, const std::function<void()>& registering) {
  // Must come before the QApplication, which chooses its platform while being constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (registering) registering();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kolvera::bench
