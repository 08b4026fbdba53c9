// Rewrites the frame's lines into the sink: on the caller's thread, or, where the front end
// lends a second thread and the frame is large, on both, each taking the next part of the
// frame that neither has taken (part_queue.h), the caller's thread handing all of them to the
// sink in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "composition.h"
#include "definition_table.h"
#include "expansion.h"

namespace sakubun {

/// What a frame is rewritten with.
struct frame_rewriting {
  std::string_view frame;
  const definition_table& word_table;
  const definition_table& phrase_table;
  const expansion_table& expansions;
  substitution_engine& engine;
  expansion_observer* observer = nullptr;
};

/// Hands every line of `rewriting.frame`, rewritten, to `sink` in order. Throws run_error on
/// the first fault in the frame, the lines before it handed on. Returns whether phrase key
/// `0` matched in any line (its table's byte order mark is then no slip).
bool rewrite_frame(const frame_rewriting& rewriting, const line_sink& sink,
                   const side_by_side& two_threads);

}  // namespace sakubun
