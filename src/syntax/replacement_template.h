// A replacement parsed into literal pieces and group references, checked against its key.
#pragma once

#include <pcre2.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun {

/// A stretch of what one match wrote: `size` bytes copied from the match's group `group`, or
/// (group -1) written by the replacement's own text at bytes [source_begin, source_end) of
/// it: as many bytes as it wrote, or fewer or more for an escape such as \t or \x{3042}.
struct written_piece {
  std::size_t size = 0;
  int group = -1;
  std::size_t source_begin = 0;
  std::size_t source_end = 0;
};

/// A key's group names (UTF-8) with their numbers.
using group_name_map = std::map<std::string, int, std::less<>>;

class replacement_template;

/// Parses `replacement` (valid UTF-8) for a key with `group_count` groups and the given
/// names. Throws substitution_error (subject replacement).
[[nodiscard]] replacement_template parse_replacement(std::string_view replacement, int group_count,
                                                     const group_name_map& group_names);

/// A replacement as pieces of text and group references, made by parse_replacement.
class replacement_template {
 public:
  /// Appends the replacement for one match; `ovector` holds the match's offsets into `text`.
  void write(std::string_view text, const PCRE2_SIZE* ovector, std::string& out) const;

  /// How many bytes write would append for that match.
  [[nodiscard]] std::size_t written_size(const PCRE2_SIZE* ovector) const;
  /// At most how many bytes write appends for a match of `match_size` bytes, whose groups
  /// all lie within it.
  [[nodiscard]] std::size_t written_size_bound(std::size_t match_size) const {
    return literal_size_ + static_cast<std::size_t>(references_) * match_size;
  }

  /// Appends to `out` the pieces that write appends for the match `ovector`, in order, each
  /// with where it came from.
  void written_pieces(const PCRE2_SIZE* ovector, std::vector<written_piece>& out) const;

  /// Whether the replacement is plain text, with no group reference.
  [[nodiscard]] bool is_literal() const { return pieces_.size() <= 1 && references_ == 0; }

 private:
  class parser;
  friend replacement_template parse_replacement(std::string_view replacement, int group_count,
                                                const group_name_map& group_names);
  replacement_template() = default;

  /// Where `size` bytes of the text of piece number `piece` were written in the replacement.
  /// Kept apart from the pieces, which write walks for every match.
  struct source_run {
    std::size_t piece = 0;
    std::size_t size = 0;
    std::size_t source_begin = 0;
    std::size_t source_end = 0;
  };
  struct piece {
    std::string text;  ///< literal text, used when group < 0
    int group = -1;
  };
  std::vector<piece> pieces_;
  std::vector<source_run> sources_;  ///< in order of pieces and of their text
  int references_ = 0;
  std::size_t literal_size_ = 0;  ///< the bytes of all literal pieces
};

}  // namespace sakubun
