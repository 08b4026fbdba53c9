// Replacements: parse and expand against the matches of a key.
// Input: the key, an LF, then the replacement (a replacement may hold an LF: an expansion
// brings line feeds into the frame). The text searched is the replacement itself, so that
// keys drawn from it find something to match; a long one is checked against empty text.
// A replacement fault lies within the replacement, and a replacement whose every backslash
// is doubled gives back its own text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_checks.h"
#include "substitution.h"

namespace {

// Searching is the key target's job; here a short text keeps a backtracking key quick.
constexpr std::size_t max_searched = 256;

std::string doubled_backslashes(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '\\') out += '\\';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sakubun;
  const std::optional<fuzz::split_text> input = fuzz::key_and_rest(data, size);
  if (!input) return 0;
  const auto [key, replacement] = *input;

  substitution_engine engine;
  // "^" on the empty text matches once, so the result is the expanded replacement alone.
  if (engine.substitute_all("^", doubled_backslashes(replacement), "") != replacement) {
    fuzz::broken("doubled backslashes did not give the replacement back", replacement);
  }
  try {
    const std::string_view text =
        replacement.size() <= max_searched ? replacement : std::string_view();
    (void)engine.substitute_all(key, replacement, text);
  } catch (const substitution_error& e) {
    const substitution_fault& fault = e.fault();
    if (fault.kind == fault_kind::internal_error) fuzz::broken("internal error", key);
    if (fault.subject == fault_subject::replacement &&
        fault.position > fuzz::code_points(replacement)) {
      fuzz::broken("fault beyond the replacement", replacement);
    }
  }
  return 0;
}
