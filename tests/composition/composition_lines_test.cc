// Where few plain phrase keys stand in most lines, compose() rewrites many frame lines at
// once; with an observer it rewrites them one by one; with a second thread lent, a large
// frame is rewritten on two. All must hand the sink the same lines, and the same fault.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>

#include "composition.h"
#include "diagnostic.h"

namespace sakubun {
namespace {

// Watches nothing: only makes compose() take every line one by one.
class line_by_line final : public expansion_observer {
 public:
  void tables_loaded(const definition_table&, const definition_table&) override {}
  void phrase_drawn(std::size_t, std::size_t) override {}
  void phrase_filled(std::size_t, std::string_view) override {}
  void line_started(std::string_view) override {}
  void rule_started(std::size_t, std::size_t) override {}
  void matched(std::size_t, std::size_t, std::size_t, std::size_t,
               std::span<const written_piece>) override {}
  bool needs_pieces() const override { return false; }
  void rule_applied(std::size_t) override {}
};

// Lends a second thread, as the console program does.
bool two_threads(const std::function<void()>& side, const std::function<void()>& main) {
  std::thread second(side);
  main();
  second.join();
  return true;
}

// What compose() handed the sink, each line's end marked, with the same draws each time,
// and the fault's diagnostics, if it stopped at one.
struct composed_text {
  std::string lines;
  diagnostic_list fault;
};

composed_text compose_with(const std::string& words, const std::string& phrases,
                           const std::string& frame, expansion_observer* observer,
                           const side_by_side& threads = {}) {
  composed_text out;
  std::mt19937_64 generator(42);
  const auto bytes = [](const std::string& text) { return [&text] { return byte_buffer(text); }; };
  try {
    const diagnostic_list warnings =
        compose({.words = bytes(words), .phrases = bytes(phrases), .frame = bytes(frame)},
                {.line = [&](std::string_view line) { out.lines.append(line) += "|"; },
                 .lines =
                     [&](std::string_view lines) {
                       for (const char c : lines) {
                         out.lines += c;
                         if (c == '\n') out.lines += '|';
                       }
                       if (!lines.empty() && lines.back() != '\n') out.lines += '|';
                     }},
                std::ref(generator), observer, threads);
    EXPECT_TRUE(warnings.empty()) << warnings.front().message;
  } catch (const run_error& fault) {
    out.fault = fault.diagnostics();
  }
  return out;
}

std::string composed(const std::string& words, const std::string& phrases, const std::string& frame,
                     expansion_observer* observer) {
  composed_text out = compose_with(words, phrases, frame, observer);
  EXPECT_TRUE(out.fault.empty());
  return out.lines;
}

TEST(compose, rewrites_many_lines_at_once_as_it_rewrites_each) {
  // Particles that stand in most lines, one whose phrase brings in a later key, one that
  // goes away; lines without a key between them, and far more of them than are rewritten
  // at once, the last without an LF.
  const std::string words = "語:花,鳥\n";
  const std::string phrases = "の:が語,は\nが:を\nは:\nです:だ。\n";
  const std::string lines[] = {"私の本です。\n", "何もない行\n",     "\n",
                               "ののの\n",       "花が咲くのです\n", "はがのはがの\n"};
  std::mt19937 random(9);
  std::string frame;
  while (frame.size() < 100'000) frame += lines[random() % std::size(lines)];
  frame += "最後の行です";
  line_by_line observer;
  const std::string expected = composed(words, phrases, frame, &observer);
  EXPECT_EQ(composed(words, phrases, frame, nullptr), expected);
  // の became が and a word, and the が brought in went on to become を.
  EXPECT_TRUE(expected.find("|を花を花を花\n|") != std::string::npos ||
              expected.find("|を鳥を鳥を鳥\n|") != std::string::npos)
      << expected.substr(0, 200);
}

// A line that a replacement made into more goes to the sink as one line, so that its echo
// gets one more line ending after it, not after each of its lines.
TEST(compose, hands_on_a_line_made_into_more_as_one_line) {
  const struct {
    std::string phrases, expected;
  } cases[] = {
      {"の:が\\n\n", "私が\n本です\n|何もない\n|"},
      {"の:が\n", "私が本です\n|何もない\n|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrases);
    EXPECT_EQ(composed("", c.phrases, "私の本です\n何もない\n", nullptr), c.expected);
  }
}

// A last line without an LF that its keys empty is still a line, handed on (and so echoed)
// as an empty line, however many keys there are and of whatever kind.
TEST(compose, hands_on_an_emptied_last_line_as_a_line) {
  std::string many_keys;
  for (int k = 0; k < 40; ++k) many_keys += "鍵" + std::to_string(k) + ":x\n";
  const std::string phrases[] = {"abc:\n", many_keys + "abc:\n", "ab+c:\n"};
  for (const std::string& p : phrases) {
    SCOPED_TRACE(p.substr(0, 20));
    EXPECT_EQ(composed("", p, "xyz\nabc", nullptr), "xyz\n||");
    EXPECT_EQ(composed("", p, "abc", nullptr), "|");
  }
}

TEST(compose, rewrites_a_large_frame_on_two_threads_as_on_one) {
  // Few plain keys (many lines at once), many keys of every kind (line by line), and a key
  // whose search is stopped on one line deep in the frame, far into the parts the second
  // thread takes: the lines before that one, and that fault, come as on one thread.
  const std::string many_a(40, 'a');
  struct grammar {
    std::string name, words, phrases, odd_line, first_line;
  } grammars[] = {
      {"few plain keys", "語:花,鳥\n", "の:が語,は\nが:を\nは:\nです:だ。\n", "", ""},
      {"keys of every kind", "語:花,鳥\n",
       "本:語の本\n[一-龥]{2,}:熟語\n(?i)ok:了解\n(が|を)の:\\1\n「[^」]*」:引用\n", "", ""},
      {"a search stopped deep in the frame", "", "(a|aa)*c:z\nの:が\n", many_a + "!c\n", ""},
      {"a key in the first line alone", "", "最初:始め\n", "", "最初の行\n"},
      {"a replacement that makes a line into two", "", "の:が\\n\n", "", ""},
  };
  const std::string lines[] = {"私の本です。\n", "何もない行\n",         "\n",
                               "ののの OK\n",    "「花」が咲くのです\n", "漢字熟語の行\n"};
  for (const grammar& g : grammars) {
    SCOPED_TRACE(g.name);
    std::mt19937 random(5);
    std::string frame = g.first_line;
    while (frame.size() < (std::size_t{5} << 20)) {
      frame += lines[random() % std::size(lines)];
      if (!g.odd_line.empty() && frame.size() > (std::size_t{4} << 20)) {
        frame += g.odd_line;
        break;
      }
    }
    frame += "最後の行です";
    const composed_text one = compose_with(g.words, g.phrases, frame, nullptr);
    const composed_text two = compose_with(g.words, g.phrases, frame, nullptr, two_threads);
    EXPECT_EQ(two.lines.size(), one.lines.size());
    EXPECT_TRUE(two.lines == one.lines) << "the lines differ";
    EXPECT_EQ(two.fault.empty(), g.odd_line.empty());
    ASSERT_EQ(two.fault.size(), one.fault.size());
    for (std::size_t k = 0; k < one.fault.size(); ++k) {
      EXPECT_EQ(two.fault[k].line, one.fault[k].line);
      EXPECT_EQ(two.fault[k].column, one.fault[k].column);
      EXPECT_EQ(two.fault[k].file, one.fault[k].file);
    }
  }
}

// A frame of `size` bytes in lines of 64, the key 鍵 only in one line halfway through.
std::string frame_with_a_key_halfway(std::size_t size) {
  std::string frame;
  frame.reserve(size + 64);
  while (frame.size() < size) frame += std::string(63, 'a') + '\n';
  frame.resize(size);
  frame.replace(size / 2 / 64 * 64, 3, "鍵");
  return frame;
}

TEST(compose, lends_a_second_thread_to_a_frame_of_four_mebibytes_and_few_keys) {
  // At most one key for every 256 bytes of the frame: the second thread's copy of them costs
  // little beside it.
  constexpr std::size_t threshold = std::size_t{4} << 20;
  const struct {
    std::size_t frame_size, other_keys;
    int calls;
  } cases[] = {
      {threshold - 1, 0, 0},
      {threshold, 0, 1},
      {threshold, threshold / 256 - 1, 1},
      {threshold, threshold / 256, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame_size) + " bytes, " + std::to_string(c.other_keys) +
                 " other keys");
    std::string phrases = "鍵:錠\n";
    for (std::size_t k = 0; k < c.other_keys; ++k) phrases += "無" + std::to_string(k) + ":x\n";
    int calls = 0;
    const auto counting = [&](const std::function<void()>& side,
                              const std::function<void()>& main) {
      ++calls;
      return two_threads(side, main);
    };
    const composed_text out =
        compose_with("", phrases, frame_with_a_key_halfway(c.frame_size), nullptr, counting);
    EXPECT_TRUE(out.fault.empty());
    EXPECT_NE(out.lines.find("錠"), std::string::npos);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(compose, counts_the_first_phrase_key_as_matched_where_only_the_second_thread_matched_it) {
  // Behind a byte-order mark the first phrase key is "\uFEFF鍵", which a frame rarely holds:
  // here only in lines the second thread rewrites. Lines of a mebibyte make a part each, so
  // that the second thread, run to its end before the first goes on, takes all but the first.
  const auto side_first = [](const std::function<void()>& side, const std::function<void()>& main) {
    std::thread(side).join();
    main();
    return true;
  };
  const std::string long_line(std::size_t{1} << 20, 'a');
  std::string frame = long_line + "\n";
  for (int line = 0; line < 4; ++line) frame += long_line + "\uFEFF鍵\n";
  const composed_text one = compose_with("", "\uFEFF鍵:錠\n", frame, nullptr);
  const composed_text two = compose_with("", "\uFEFF鍵:錠\n", frame, nullptr, side_first);
  EXPECT_TRUE(two.fault.empty());
  EXPECT_TRUE(two.lines == one.lines) << "the lines differ";
  EXPECT_NE(two.lines.find("錠"), std::string::npos);
}

}  // namespace
}  // namespace sakubun
