// Keys: parse, translate, compile and match against a short text.
// Input: the key, an LF, then the text (keys never hold an LF: a line ends there).
// A key the parser accepts must compile in PCRE2 (a refusal other than a size limit is a
// translation bug), and replacing every match by itself must give back the text unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_checks.h"
#include "key_parser.h"
#include "pattern_translation.h"
#include "substitution.h"

namespace {

// Long enough for every shape of text, short enough that a backtracking key on it ends
// well inside the fuzzer's time limit.
constexpr std::size_t max_text = 128;

std::string translation_of(std::string_view key) {
  try {
    return sakubun::translate_to_pcre2(sakubun::parse_key(key));
  } catch (const sakubun::substitution_error& e) {
    return std::string("(no translation: ") + e.what() + ")";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sakubun;
  const std::optional<fuzz::split_text> input = fuzz::key_and_rest(data, size);
  if (!input) return 0;
  const auto [key, text] = *input;
  if (text.size() > max_text) return 0;

  substitution_engine engine;
  try {
    if (engine.substitute_all(key, "\\g<0>", text) != text) {
      fuzz::broken("replacing every match by itself changed the text", key);
    }
  } catch (const substitution_error& e) {
    const substitution_fault& fault = e.fault();
    switch (fault.subject) {
      case fault_subject::key:
        if (fault.kind == fault_kind::internal_error) {
          fuzz::broken("PCRE2 refused the translation of a valid key",
                       std::string(key) + "\n" + translation_of(key) + "\n" + fault.detail);
        }
        if (fault.position > fuzz::code_points(key)) fuzz::broken("fault beyond the key", key);
        break;
      case fault_subject::replacement:
        fuzz::broken("\\g<0> refused as a replacement", key);
      case fault_subject::text:
        // The engine may give up on a runaway key, but only with a diagnosed limit.
        if (fault.kind != fault_kind::match_limit) fuzz::broken("unexpected matching fault", key);
        if (fault.position > fuzz::code_points(text)) fuzz::broken("fault beyond the text", key);
        break;
    }
  }
  return 0;
}
