// Where few plain phrase keys stand in most lines, compose() rewrites many frame lines at
// once; with an observer it rewrites them one by one. Both must write the same lines.
#include "composition.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

// The frame as compose() writes it, each line's end marked, with the same draws each time.
std::string composed(const std::string& words, const std::string& phrases,
                     const std::string& frame, expansion_observer* observer) {
  std::string out;
  std::mt19937_64 generator(42);
  const auto bytes = [](const std::string& text) { return [&text] { return byte_buffer(text); }; };
  const diagnostic_list warnings = compose(
      {.words = bytes(words), .phrases = bytes(phrases), .frame = bytes(frame)},
      {.line = [&](std::string_view line) { out.append(line) += "|"; },
       .lines =
           [&](std::string_view lines) {
             for (const char c : lines) {
               out += c;
               if (c == '\n') out += '|';
             }
             if (!lines.empty() && lines.back() != '\n') out += '|';
           }},
      std::ref(generator), observer);
  EXPECT_TRUE(warnings.empty());
  return out;
}

TEST(compose, rewrites_many_lines_at_once_as_it_rewrites_each) {
  // Particles that stand in most lines, one whose phrase brings in a later key, one that
  // goes away; lines without a key between them, and far more of them than are rewritten
  // at once, the last without an LF.
  const std::string words = "語:花,鳥\n";
  const std::string phrases = "の:が語,は\nが:を\nは:\nです:だ。\n";
  const std::string lines[] = {"私の本です。\n", "何もない行\n", "\n", "ののの\n",
                               "花が咲くのです\n", "はがのはがの\n"};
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

}  // namespace
}  // namespace sakubun
