// The engine's entry points for JavaScript (see compose.js): plain C functions over bytes in
// the module's memory.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis_call.h"
#include "compose_call.h"
#include "json_writer.h"
#include "language.h"
#include "packed_lines.h"
#include "seeded_random.h"

namespace {

// Tells the function compose.js set for the analysis running now, if any, how many of its
// compositions are done.
EM_JS(void, report_analysis_progress, (double done), {
  if (Module.analysisProgress) Module.analysisProgress(done);
});

// Kept until the next call, for JavaScript to read: the JSON, and a composition's lines.
std::string last_result;
sakubun::web::packed_lines last_lines;
// Where the parts of last_lines lie in memory, and their lengths, as compose.js reads them.
std::uint32_t last_lines_parts[8];

template <typename T>
std::uint32_t address_of(const T* data) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
}

// The number a composition's draws start from: the seed string's hash, or with
// `seed_is_entropy` the 8 random bytes themselves.
std::uint64_t seed_number_of(const char* seed, std::size_t seed_size, int seed_is_entropy) {
  std::uint64_t number = 0;
  if (seed_is_entropy != 0) {
    std::memcpy(&number, seed, std::min(seed_size, sizeof number));
  } else {
    number = sakubun::web::seed_from_text({seed, seed_size});
  }
  return number;
}

}  // namespace

extern "C" {

/// Composes from the three files' bytes and returns the result as JSON (UTF-8, its size in
/// sakubun_result_size()). `seed` is the seed string's UTF-8 bytes, or with `seed_is_entropy`
/// 8 random bytes. `japanese`: the diagnostics in Japanese, else in English.
EMSCRIPTEN_KEEPALIVE const char* sakubun_compose(const char* words, std::size_t words_size,
                                                 const char* phrases, std::size_t phrases_size,
                                                 const char* frame, std::size_t frame_size,
                                                 const char* seed, std::size_t seed_size,
                                                 int seed_is_entropy, int japanese) {
  const sakubun::messages::scoped_language language(
      japanese != 0 ? sakubun::messages::language::japanese : sakubun::messages::language::english);
  const sakubun::web::composition_result result = sakubun::web::compose_in_memory(
      std::string(words, words_size), std::string(phrases, phrases_size),
      std::string(frame, frame_size),
      sakubun::web::seeded_random(seed_number_of(seed, seed_size, seed_is_entropy)));
  last_result = sakubun::web::result_json(result);
  last_lines = sakubun::web::pack_lines(result.lines, result.trace.line_spans());
  return last_result.data();
}

/// What `count` compositions from the three files' bytes do, as JSON (see analysis_call.h), the
/// first of them drawing as sakubun_compose with the same seed does.
EMSCRIPTEN_KEEPALIVE const char* sakubun_analyse(const char* words, std::size_t words_size,
                                                 const char* phrases, std::size_t phrases_size,
                                                 const char* frame, std::size_t frame_size,
                                                 const char* seed, std::size_t seed_size,
                                                 int seed_is_entropy, int japanese,
                                                 std::size_t count) {
  const sakubun::messages::scoped_language language(
      japanese != 0 ? sakubun::messages::language::japanese : sakubun::messages::language::english);
  last_result = sakubun::web::analysis_json(
      std::string(words, words_size), std::string(phrases, phrases_size),
      std::string(frame, frame_size), seed_number_of(seed, seed_size, seed_is_entropy), count,
      [](std::size_t done) { report_analysis_progress(static_cast<double>(done)); });
  return last_result.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t sakubun_result_size() { return last_result.size(); }

/// The lines of the last composition, packed (see packed_lines.h), as eight numbers: where
/// the text's UTF-16 code units lie and how many, then likewise each line's end, the spans'
/// numbers and each traced line's start among them (one more than the traced lines).
EMSCRIPTEN_KEEPALIVE const std::uint32_t* sakubun_result_lines() {
  const sakubun::web::packed_lines& lines = last_lines;
  const std::uint32_t parts[] = {
      address_of(lines.units.data()),   static_cast<std::uint32_t>(lines.units.size()),
      address_of(lines.ends.data()),    static_cast<std::uint32_t>(lines.ends.size()),
      address_of(lines.numbers.data()), static_cast<std::uint32_t>(lines.numbers.size()),
      address_of(lines.starts.data()),  static_cast<std::uint32_t>(lines.starts.size())};
  std::memcpy(last_lines_parts, parts, sizeof parts);
  return last_lines_parts;
}

/// Gives the memory of the last result back.
EMSCRIPTEN_KEEPALIVE void sakubun_release_result() {
  std::string().swap(last_result);
  last_lines = {};
}
}
