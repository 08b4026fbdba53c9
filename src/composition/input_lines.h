// Turns the bytes of an input file into lines: checks that they are UTF-8 and makes every
// line ending one LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"
#include "byte_search.h"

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
  explicit line_buffer(byte_buffer text);
  /// Lines split already, each with at most one LF, at its end; they are taken as they are.
  explicit line_buffer(const std::vector<std::string>& lines);

  /// The lines in order, each found as the walk reaches it.
  class iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    [[nodiscard]] std::string_view operator*() const { return text_.substr(start_, end_ - start_); }
    iterator& operator++() {
      start_ = end_;
      end_ = end_of_line(text_, start_);
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    [[nodiscard]] bool operator==(const iterator& other) const { return start_ == other.start_; }

   private:
    friend class line_buffer;
    iterator(std::string_view text, std::size_t start)
        : text_(text), start_(start), end_(end_of_line(text, start)) {}
    // Where the line that starts at `start` ends, its LF included.
    static std::size_t end_of_line(std::string_view text, std::size_t start) {
      const std::size_t lf = find_line_feed(text, start);
      return lf == std::string_view::npos ? text.size() : lf + 1;
    }
    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
  };
  [[nodiscard]] iterator begin() const { return iterator(text_, 0); }
  [[nodiscard]] iterator end() const { return iterator(text_, text_.size()); }

  [[nodiscard]] bool empty() const { return text_.empty(); }
  /// Every line, one after another: what each line is a view into.
  [[nodiscard]] std::string_view text() const { return text_.view(); }
  /// The number of lines and line i: these need the index of where lines end, which is made
  /// on first use; a single walk through the lines does without.
  [[nodiscard]] std::size_t size() const { return line_ends().size(); }
  [[nodiscard]] std::string_view operator[](std::size_t i) const {
    const std::vector<std::size_t>& ends = line_ends();
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return text_.view().substr(start, ends[i] - start);
  }

  /// The text and where each line ends in it, for a caller that keeps views into the text
  /// for longer than the buffer lives. Leaves the buffer empty.
  struct released {
    byte_buffer text;
    std::vector<std::size_t> ends;
  };
  [[nodiscard]] released release() &&;

 private:
  const std::vector<std::size_t>& line_ends() const;

  byte_buffer text_;
  mutable std::vector<std::size_t> ends_;  ///< where each line ends in text_, its LF included
  mutable bool ends_found_ = false;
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
[[nodiscard]] line_buffer read_line_buffer(std::string_view file_name, byte_buffer bytes);

}  // namespace sakubun
