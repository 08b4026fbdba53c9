#include "trace_recorder.h"

#include <algorithm>

namespace sakubun::web {
namespace {

// Appends the part of `map` within [from, to), moved to start at `at`, with `owner` filled in
// by `own`.
template <typename Own>
void copy_part(const span_map& map, std::size_t from, std::size_t to, std::size_t at, span_map& out,
               Own own) {
  auto first = std::upper_bound(map.begin(), map.end(), from,
                                [](std::size_t x, const owned_span& s) { return x < s.end; });
  for (auto s = first; s != map.end() && s->begin < to; ++s) {
    const std::size_t begin = std::max(s->begin, from), end = std::min(s->end, to);
    if (begin < end) out.push_back({begin - from + at, end - from + at, own(s->owner)});
  }
}

// Appends a span, joining it to the last one when that has the same owner and ends there.
void append(span_map& out, owned_span span) {
  if (span.begin == span.end) return;
  if (!out.empty() && out.back().owner == span.owner && out.back().end == span.begin) {
    out.back().end = span.end;
    return;
  }
  out.push_back(span);
}

// The owner of the byte at `at` in `map`.
span_owner owner_at(const span_map& map, std::size_t at) {
  auto found = std::upper_bound(map.begin(), map.end(), at,
                                [](std::size_t x, const owned_span& s) { return x < s.end; });
  return found == map.end() ? span_owner{} : found->owner;
}

}  // namespace

void trace_recorder::tables_loaded(const definition_table& words, const definition_table& phrases) {
  words_ = &words;
  phrases_ = &phrases;
}

void trace_recorder::phrase_drawn(std::size_t phrase, std::size_t choice) {
  in_line_ = false;
  const definition_entry& entry = phrases_->entries[phrase];
  phrases_drawn_.resize(phrase + 1);
  phrase_record& record = phrases_drawn_[phrase];
  record.key.assign(entry.key);
  record.line = entry.line_index + 1;
  record.choice = choice;
  record.phrase.assign(entry.alternatives[choice]);
  current_.clear();
  append(current_, {0, record.phrase.size(), {}});
}

void trace_recorder::phrase_filled(std::size_t phrase, std::string_view expansion) {
  phrase_record& record = phrases_drawn_[phrase];
  record.expansion.assign(expansion);
  record.words_in_expansion = std::move(current_);
  current_.clear();
}

void trace_recorder::line_started(std::string_view line) {
  in_line_ = true;
  current_.clear();
  append(current_, {0, line.size(), {}});
}

void trace_recorder::rule_started(std::size_t rule, std::size_t choice) {
  rule_ = rule;
  choice_ = choice;
  matches_.clear();
  match_pieces_.clear();
}

void trace_recorder::add_piece(std::size_t first, owned_span piece) {
  // Joined only to a piece of the same match.
  if (match_pieces_.size() > first && piece.begin != piece.end &&
      match_pieces_.back().owner == piece.owner && match_pieces_.back().end == piece.begin) {
    match_pieces_.back().end = piece.end;
    return;
  }
  if (piece.begin != piece.end) match_pieces_.push_back(piece);
}

void trace_recorder::matched(std::size_t start, std::size_t end, std::size_t out_start,
                             std::size_t out_end, std::span<const written_piece> pieces) {
  const std::size_t first = match_pieces_.size();
  if (!in_line_) {
    // A word's whole replacement is the word's, group references and escapes included.
    const auto word = static_cast<std::int32_t>(phrases_drawn_.back().words.size());
    add_piece(first, {out_start, out_end, {-1, word, 0}});
    matches_.push_back({start, end, out_end, first, match_pieces_.size()});
    return;
  }
  // A phrase key's replacement is its expansion: its words keep their places through the
  // text written as it is, and an escape belongs to whoever wrote its backslash. What a group
  // reference copies is the phrase's own.
  const phrase_record& phrase = phrases_drawn_[rule_];
  const span_owner own{static_cast<std::int32_t>(rule_), -1, next_instance_++};
  auto in_phrase = [&own](span_owner word) {
    return span_owner{own.phrase, word.word, own.instance};
  };
  const span_map& source = phrase.words_in_expansion;
  std::size_t at = out_start;
  for (const written_piece& piece : pieces) {
    if (piece.group >= 0) {
      add_piece(first, {at, at + piece.size, own});
    } else if (piece.size == piece.source_end - piece.source_begin) {
      copy_part(source, piece.source_begin, piece.source_end, at, match_pieces_, in_phrase);
    } else {
      add_piece(first, {at, at + piece.size, in_phrase(owner_at(source, piece.source_begin))});
    }
    at += piece.size;
  }
  matches_.push_back({start, end, out_end, first, match_pieces_.size()});
}

void trace_recorder::rule_applied(std::size_t rule) {
  if (!in_line_) {
    const definition_entry& entry = words_->entries[rule];
    phrases_drawn_.back().words.push_back({std::string(entry.key), entry.line_index + 1, choice_,
                                           std::string(entry.alternatives[choice_]),
                                           matches_.size()});
  }
  replace_matches(current_);
  matches_.clear();
  match_pieces_.clear();
}

// Rebuilds `map` for the new text: the text between matches keeps its owners, moved by
// what the matches before it added or took away; each match's place goes to its pieces.
void trace_recorder::replace_matches(span_map& map) {
  span_map& rebuilt = rebuilt_;
  rebuilt.clear();
  rebuilt.reserve(map.size() + 2 * matches_.size());
  auto keep = [&](std::size_t from, std::size_t to, std::size_t at) {
    copy_part(map, from, to, at, rebuilt, [](span_owner owner) { return owner; });
  };
  std::size_t copied = 0;   // old text before this is done
  std::size_t written = 0;  // new text before this is done
  for (pending_match& match : matches_) {
    keep(copied, match.start, written);
    written += match.start - copied;
    for (std::size_t k = match.first_piece; k < match.last_piece; ++k) {
      append(rebuilt, match_pieces_[k]);
    }
    written = match.out_end;
    copied = match.end;
  }
  const std::size_t old_size = map.empty() ? 0 : map.back().end;
  keep(copied, old_size, written);
  // The old map's memory serves the next rebuilding.
  map.swap(rebuilt);
}

void trace_recorder::line_finished() {
  lines_.push_back(std::move(current_));
  current_.clear();
  in_line_ = false;
}

}  // namespace sakubun::web
