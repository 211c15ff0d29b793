/*
 * Hands the command line to run_benchmarks and exits with its result.
 */
#include "benchmark_main.hpp"

int main(int argc, char** argv) { return corvane::bench::run_benchmarks(argc, argv); }
