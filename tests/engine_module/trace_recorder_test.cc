// The trace of a composition: which key wrote each byte of a rewritten line, through words
// read twice, group references, later keys rewriting earlier ones and empty matches; and a
// traced composition gives the very text an untraced one does.
#include "trace_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose_call.h"
#include "diagnostic_text.h"
#include "seeded_random.h"

namespace sakubun::web {
namespace {

// The line with its spans marked: <p:...> for the text one match of phrase key p wrote and
// {w:...} for word w of that phrase inside it.
std::string marked(const std::string& line, const span_map& spans) {
  // The spans must tile the line: the first begins at 0, each next one where the last ended, and
  // the last ends at the line's size. Even a line that no key matched needs spans, with a negative
  // phrase; an empty map would leave at on 0 and fail the final check.
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const owned_span& span = spans[i];
    EXPECT_EQ(span.begin, at) << "spans leave a gap or overlap";
    const span_owner& owner = span.owner;
    // The instance tells apart two neighbouring matches of one key, giving
    // "<0:{0:cat}!><0:{0:cat}!>" and not one long span. A change of word alone opens nothing.
    const bool opens = owner.phrase >= 0 && (i == 0 || spans[i - 1].owner.phrase != owner.phrase ||
                                             spans[i - 1].owner.instance != owner.instance);
    // The mirror of opens, looking at the next span. One match can close and open again when a
    // later key has rewritten its middle.
    const bool closes =
        owner.phrase >= 0 && (i + 1 == spans.size() || spans[i + 1].owner.phrase != owner.phrase ||
                              spans[i + 1].owner.instance != owner.instance);
    if (opens) out += "<" + std::to_string(owner.phrase) + ":";
    const std::string text = line.substr(span.begin, span.end - span.begin);
    out += owner.word >= 0 ? "{" + std::to_string(owner.word) + ":" + text + "}" : text;
    if (closes) out += ">";
    at = span.end;
  }
  EXPECT_EQ(at, line.size()) << "spans do not reach the end of the line";
  return out;
}

struct trace_case {
  std::string name;
  std::string words;
  std::string phrases;
  std::string frame;
  // Lines keep their LF, so an expected line ends in one where the frame's does, unless a key
  // replaced it. The numbers count keys from 0 in the order of their lines.
  std::vector<std::string> expected;  ///< each line, marked
};

TEST(TraceRecorderTest, EachByteBelongsToTheKeyThatWroteItLast) {
  // Each key here offers a single text, so the draw cannot change the outcome. The escape cases go
  // through two readings: the literal "x\\\\ty" is x\\ty in the words, the first reading makes it
  // x\ty, and the second, inside the phrase, turns \t into a tab. The tab still belongs to word 0.
  const std::vector<trace_case> cases = {
      {"a phrase with two words",
       "@a:cat\n@b:dog\n",
       "#p:@a and @b\n",
       "(#p)\n",
       {"(<0:{0:cat} and {1:dog}>)\n"}},
      {"the same phrase twice is two spans",
       "@a:cat\n",
       "#p:@a!\n",
       "#p#p",
       {"<0:{0:cat}!><0:{0:cat}!>"}},
      {"a word filling two places", "@a:ox\n", "#p:@a-@a\n", "#p\n", {"<0:{0:ox}-{0:ox}>\n"}},
      {"a word's escape read twice becomes a tab inside the word",
       "@a:x\\\\ty\n",
       "#p:[@a]\n",
       "#p\n",
       {"<0:[{0:x\ty}]>\n"}},
      {"a word's escape at its start is the word's",
       "@a:\\\\ty\n",
       "#p:[@a]\n",
       "#p\n",
       {"<0:[{0:\ty}]>\n"}},
      {"a phrase's own escape belongs to no word",
       "@a:cat\n",
       "#p:a\\tb @a\n",
       "#p\n",
       {"<0:a\tb {0:cat}>\n"}},
      {"a phrase's escape right after a word is the phrase's",
       "@a:cat\n",
       "#p:@a\\tb\n",
       "#p\n",
       {"<0:{0:cat}\tb>\n"}},
      {"a group reference copies the line's text, which is the phrase's",
       "@a:cat\n",
       "#(.):\\1=@a\n",
       "#q\n",
       {"<0:q={0:cat}>\n"}},
      {"a word key's group reference is part of the word",
       "@(.):<\\1>\n",
       "#p:@z\n",
       "#p\n",
       {"<0:{0:<z>}>\n"}},
      {"a later phrase key rewrites part of an earlier one's text",
       "@a:cat\n",
       "#p:x @a y\ncat:DOG\n",
       "#p\n",
       {"<0:x ><1:DOG><0: y>\n"}},
      {"a later word key rewrites part of an earlier word",
       "@a:cat\nat:AT\n",
       "#p:@a\n",
       "#p\n",
       {"<0:{0:c}{1:AT}>\n"}},
      {"a key matching the line's LF", "", "\\n:;\n", "a\nb\n", {"a<0:;>", "b<0:;>"}},
      {"empty matches at the start of every line", "", "^:> \n", "a\nb", {"<0:> >a\n", "<0:> >b"}},
      {"empty matches between characters", "", "x*:-\n", "ab\n", {"<0:->a<0:->b<0:->\n<0:->"}},
      {"a line no key matched has no spans", "@a:cat\n", "#p:@a\n", "plain\n", {"plain\n"}},
  };
  // In the case of the later phrase key, "#p" first becomes "x cat y", all of phrase 0; "cat:DOG"
  // then takes over the three bytes in the middle, which leaves <0:x ><1:DOG><0: y>. The later
  // word key does the same one level down: "cat" becomes "c" of word 0 and "AT" of word 1, inside
  // one phrase span.
  for (const trace_case& c : cases) {
    SCOPED_TRACE(c.name);
    const composition_result result =
        compose_in_memory(c.words, c.phrases, c.frame, seeded_random(1));
    ASSERT_TRUE(result.ok) << format_diagnostics(result.diagnostics);
    // One span map for each line; the loop below indexes both lists together and relies on this.
    ASSERT_EQ(result.trace.line_spans().size(), result.lines.size());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
      // For "ab\n" the pattern x* matches empty at four places: before "a", before "b", before the
      // LF and after it. Each match is a span of its own, while the characters between them stay
      // without an owner.
      lines.push_back(marked(result.lines[i], result.trace.line_spans()[i]));
    }
    EXPECT_EQ(lines, c.expected);
  }
}

