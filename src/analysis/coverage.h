// What a grammar does across many compositions: for every definition line, in how many of
// them its key matched and how often, and how often each of its alternatives was drawn and
// then used; and from that, how many different texts the files can make.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "composition.h"
#include "diagnostic.h"
#include "text_count.h"

namespace sakubun::analysis {

/// One alternative of a definition: how many times it was drawn, and how many of those draws
/// ended in the text (a phrase whose key then matched the frame, a word whose key matched the
/// phrase it was drawn for).
struct alternative_use {
  std::size_t drawn = 0;
  std::size_t used = 0;
};

/// One definition line of the word or the phrase file.
struct definition_use {
  std::string_view file;  ///< word_file_name or phrase_file_name
  std::size_t line = 0;   ///< 1-based
  std::string key;
  std::size_t compositions_matched = 0;  ///< in how many compositions the key matched
  std::size_t matches = 0;               ///< how many times, all compositions together
  std::vector<alternative_use> alternatives;
  /// The line that defined the same key again, whose alternatives replace these: this line's
  /// are never drawn.
  std::optional<std::size_t> replaced_by_line;
};

/// How many different texts the files can make, as far as the engine can count them: the
/// product, over the phrase keys that matched the frame, of the number of ways each can be
/// filled (for each of its alternatives, the product of the alternatives of the word keys
/// that match in it). Two draws that happen to give the same text count twice.
struct variety {
  text_count texts = 1;  ///< far beyond what 64 bits or a double hold, often
  struct contributor {
    std::size_t phrase_line = 0;  ///< 1-based, in the phrase file
    std::string key;
    text_count texts = 1;  ///< the ways this one phrase key can be filled
  };
  std::vector<contributor> largest;  ///< the phrase keys that multiply most, largest first
};

struct coverage {
  std::size_t compositions = 0;  ///< counted; fewer than asked when `fault` stopped them
  /// A fault that only some draws bring about stopped the count (the composition shown had
  /// none): what it says.
  std::optional<std::string> fault;
  std::vector<definition_use> definitions;  ///< the word file's lines, then the phrase file's
  struct variety variety;
  /// The slips found in the files (see slip_checks.h), as notes.
  diagnostic_list notes;
};

/// Composes `count` times from `files`, composition i drawing from `random_for(i)`, and counts
/// what each definition did; and looks for slips in the files. Throws run_error, as a composition
/// would, when a file is not valid; a fault of the draws ends the count where it happened (see
/// coverage::fault). `progress`, when given, is told how many compositions are done after each one.
[[nodiscard]] coverage measure_coverage(const composition_files& files, std::size_t count,
                                        const std::function<random_bits(std::size_t)>& random_for,
                                        const std::function<void(std::size_t)>& progress = {});

}  // namespace sakubun::analysis
