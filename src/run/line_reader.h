// Turns the bytes of an input file into lines: checks that they are UTF-8 and makes every
// line ending one LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {

/// The first place where bytes stop being valid UTF-8.
struct encoding_fault {
  std::size_t offset = 0;  ///< byte offset of the first byte of the faulty sequence
  unsigned char byte = 0;  ///< that byte
  std::string_view reason;
};

/// Finds the first invalid UTF-8 sequence: stray continuation bytes, truncated sequences,
/// overlong forms, surrogates, code points beyond U+10FFFF and bytes UTF-8 never uses.
[[nodiscard]] std::optional<encoding_fault> find_encoding_fault(std::string_view bytes);

/// The lines of one file in a single buffer: what a large frame file is kept in, without
/// an allocation per line.
class line_buffer {
 public:
  line_buffer() = default;
  /// Takes `text` (valid UTF-8) and makes every line ending one LF, in place.
  explicit line_buffer(std::string text);
  /// Lines split already, each with at most one LF, at its end; they are taken as they are.
  explicit line_buffer(const std::vector<std::string>& lines);

  [[nodiscard]] std::size_t size() const { return ends_.size(); }
  [[nodiscard]] bool empty() const { return ends_.empty(); }
  [[nodiscard]] std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }

  /// The text and where each line ends in it, for a caller that keeps views into the text
  /// for longer than the buffer lives. Leaves the buffer empty.
  struct released {
    std::string text;
    std::vector<std::size_t> ends;
  };
  [[nodiscard]] released release() &&;

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  ///< where each line ends in text_, its LF included
};

/// Splits text into lines. CR LF, a lone CR and a lone LF each end a line and become one LF;
/// the last line keeps no LF when the text does not end with a line ending. Nothing is
/// dropped, a byte-order mark included.
[[nodiscard]] std::vector<std::string> split_lines(std::string_view text);

/// Checks and splits the contents of the input file `file_name`; a run_error names the
/// faulty byte, its offset, and its line and column.
[[nodiscard]] std::vector<std::string> read_lines(std::string_view file_name,
                                                  std::string_view bytes);

/// As read_lines, into one buffer that takes over `bytes`.
[[nodiscard]] line_buffer read_line_buffer(std::string_view file_name, std::string bytes);

}  // namespace sakubun
