// The whole run in-process, on three small files in a scratch directory.
// Input: the word file, a 0xFF byte, the phrase file, a 0xFF byte, the frame file. UTF-8
// never uses 0xFF, so any valid files can be written this way, and every other invalid
// byte still reaches the reader.
// The run ends with 0 or 1, never otherwise; a complete run leaves the output file; with no
// phrase keys it holds the frame text as read. The draws come from the system, so a finding
// may need a few replays.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "definition_file.h"
#include "diagnostic.h"
#include "fuzz_checks.h"
#include "input_lines.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

const char* const input_names[] = {"文字列.txt", "構文.txt", "構文２.txt"};
const char* const output_name = "出力.txt";

fs::path scratch;

void remove_scratch() {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

void write_file(const char* name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The program sets no size limit beyond memory, and a few keys that match everywhere
// multiply a text by design. Inputs whose result could pass this are skipped, so that the
// fuzzer explores the program instead of exhausting its memory.
constexpr double max_result_bytes = 1 << 20;

// Each match (at most one per position, plus one at the end) becomes the replacement, and
// each group reference in it (two characters at least) copies at most the whole text.
double grown(double text, double replacement, bool references) {
  const double per_match = replacement + (references ? replacement / 2 * text : 0);
  return text + (text + 1) * per_match;
}

std::size_t longest(std::span<const std::string_view> texts) {
  std::size_t longest = 0;
  for (const std::string_view text : texts) longest = std::max(longest, text.size());
  return longest;
}

// Whether the run could produce more than max_result_bytes. Files that do not load are
// let through: the run fails on them before anything grows.
bool could_grow_too_large(std::string_view words, std::string_view phrases,
                          std::string_view frame) {
  using namespace sakubun;
  try {
    const definition_table word_table = load_definition_table("w", read_lines("w", words));
    const definition_table phrase_table = load_definition_table("p", read_lines("p", phrases));
    const std::vector<std::string> frame_lines = read_lines("f", frame);
    const bool references =
        words.find('\\') != std::string_view::npos || phrases.find('\\') != std::string_view::npos;
    std::vector<double> expansions;
    for (const definition_entry& phrase : phrase_table.entries) {
      double size = static_cast<double>(longest(phrase.alternatives));
      for (const definition_entry& word : word_table.entries) {
        size = grown(size, static_cast<double>(longest(word.alternatives)), references);
        if (size > max_result_bytes) return true;
      }
      expansions.push_back(size);
    }
    double total = 0;
    for (const std::string& line : frame_lines) {
      double size = static_cast<double>(line.size());
      for (const double expansion : expansions) size = grown(size, expansion, references);
      total += size;
      if (total > max_result_bytes) return true;
    }
  } catch (const run_error&) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/sakubun_fuzz_run.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) sakubun::fuzz::broken("no scratch directory");
  scratch = pattern;
  std::atexit(remove_scratch);
  fs::current_path(scratch);
  // The echo is not looked at; the fuzzer's own reports go to standard error.
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sakubun;
  std::string_view files[3];
  std::string_view rest = fuzz::as_text(data, size);
  for (int i = 0; i < 2; ++i) {
    const auto [head, tail] = fuzz::split_at(rest, '\xFF');
    files[i] = head;
    rest = tail;
  }
  files[2] = rest;
  if (could_grow_too_large(files[0], files[1], files[2])) return 0;

  for (int i = 0; i < 3; ++i) write_file(input_names[i], files[i]);
  ::unlink(output_name);
  // A fixed seed, so that a finding replays the same draws.
  std::mt19937_64 generator(size);
  const int status = run([&generator] { return generator(); });
  if (status != 0 && status != 1) fuzz::broken("exit status other than 0 and 1");
  if (status == 0) {
    if (!fs::exists(output_name)) fuzz::broken("complete run without an output file");
    if (files[1].empty() && read_file(output_name) != fuzz::with_lf_endings(files[2])) {
      fuzz::broken("without phrase keys the frame text changed", files[2]);
    }
  }
  return 0;
}
