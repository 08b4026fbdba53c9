// Micro-benchmarks of substitute_all, the call that the program makes once for every pair of
// key and phrase and every pair of phrase key and frame line. Each benchmark takes a text of
// N story lines (about 100 bytes each): one line is what the program hands over per call, the
// longer texts show whether the cost per byte stays flat.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "substitution.h"

namespace {

// Frame-like lines. The first holds a match of each key that is meant to match, so that a
// one-line text measures a hit; the others mix hits, near misses and plain text.
constexpr std::string_view lines[] = {
    "今日は〈名詞句12〉遠くの町で学生です。静かな夜に花が咲いた。\n",
    "窓の外では風が吹くたびに木々が揺れる。長い坂道の先で先生です、\n",
    "古い本の中で「〈台詞3〉」と書かれていた、雨上がりの庭に〈名詞句1〉。\n",
    "彼女はそっと〈場面7〉。山の向こうに大きな森ですね、海辺の村では……\n",
};

std::string story(int line_count) {
  std::string text;
  for (int i = 0; i < line_count; ++i) text += lines[i % std::size(lines)];
  return text;
}

// Runs one key and replacement over the text; `changes` says whether the key is meant to
// match, so that a benchmark that silently stopped matching (or started to) is flagged
// instead of reporting a misleading time.
void run(benchmark::State& state, std::string_view key, std::string_view replacement,
         bool changes) {
  const std::string text = story(static_cast<int>(state.range(0)));
  sakubun::substitution_engine engine;
  if ((engine.substitute_all(key, replacement, text) != text) != changes) {
    state.SkipWithError(changes ? "the key was meant to match but does not"
                                : "the key was meant not to match but does");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.substitute_all(key, replacement, text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// A user's plain phrase key: literal text, one match every few lines.
void literal_key(benchmark::State& state) { run(state, "〈名詞句12〉", "青い鳥が鳴いた", true); }

// Classes at every position: a run of two to four kanji counted back from "です", named group
// and look-ahead, with the group put back into the replacement.
void class_heavy_key(benchmark::State& state) {
  run(state, "(?P<n>[一-龥]{2,4})です(?=[。、])", "\\g<n>でございます", true);
}

// The common case in a big frame: a key that stands nowhere in the text.
void literal_key_no_match(benchmark::State& state) {
  run(state, "〈名詞句99〉", "青い鳥が鳴いた", false);
}

// The same for a key with groups and classes, which cannot be found by a plain text search.
void class_key_no_match(benchmark::State& state) {
  run(state, "【(色|形)(\\d+)】", "\\1の\\2", false);
}

}  // namespace

BENCHMARK(literal_key)->Arg(1)->Arg(64)->Arg(4096);
BENCHMARK(class_heavy_key)->Arg(1)->Arg(64)->Arg(4096);
BENCHMARK(literal_key_no_match)->Arg(1)->Arg(64)->Arg(4096);
BENCHMARK(class_key_no_match)->Arg(1)->Arg(64)->Arg(4096);
