/*
 * Measures many compositions of three texts held in memory and returns the outcome as one JSON
 * string. The texts stay in the parameters until the return, since both the readers and the line
 * views refer to them.
 */
#include "analysis_call.h"

#include <string_view>
#include <vector>

#include "coverage.h"
#include "diagnostic.h"
#include "json_writer.h"
#include "seeded_random.h"

namespace sakubun::web {
namespace {

// The lines of a file's text, without their line endings (CR LF, CR or LF), as the editors
// count them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // CR LF counts as one ending, so "a\r\nb" resumes at 3. A final line ending adds no empty line
    // after it.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace

std::string analysis_json(std::string words, std::string phrases, std::string frame,
                          std::uint64_t seed, std::size_t count,
                          const std::function<void(std::size_t)>& progress) {
  // The inner lambda holds a reference to the string, so the string must outlive the measuring.
  auto bytes = [](const std::string& text) { return [&text] { return byte_buffer(text); }; };
  try {
    const analysis::coverage coverage = analysis::measure_coverage(
        {bytes(words), bytes(phrases), bytes(frame)}, count,
        [seed](std::size_t i) { return seeded_random(seed + i); }, progress);
    return coverage_json(coverage, lines_of(words), lines_of(phrases));
  } catch (const run_error&) {
    // Only run_error becomes null; other exceptions reach the caller.
    return "null";
  }
}

}  // namespace sakubun::web
