/*
 * Passes the command line to run_program and returns its result.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
  return kolvera::run_program(argc, argv);
}
