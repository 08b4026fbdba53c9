// What a caller may watch of a list of keys being applied: each key that is applied, with
// the alternative it was given, and each of its matches with the pieces its replacement
// wrote and where each piece came from. A run without an observer does no work for it.
#pragma once

#include <cstddef>
#include <span>

#include "replacement_template.h"

namespace sakubun {

class substitution_observer {
 public:
  virtual ~substitution_observer() = default;

  /// Rule `rule` is about to be applied with its alternative number `choice` as its
  /// replacement. Its matches follow, then rule_applied if there was any; a rule that
  /// matched nothing leaves the text as it was.
  virtual void rule_started(std::size_t rule, std::size_t choice) = 0;

  /// One match, in order: bytes [start, end) of the text became bytes [out_start, out_end)
  /// of the new text, made of `pieces` one after another.
  virtual void matched(std::size_t start, std::size_t end, std::size_t out_start,
                       std::size_t out_end, std::span<const written_piece> pieces) = 0;

  /// Whether matched needs its `pieces`: an observer that only notes where matches went says
  /// no, and gets an empty list, which saves working them out for every match.
  [[nodiscard]] virtual bool needs_pieces() const { return true; }

  /// Whether matches side by side (each starting where the last ended) may come as one call
  /// for all of them, with no pieces: an observer that only notes where the text changed
  /// says yes, which spares a call per match where a key matches all through a text.
  [[nodiscard]] virtual bool joins_adjacent_matches() const { return false; }

  /// The new text has replaced the old one.
  virtual void rule_applied(std::size_t rule) = 0;
};

}  // namespace sakubun