TEST(TraceRecorderTest, TracedTextEqualsUntracedText) {
  struct inputs {
    std::string words, phrases, frame;
  };
  // Here keys offer several texts, some with escapes, group references or an LF, so different
  // seeds can take different paths through the rewriting.
  const std::vector<inputs> cases = {
      {"@a:x\\\\ty,\\\\n,plain\n@b:\\0101,b\\tc\n", "#p:[@a|@b],\\\\@a\\\\\n#q:@b@a\n",
       "#p #q\n#q#p"},
      {"@(.):<\\1>,\\g<0>\\g<0>\n", "#(.):\\1@z,@y\\\\1\n", "#a #b\n#c"},
      {"@a:cat,dog\n", "#p:x @a y\ncat:DOG,\\n\nx*:-\n", "#p\n#p#p\n"},
      {"", "\\n:;,\\n\\n\n^:> \n", "a\nb\r\nc"},
  };
  for (const inputs& c : cases) {
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
      SCOPED_TRACE(c.phrases + " seed " + std::to_string(seed));
      // Both runs get a generator with the same seed, so they agree only if tracing draws no
      // numbers of its own. The last argument switches the trace on or off.
      const composition_result traced =
          compose_in_memory(c.words, c.phrases, c.frame, seeded_random(seed), true);
      const composition_result untraced =
          compose_in_memory(c.words, c.phrases, c.frame, seeded_random(seed), false);
      // Success is compared, not required: a composition that fails must fail alike, with the same
      // lines and diagnostics.
      EXPECT_EQ(traced.ok, untraced.ok);
      EXPECT_EQ(traced.lines, untraced.lines);
      EXPECT_EQ(traced.diagnostics, untraced.diagnostics);
      ASSERT_EQ(traced.trace.line_spans().size(), traced.lines.size());
      // The marked text is thrown away; the call is made for the checks inside marked() that the
      // spans tile each line.
      for (std::size_t i = 0; i < traced.lines.size(); ++i) {
        (void)marked(traced.lines[i], traced.trace.line_spans()[i]);
      }
    }
  }
}

// Three word keys and two phrases, so that a record can be seen to leave out the keys that did
// nothing: "@c" occurs in neither phrase and appears in no record.
TEST(TraceRecorderTest, RecordsTheDrawsOfEachPhrase) {
  const composition_result result = compose_in_memory(
      "@a:cat\n@b:dog\n@c:never\n", "#p:@a @a\n#q:@b\n", "#p #q\n", seeded_random(3));
  ASSERT_TRUE(result.ok) << format_diagnostics(result.diagnostics);
  const std::vector<phrase_record>& phrases = result.trace.phrases();
  ASSERT_EQ(phrases.size(), 2u);
  EXPECT_EQ(phrases[0].key, "#p");
  EXPECT_EQ(phrases[0].line, 1u);
  // phrase is the text drawn, before the words are put in; expansion is the same text afterwards.
  EXPECT_EQ(phrases[0].phrase, "@a @a");
  EXPECT_EQ(phrases[0].expansion, "cat cat");
  ASSERT_EQ(phrases[0].words.size(), 1u);  // only the keys that changed it
  EXPECT_EQ(phrases[0].words[0].key, "@a");
  EXPECT_EQ(phrases[0].words[0].line, 1u);
  EXPECT_EQ(phrases[0].words[0].word, "cat");
  // "@a" stands twice in "@a @a", which makes one record with two places, not two records.
  EXPECT_EQ(phrases[0].words[0].places, 2u);
  EXPECT_EQ(phrases[1].line, 2u);
  ASSERT_EQ(phrases[1].words.size(), 1u);
  EXPECT_EQ(phrases[1].words[0].key, "@b");
  // Lines count from 1 within each input's own text: "@b" is on the second line of the words, as
  // "#q" is on the second of the phrases.
  EXPECT_EQ(phrases[1].words[0].line, 2u);
}

}  // namespace
}  // namespace sakubun::web
