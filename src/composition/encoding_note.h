// Tells what an input file that is not UTF-8 was most likely saved as, so that its diagnostic
// can say how to fix it. Only what editors on Japanese Windows write is considered: UTF-16
// with its byte-order mark, Shift_JIS as Windows writes it (code page 932), and EUC-JP.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostic.h"

namespace sakubun {

enum class likely_encoding {
  utf16_little_endian,  ///< starts with FF FE
  utf16_big_endian,     ///< starts with FE FF
  euc_jp,               ///< the whole file decodes as EUC-JP
  shift_jis,            ///< the whole file decodes as code page 932
};

struct encoding_guess {
  likely_encoding encoding;
  std::string line{};     ///< the faulty line decoded that way, in UTF-8; empty for UTF-16
  std::size_t caret = 0;  ///< character index in `line` of the character with the faulty byte
};

/// Guesses the encoding of `bytes`, a whole file that is not valid UTF-8, whose first faulty
/// byte is at `fault_offset` on the line that starts at `line_start`. Nothing when no
/// candidate explains the whole file.
[[nodiscard]] std::optional<encoding_guess> guess_encoding(std::string_view bytes,
                                                           std::size_t line_start,
                                                           std::size_t fault_offset);

/// The note that follows the invalid-UTF-8 diagnostic of `file_name`, whose fault is on
/// line `line` (arguments otherwise as guess_encoding); none when there is no guess.
[[nodiscard]] std::optional<diagnostic> likely_encoding_note(std::string_view file_name,
                                                             std::size_t line,
                                                             std::string_view bytes,
                                                             std::size_t line_start,
                                                             std::size_t fault_offset);

}  // namespace sakubun
