// Micro-benchmark of find_slips, which the engine's glue is to call after each composition:
// files of the grammar shape of bench/run.sh (many word keys in many phrases, a frame of
// phrase keys) and of the words-… shape (a large table of keys that stand almost nowhere).
// Each iteration uses a fresh engine, so compiling the keys is counted as well. Beside each,
// a composition of the same files, from their bytes to the last line, which the glue runs
// first: the two together are what a writer waits for.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "composition.h"
#include "definition_file.h"
#include "slip_checks.h"

namespace {

struct files {
  std::string words;
  std::string phrases;
  std::string frame;
};

std::string word_key(int i) { return "【語" + std::to_string(i) + "】"; }
std::string phrase_key(int i) { return "〈句" + std::to_string(i) + "〉"; }

// 5,000 word keys of three words, 500 phrase keys of five phrases with three word keys each,
// 2,000 frame lines each holding two phrase keys.
files grammar() {
  constexpr int word_keys = 5000;
  constexpr int phrase_keys = 500;
  files f;
  for (int i = 0; i < word_keys; ++i) {
    f.words += word_key(i) + ":花" + std::to_string(i) + ",鳥" + std::to_string(i) + ",風" +
               std::to_string(i) + "\n";
  }
  int next_word = 0;
  for (int i = 0; i < phrase_keys; ++i) {
    f.phrases += phrase_key(i) + ":";
    for (int p = 0; p < 5; ++p) {
      if (p != 0) f.phrases += ',';
      for (int w = 0; w < 3; ++w) {
        f.phrases += word_key(next_word++ % word_keys) + "の";
      }
      f.phrases += "頃、ふと思い出した。";
    }
    f.phrases += '\n';
  }
  for (int i = 0; i < 2000; ++i) {
    f.frame +=
        "　" + phrase_key(i % phrase_keys) + "そして" + phrase_key((i * 7) % phrase_keys) + "\n";
  }
  return f;
}

// `count` plain word keys of two words, one phrase using three of them, one frame line.
files key_table(int count) {
  files f;
  f.words.reserve(static_cast<std::size_t>(count) * 24);
  for (int i = 0; i < count; ++i) f.words += word_key(i) + ":あ,い\n";
  f.phrases = phrase_key(0) + ":" + word_key(1) + word_key(count / 2) + word_key(count - 1) + "\n";
  f.frame = phrase_key(0) + "\n";
  return f;
}

void run(benchmark::State& state, const files& f) {
  const sakubun::definition_table words = sakubun::load_definition_table(
      "文字列.txt", sakubun::line_buffer(sakubun::byte_buffer(f.words)));
  const sakubun::definition_table phrases = sakubun::load_definition_table(
      "構文.txt", sakubun::line_buffer(sakubun::byte_buffer(f.phrases)));
  // The files are free of slips: a note would mean the benchmark measures something else.
  {
    sakubun::substitution_engine engine;
    if (!sakubun::find_slips(words, phrases, f.frame, engine).empty()) {
      state.SkipWithError("the generated files were meant to draw no note");
      return;
    }
  }
  for (auto _ : state) {
    sakubun::substitution_engine engine;
    benchmark::DoNotOptimize(sakubun::find_slips(words, phrases, f.frame, engine));
  }
}

void compose_files(benchmark::State& state, const files& f) {
  const auto bytes_of = [](const std::string& text) {
    return [&text] { return sakubun::byte_buffer(text); };
  };
  const sakubun::composition_files inputs{bytes_of(f.words), bytes_of(f.phrases),
                                          bytes_of(f.frame)};
  const sakubun::line_sink sink{[](std::string_view) {}, [](std::string_view) {}};
  std::uint64_t seed = 1;
  const sakubun::random_bits random = [&seed] { return seed = seed * 6364136223846793005u + 1; };
  for (auto _ : state) benchmark::DoNotOptimize(sakubun::compose(inputs, sink, random));
}

void grammar_files(benchmark::State& state) { run(state, grammar()); }
void grammar_composed(benchmark::State& state) { compose_files(state, grammar()); }
void word_key_table(benchmark::State& state) {
  run(state, key_table(static_cast<int>(state.range(0))));
}
void word_key_table_composed(benchmark::State& state) {
  compose_files(state, key_table(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(grammar_files)->Unit(benchmark::kMillisecond);
BENCHMARK(grammar_composed)->Unit(benchmark::kMillisecond);
BENCHMARK(word_key_table)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(word_key_table_composed)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
