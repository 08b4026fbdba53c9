#include "frame_rewriting.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "byte_search.h"
#include "expansion_diagnostic.h"
#include "part_queue.h"

namespace sakubun {
namespace {

// About how many bytes of lines are rewritten at once, where they can be: enough that a
// key's search runs long, few enough that they stay in the fastest cache.
constexpr std::size_t lines_at_once_size = std::size_t{16} << 10;

// About how many bytes of the frame each thread takes at a time, where two share it: enough
// that handing a part over costs little, few enough that a part waiting for its turn holds
// little memory, and that the first part, which this thread makes alone, and the last, which
// one thread may still be making when the other is done, are short.
constexpr std::size_t part_size = std::size_t{32} << 10;

// How large a frame is rewritten on two threads, where the front end lends a second one.
constexpr std::size_t two_threads_from = std::size_t{4} << 20;

// Where the line that starts at `start` ends, its LF included.
std::size_t end_of_line_at(std::string_view text, std::size_t start) {
  const std::size_t lf = find_line_feed(text, start);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

// Where the last line of `text` starts: after its last LF but one that ends the text.
std::size_t start_of_last_line(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t lf = find_last_line_feed(text, text.size() - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

// One line of the frame: where it starts, and where it ends (after its LF).
struct line_span {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The line that holds `at`, looking from `from`, a line's start, on. Where a key may occur
// every line or two, going forward line by line finds the line's end as well; where it is
// further off, one search goes back from `at`.
line_span line_holding(std::string_view text, std::size_t at, std::size_t from) {
  if (at >= text.size()) return {.start = text.size(), .end = text.size()};
  for (int lines = 0; lines < 2; ++lines) {
    const std::size_t lf = find_line_feed(text, from);
    if (lf == std::string_view::npos) return {.start = from, .end = text.size()};
    if (lf >= at) return {.start = from, .end = lf + 1};
    from = lf + 1;
  }
  const std::size_t lf_before = find_last_line_feed(text, at);
  const std::size_t start =
      lf_before == std::string_view::npos ? from : std::max(from, lf_before + 1);
  return {.start = start, .end = end_of_line_at(text, at)};
}

// The index of the line that starts at `start`, counted from 0. Only a fault needs it, so it
// is counted then, not kept up to date line by line.
std::size_t lines_before(std::string_view text, std::size_t start) {
  return static_cast<std::size_t>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
}

// Whole lines that no key touches. A watcher sees each of them start, with nothing written
// into it, so it gets them one by one; otherwise the sink takes them all at once.
void pass_unchanged(std::string_view lines, const line_sink& sink, expansion_observer* observer) {
  if (observer == nullptr) {
    sink.lines(lines);
    return;
  }
  for (std::size_t start = 0; start < lines.size();) {
    const std::string_view line = lines.substr(start, end_of_line_at(lines, start) - start);
    observer->line_started(line);
    sink.line(line);
    start += line.size();
  }
}

// Rewrites frame lines with one expansion table and one engine, which no other thread uses.
class part_rewriter {
 public:
  explicit part_rewriter(const frame_rewriting& with)
      : with_(with),
        // Where no key can reach across a line's end, many lines are rewritten at once: each
        // key then costs one search of them all rather than a search in each line.
        many_lines_at_once_(with.observer == nullptr &&
                            can_rewrite_lines_in_place(with.expansions, with.engine)),
        // Where no line can become more lines, a rewritten one goes to the sink as lines do,
        // and joins those about it where a part waits for its turn.
        line_ends_alone_(with.observer == nullptr &&
                         rewriting_leaves_line_ends_alone(with.expansions, with.engine)),
        last_line_start_(start_of_last_line(with.frame)) {}

  // Hands the lines from `from` to `to` (where lines start) to `sink`, rewritten. Stretches
  // of lines where no key can occur go to the sink as they are, many lines at a time; only a
  // line where a key may occur is copied and rewritten. Searching the frame as a whole spares
  // the work of a line for each line.
  void rewrite(std::size_t from, std::size_t to, const line_sink& sink) {
    const std::string_view frame = with_.frame.substr(0, to);
    std::size_t start = from;
    while (start < frame.size()) {
      try {
        const std::size_t possible =
            start + first_possible_rewrite(frame.substr(start), with_.expansions, with_.engine);
        const line_span line = line_holding(frame, possible, start);
        if (line.start > start) {
          pass_unchanged(frame.substr(start, line.start - start), sink, with_.observer);
          start = line.start;
          if (start == frame.size()) break;
        }
        // The frame's last line, where it has no LF, is rewritten alone: emptied, it is still a
        // line to echo, which lines handed on together cannot tell.
        const std::size_t whole_lines_end = frame.ends_with('\n') ? frame.size() : last_line_start_;
        if (many_lines_at_once_ && start >= one_by_one_until_ && line.end <= whole_lines_end) {
          const std::size_t end = end_of_line_at(
              frame,
              std::min(whole_lines_end, std::max(line.end, line.start + lines_at_once_size)) - 1);
          text_.assign(frame.substr(line.start, end - line.start));
          if (rewrite_lines_in_place(text_, with_.expansions, with_.engine)) {
            sink.lines(text_);
            start = end;
            continue;
          }
          // A fault in one of them: the lines one by one tell which.
          one_by_one_until_ = end;
        }
        // The line where a key may occur.
        text_.assign(frame.substr(line.start, line.end - line.start));
        rewrite_line_in_place(text_, with_.expansions, with_.engine, with_.observer,
                              std::max(possible, line.start) - line.start);
        if (line_ends_alone_ && !text_.empty()) {
          sink.lines(text_);
        } else {
          sink.line(text_);
        }
        start = line.end;
      } catch (const expansion_error& error) {
        const std::string_view line = frame.substr(start, end_of_line_at(frame, start) - start);
        throw run_error(describe_expansion_fault(
            error, with_.word_table, with_.phrase_table,
            frame_line{frame_file_name, lines_before(with_.frame, start), line}));
      }
    }
  }

 private:
  const frame_rewriting& with_;
  const bool many_lines_at_once_;
  const bool line_ends_alone_;
  const std::size_t last_line_start_;  // of the whole frame
  std::size_t one_by_one_until_ = 0;
  std::string text_;  // one buffer for every rewritten line
};

// What a thread made of one part of the frame, waiting to go to the sink: its lines. Lines no key
// touched stay where they are in the frame; only rewritten ones are copied.
struct finished_part {
  struct piece {
    std::string_view in_frame;  ///< lines of the frame itself; empty: the next text piece
    std::size_t text_end = 0;   ///< where in text the piece ends, if it is there
    bool one_line = false;      ///< for sink.line rather than sink.lines
  };
  std::string_view frame;
  std::string text;
  std::vector<piece> pieces;

  void clear() {
    text.clear();
    pieces.clear();
  }

  [[nodiscard]] line_sink recorder() {
    return {.line = [this](std::string_view line) { add(line, true); },
            .lines = [this](std::string_view lines) { add(lines, false); }};
  }

  void hand_to(const line_sink& sink) const {
    std::size_t start = 0;
    for (const piece& p : pieces) {
      std::string_view view = p.in_frame;
      if (view.empty()) {
        view = std::string_view(text).substr(start, p.text_end - start);
        start = p.text_end;
      }
      if (p.one_line) {
        sink.line(view);
      } else {
        sink.lines(view);
      }
    }
  }

 private:
  void add(std::string_view bytes, bool one_line) {
    // Long stretches of the frame, which outlives the part, are kept as views, not copied;
    // shorter ones join the lines about them, so that the sink takes a part in a few calls
    // rather than in one for each stretch.
    if (bytes.size() >= copied_below && std::less_equal<>()(frame.data(), bytes.data()) &&
        std::less_equal<>()(bytes.data() + bytes.size(), frame.data() + frame.size())) {
      pieces.push_back({.in_frame = bytes, .text_end = 0, .one_line = one_line});
      return;
    }
    text.append(bytes);
    if (!one_line && !pieces.empty() && pieces.back().in_frame.empty() && !pieces.back().one_line) {
      pieces.back().text_end = text.size();
      return;
    }
    pieces.push_back({.in_frame = {}, .text_end = text.size(), .one_line = one_line});
  }

  // Stretches of the frame shorter than this are copied to join the lines about them.
  static constexpr std::size_t copied_below = std::size_t{4} << 10;
};

// Rewrites the parts between `cuts` from `first_part` on, on two threads: this one with
// `rewriter`, the side thread with an engine and phrase keys of its own, through a queue of
// parts (part_queue.h). The caller's thread also hands the parts to the sink in order, and
// makes a part straight into the sink when it is the next to go. So the caller's thread, which
// also writes, rewrites less where writing takes long, and neither waits long for the other.
// Returns whether both threads ran (false: neither did), and in `side_matched` whether phrase
// key 0 matched on the side thread.
bool rewrite_on_two_threads(const frame_rewriting& rewriting, part_rewriter& rewriter,
                            const std::vector<std::size_t>& cuts, std::size_t first_part,
                            const line_sink& sink, const side_by_side& two_threads,
                            bool& side_matched) {
  // Room for the side thread to run a few parts ahead while this one hands parts on, which
  // takes it longer than making them: with fewer, the side thread waits for a free place.
  finished_part blank;
  blank.frame = rewriting.frame;
  part_queue<finished_part, 8> queue(first_part, cuts.size() - 1, blank);
  std::exception_ptr main_fault;

  auto side = [&] {
    // The phrase keys' own sequence and engine: the table's entries are read, never changed.
    // Nothing may leave a thread as an exception: a fault goes where its part would have.
    std::exception_ptr setup_fault;
    expansion_table expansions;
    std::optional<substitution_engine> engine;
    std::optional<frame_rewriting> side_rewriting;
    std::optional<part_rewriter> side_rewriter;
    try {
      expansions.entries = rewriting.expansions.entries;
      engine.emplace(rewriting.engine.limits());
      side_rewriting.emplace(frame_rewriting{rewriting.frame, rewriting.word_table,
                                             rewriting.phrase_table, expansions, *engine});
      side_rewriter.emplace(*side_rewriting);
    } catch (...) {
      setup_fault = std::current_exception();
    }
    queue.make_ahead([&](std::size_t part, finished_part& place) {
      place.clear();
      if (setup_fault) std::rethrow_exception(setup_fault);
      side_rewriter->rewrite(cuts[part], cuts[part + 1], place.recorder());
    });
    side_matched = phrase_key_matched(expansions, 0);
  };

  auto main = [&] {
    try {
      queue.hand_on_in_order(
          [&](std::size_t part, finished_part& place) {
            place.clear();
            rewriter.rewrite(cuts[part], cuts[part + 1], place.recorder());
          },
          [&](std::size_t part) { rewriter.rewrite(cuts[part], cuts[part + 1], sink); },
          [&](const finished_part& place) { place.hand_to(sink); });
    } catch (...) {
      main_fault = std::current_exception();
    }
  };

  if (!two_threads(side, main)) return false;
  if (main_fault) std::rethrow_exception(main_fault);
  return true;
}

}  // namespace

bool rewrite_frame(const frame_rewriting& rewriting, const line_sink& sink,
                   const side_by_side& two_threads) {
  const std::string_view frame = rewriting.frame;
  // Two threads where the frame is large and the keys few enough for the second thread's
  // own copy of them to cost little beside it; never for a watcher, which sees one thread.
  if (two_threads && rewriting.observer == nullptr && frame.size() >= two_threads_from &&
      rewriting.expansions.entries.size() <= frame.size() / 256) {
    std::vector<std::size_t> cuts = {0};
    while (cuts.back() < frame.size()) {
      cuts.push_back(end_of_line_at(frame, std::min(frame.size(), cuts.back() + part_size) - 1));
    }
    // The first part on this thread, alone: its first line checks every key, and after it
    // the frame tells where a key may next occur. Where none can, as when a grammar's keys
    // are absent from the text, a second thread would only add to the work.
    part_rewriter rewriter(rewriting);
    rewriter.rewrite(0, cuts[1], sink);
    const std::string_view rest = frame.substr(cuts[1]);
    if (first_possible_rewrite(rest, rewriting.expansions, rewriting.engine) == rest.size()) {
      sink.lines(rest);
      return phrase_key_matched(rewriting.expansions, 0);
    }
    bool side_matched = false;
    if (rewrite_on_two_threads(rewriting, rewriter, cuts, 1, sink, two_threads, side_matched)) {
      return side_matched || phrase_key_matched(rewriting.expansions, 0);
    }
    rewriter.rewrite(cuts[1], frame.size(), sink);
    return phrase_key_matched(rewriting.expansions, 0);
  }
  part_rewriter(rewriting).rewrite(0, frame.size(), sink);
  return phrase_key_matched(rewriting.expansions, 0);
}

}  // namespace sakubun
