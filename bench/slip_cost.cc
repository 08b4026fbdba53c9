// What the notes on slips add to a console run, on the corpora of bench/run.sh: for each
// corpus directory given, the composition alone (its lines handed to a sink that drops them,
// on one thread) and the slip checks the console runs after it, on the tables and the engine
// of that composition, each the median CPU time of several runs taken in turn. Beside them,
// the checks as the page's check runs them on the same tables, with an engine of their own.
//
//   slip_cost [-n RUNS] CORPUS_DIRECTORY...
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "composition.h"
#include "definition_file.h"
#include "slip_checks.h"

namespace {

[[nodiscard]] double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

[[nodiscard]] std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[nodiscard]] double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int runs = 5;
  if (argc > 2 && std::string_view(argv[1]) == "-n") {
    runs = std::max(1, std::atoi(argv[2]));
    first = 3;
  }
  std::printf("%-16s %12s %12s %8s %8s %14s\n", "corpus", "compose ms", "checks ms", "share",
              "notes", "apart ms");
  for (int a = first; a < argc; ++a) {
    const std::filesystem::path dir(argv[a]);
    const std::string words = read_file(dir / sakubun::word_file_name);
    const std::string phrases = read_file(dir / sakubun::phrase_file_name);
    const std::string frame = read_file(dir / sakubun::frame_file_name);
    const auto bytes_of = [](const std::string& text) {
      return [&text] { return sakubun::byte_buffer(text); };
    };
    const sakubun::composition_files inputs{bytes_of(words), bytes_of(phrases), bytes_of(frame)};
    const sakubun::line_sink sink{[](std::string_view) {}, [](std::string_view) {}};
    std::uint64_t seed = 1;
    const sakubun::random_bits random = [&seed] {
      return seed = seed * 6364136223846793005u + 1442695040888963407u;
    };
    std::vector<double> composing, checking, apart;
    std::size_t notes = 0;
    for (int r = 0; r < runs; ++r) {
      double checks_took = 0;
      const double start = cpu_seconds();
      const sakubun::diagnostic_list said = sakubun::compose(
          inputs, sink, random, nullptr, {}, [&](const sakubun::composition_parts& parts) {
            const double checks_start = cpu_seconds();
            sakubun::diagnostic_list found = sakubun::find_slips(
                parts.words, parts.phrases, parts.frame, parts.engine, &parts.expansions);
            checks_took = cpu_seconds() - checks_start;
            return found;
          });
      const double total = cpu_seconds() - start;
      composing.push_back(total - checks_took);
      checking.push_back(checks_took);
      notes = said.size();

      const sakubun::definition_table word_table = sakubun::load_definition_table(
          sakubun::word_file_name, sakubun::line_buffer(sakubun::byte_buffer(words)));
      const sakubun::definition_table phrase_table = sakubun::load_definition_table(
          sakubun::phrase_file_name, sakubun::line_buffer(sakubun::byte_buffer(phrases)));
      const double apart_start = cpu_seconds();
      sakubun::substitution_engine engine;
      (void)sakubun::find_slips(word_table, phrase_table, frame, engine);
      apart.push_back(cpu_seconds() - apart_start);
    }
    const double c = median(composing) * 1e3;
    const double k = median(checking) * 1e3;
    std::printf("%-16s %12.1f %12.2f %7.1f%% %8zu %14.1f\n", dir.filename().c_str(), c, k,
                100.0 * k / c, notes, median(apart) * 1e3);
  }
  return 0;
}
