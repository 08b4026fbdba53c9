// The whole composition from the three files' bytes to the rewritten lines, without the
// operating system: the console program and the WebAssembly engine both run it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "byte_buffer.h"
#include "definition_table.h"
#include "diagnostic.h"
#include "expansion.h"

namespace sakubun {

// The one place the files' names are written: the console opens them, diagnostics name them,
// and the engine module hands them to the page.
inline constexpr std::string_view word_file_name = "文字列.txt";
inline constexpr std::string_view phrase_file_name = "構文.txt";
inline constexpr std::string_view frame_file_name = "構文２.txt";
inline constexpr std::string_view output_file_name = "出力.txt";

/// The contents of one input file, read when it is first needed: a read fault then comes in
/// the same order as the other faults of that file. May throw run_error.
using file_bytes = std::function<byte_buffer()>;

/// Where the rewritten frame goes, as soon as each part of it is finished.
struct line_sink {
  /// One rewritten line, its LF included if it has one; a replacement may have put more LFs
  /// inside it.
  std::function<void(std::string_view line)> line;
  /// Many lines at a time, each ending with its LF (only the frame's last line may lack one)
  /// and none with an LF put inside: lines that no key touched, or lines rewritten where no
  /// key can put one inside. With an observer, `line` takes every line, one by one, instead.
  std::function<void(std::string_view lines)> lines;
};

/// Runs `side` on a thread of its own and `main` on the caller's, and returns once both have
/// ended; or returns false at once, running neither, where no second thread can be had. A
/// front end that has no threads to lend gives none (an empty function).
using side_by_side =
    std::function<bool(const std::function<void()>& side, const std::function<void()>& main)>;

/// The three inputs of a composition.
struct composition_files {
  file_bytes words;    ///< 文字列.txt
  file_bytes phrases;  ///< 構文.txt
  file_bytes frame;    ///< 構文２.txt
};

/// What a finished composition was made of, for checks that look at it afterwards.
struct composition_parts {
  const definition_table& words;
  const definition_table& phrases;
  std::string_view frame;  ///< the frame's text, with LF line endings
  const expansion_table& expansions;
  /// The engine that composed, with the keys it compiled.
  substitution_engine& engine;
};

/// Looks at a finished composition and gives notes to tell after its warnings.
using composition_checks = std::function<diagnostic_list(const composition_parts&)>;

/// Reads and checks the files, draws the phrases and words from `random`, and hands every
/// rewritten frame line to `sink` in order. Returns the warnings to give once the output is
/// complete (empty when there are none). Throws run_error, with the fault and its notes, on
/// the first fault; the lines before it have reached the sink. `observer`, when given, is
/// told every draw and every match (see expansion_observer); without one the composition
/// costs nothing more. With `two_threads`, a large frame is rewritten on two threads; the
/// sink is called from the caller's thread alone, with the same lines in the same order.
/// `checks`, when given, runs once the last line has reached the sink, and its notes follow
/// the warnings; a fault it throws is the caller's.
[[nodiscard]] diagnostic_list compose(const composition_files& files, const line_sink& sink,
                                      const random_bits& random,
                                      expansion_observer* observer = nullptr,
                                      const side_by_side& two_threads = {},
                                      const composition_checks& checks = {});

}  // namespace sakubun
