// Records where every piece of a composed text came from: which phrase and word each key
// drew, and for each rewritten line which bytes each phrase key's expansion and each word in
// it occupy. A byte belongs to the key that wrote it last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expansion.h"

namespace sakubun::web {

/// Who wrote a stretch of text: a phrase key's expansion (one match of it: `instance`), and
/// inside it one of that phrase's words. -1 for none: the frame's or the phrase's own text.
struct span_owner {
  std::int32_t phrase = -1;
  std::int32_t word = -1;  ///< index into the phrase's words
  std::uint32_t instance = 0;
  bool operator==(const span_owner&) const = default;
};

/// Bytes [begin, end) of a text and who wrote them.
struct owned_span {
  std::size_t begin = 0;
  std::size_t end = 0;
  span_owner owner;
};

/// A whole text cut into owned spans, in order, without gaps.
using span_map = std::vector<owned_span>;

/// A word key that changed a phrase, and the word it drew. Copied out of the tables, which
/// live only as long as the composition.
struct word_record {
  std::string key;
  std::size_t line = 0;  ///< 1-based, in the word file
  std::size_t choice = 0;
  std::string word;        ///< as written
  std::size_t places = 0;  ///< how many matches it replaced
};

struct phrase_record {
  std::string key;
  std::size_t line = 0;  ///< 1-based, in the phrase file
  std::size_t choice = 0;
  std::string phrase;  ///< as written
  std::string expansion;
  std::vector<word_record> words;  ///< the word keys that changed it, in table order
  span_map words_in_expansion;     ///< owners name only words
};

class trace_recorder final : public expansion_observer {
 public:
  void tables_loaded(const definition_table& words, const definition_table& phrases) override;
  void phrase_drawn(std::size_t phrase, std::size_t choice) override;
  void phrase_filled(std::size_t phrase, std::string_view expansion) override;
  void line_started(std::string_view line) override;
  void rule_started(std::size_t rule, std::size_t choice) override;
  void matched(std::size_t start, std::size_t end, std::size_t out_start, std::size_t out_end,
               std::span<const written_piece> pieces) override;
  void rule_applied(std::size_t rule) override;

  /// The line just rewritten is complete: its spans are kept as line_spans().back().
  void line_finished();

  /// One per phrase key filled so far, in table order.
  [[nodiscard]] const std::vector<phrase_record>& phrases() const { return phrases_drawn_; }
  /// One per finished line: its spans, those of the frame's own text included.
  [[nodiscard]] const std::vector<span_map>& line_spans() const { return lines_; }

 private:
  struct pending_match {
    std::size_t start, end;  ///< in the old text
    std::size_t out_end;     ///< in the new text
    /// Where in match_pieces_ its pieces start and end: who wrote each part of the
    /// replacement, at its place in the new text.
    std::size_t first_piece, last_piece;
  };
  void replace_matches(span_map& map);
  // Appends a piece of the match whose pieces start at `first`.
  void add_piece(std::size_t first, owned_span piece);

  // Valid while the composition runs.
  const definition_table* words_ = nullptr;
  const definition_table* phrases_ = nullptr;
  std::vector<phrase_record> phrases_drawn_;
  std::vector<span_map> lines_;
  bool in_line_ = false;  ///< the rules are phrase keys (else word keys)
  span_map current_;      ///< the text being rewritten or filled
  std::uint32_t next_instance_ = 0;
  // The rule being applied and its matches.
  std::size_t rule_ = 0;
  std::size_t choice_ = 0;
  std::vector<pending_match> matches_;
  /// The pieces of every match in matches_, one list for all, kept from rule to rule so
  /// that a match costs no memory of its own.
  span_map match_pieces_;
  span_map rebuilt_;  ///< the next map of the text, made while the old one is read
};

}  // namespace sakubun::web
