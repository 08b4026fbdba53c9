// The program's run with a seed chosen on the command line, for benchmarks only: two builds
// given the same inputs and seed must write the same "出力.txt", which tells whether a change
// meant to make a run faster changed what it composes. The program itself has no seed.
//
//   seeded_sakubun SEED      (in the directory of the three files, as the program)
#include <cstdint>
#include <cstdlib>
#include <random>

#include "operating_system.h"
#include "run.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  sakubun::os::prepare_process();
  std::mt19937_64 engine(std::strtoull(argv[1], nullptr, 10));
  return sakubun::run([&engine] { return static_cast<std::uint64_t>(engine()); });
}
