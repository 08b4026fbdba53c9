#include "compiled_key.h"

#include <algorithm>
#include <new>

#include "code_points.h"
#include "key_parser.h"
#include "message_format.h"
#include "pattern_translation.h"
#include "required_literal.h"
#include "substitution_fault.h"
#include "translation.h"

namespace sakubun {
namespace {

// The engine's memory for one search: the JIT stack, then, when that runs out, the
// interpreter's heap, which grows by doubling and so briefly holds one and a half times its
// limit. Together at most 256 + 384 MiB, which leaves room within the inputs plus 1 GiB for
// the texts being built (see search_limits::max_growth). A search that needs more stops
// with a diagnostic.
constexpr std::uint32_t heap_limit_kib = 256u << 10;
constexpr PCRE2_SIZE jit_stack_max = PCRE2_SIZE{256} << 20;
// The translation adds a few levels of its own around each group of the key.
constexpr std::uint32_t parens_nest_limit = 4 * max_key_nesting + 50;

std::string pcre2_message(int code) {
  PCRE2_UCHAR buffer[256];
  int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "PCRE2 error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool is_size_limit(int code) {
  return code == PCRE2_ERROR_PATTERN_TOO_LARGE || code == PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP ||
         code == PCRE2_ERROR_TOO_MANY_CAPTURES || code == PCRE2_ERROR_LOOKBEHIND_TOO_LONG ||
         code == PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED ||
         code == PCRE2_ERROR_PATTERN_TOO_COMPLICATED || code == PCRE2_ERROR_HEAP_FAILED ||
         code == PCRE2_ERROR_PATTERN_STRING_TOO_LONG;
}

}  // namespace

std::string stopped_search_words(int code) {
  // A stopped search is the one engine fault a user meets with a sound key, so its usual
  // reasons are ours to translate; the English is PCRE2's own.
  switch (code) {
    case PCRE2_ERROR_MATCHLIMIT:
      return std::string(tr("match limit exceeded"));
    case PCRE2_ERROR_DEPTHLIMIT:
      return std::string(tr("matching depth limit exceeded"));
    case PCRE2_ERROR_HEAPLIMIT:
      return std::string(tr("heap limit exceeded"));
    case PCRE2_ERROR_JIT_STACKLIMIT:
      return std::string(tr("JIT stack limit reached"));
    case PCRE2_ERROR_NOMEMORY:
      return std::string(tr("no more memory"));
    default:
      return pcre2_message(code);
  }
}

match_resources::match_resources(const search_limits& limits) : limits_(limits) {
  context_ = pcre2_match_context_create(nullptr);
  set_match_steps(limits.match_steps);
  pcre2_set_heap_limit(context_, heap_limit_kib);
  jit_stack_ = pcre2_jit_stack_create(32 * 1024, jit_stack_max, nullptr);
  if (jit_stack_) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
}

match_resources::~match_resources() {
  if (jit_stack_) pcre2_jit_stack_free(jit_stack_);
  pcre2_match_context_free(context_);
}

compiled_key::compiled_key(std::string_view key) {
  parsed_key parsed = parse_key(key);
  group_count_ = parsed.group_count;
  group_names_ = std::move(parsed.group_names);
  literal_facts facts = literal_facts_of(parsed);
  exact_text_ = std::move(facts.exact);
  exact_groups_ = std::move(facts.exact_groups);
  required_text_ = std::move(facts.required);
  required_any_ = std::move(facts.required_any);
  if (facts.run) required_run_.emplace(facts.run->members, facts.run->length);
  // A key that matches exactly one text is searched for as text; PCRE2 and its limits play
  // no part. Its groups stand in fixed places in each match.
  if (exact_text_) {
    exact_ovector_.resize(exact_groups_.size());
    return;
  }
  pattern_ = translate_to_pcre2(parsed);

  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_parens_nest_limit(context, parens_nest_limit);
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                        PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C, &error, &error_offset, context);
  pcre2_compile_context_free(context);
  if (!code_) {
    // The key itself was valid; PCRE2 can only refuse it for its own size limits. Anything
    // else means the translation is wrong, and says so.
    fault_kind kind = is_size_limit(error) ? fault_kind::key_too_large : fault_kind::internal_error;
    throw substitution_error(
        substitution_fault{fault_subject::key, kind, 0, {}, pcre2_message(error)});
  }
}

void compiled_key::prepare_for_matching() {
  // Deferred to the first search: most keys of a large table never meet a text that holds
  // their required text, and the machine code is the costly part of a key.
  // Without JIT the interpreter still matches correctly, only slower.
  (void)pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  match_data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  if (match_data_ == nullptr) throw std::bad_alloc();
  ovector_ = pcre2_get_ovector_pointer(match_data_);
}

compiled_key::~compiled_key() {
  if (match_data_) pcre2_match_data_free(match_data_);
  if (code_) pcre2_code_free(code_);
}

namespace {

[[noreturn]] void throw_stopped(std::string_view text, std::size_t offset, std::string words) {
  throw substitution_error(substitution_fault{fault_subject::text,
                                              fault_kind::match_limit,
                                              count_code_points(text.substr(0, offset)),
                                              {},
                                              std::move(words)});
}

[[noreturn]] void throw_out_of_work(std::string_view text, std::size_t offset,
                                    const search_budget& budget) {
  // TRANSLATORS: {0} is a number of steps, grouped in thousands.
  // xgettext:python-brace-format
  throw_stopped(text, offset,
                format_message(tr("the searches of this text took more than {0} steps"),
                               {grouped_digits(budget.allowed())}));
}

// The steps a search may take before it is tried again with more, and counted: most
// searches need a few dozen, and those are paid for by the bytes they see.
constexpr std::uint32_t uncounted_steps = 10'000;

}  // namespace

int compiled_key::search(std::string_view text, std::size_t end, std::size_t offset,
                         std::uint32_t options, std::uint32_t steps,
                         const match_resources& resources) {
  resources.set_match_steps(steps);
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  int rc = pcre2_match(code_, subject, end, offset, options, match_data_, resources.context());
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    // The interpreter keeps its backtracking state on the heap, which goes much further.
    rc = pcre2_match(code_, subject, end, offset, options | PCRE2_NO_JIT, match_data_,
                     resources.context());
  }
  return rc;
}

bool compiled_key::match(std::string_view text, std::size_t offset, std::uint32_t options,
                         const match_resources& resources, search_budget& budget) {
  if (match_data_ == nullptr) prepare_for_matching();
  options |= PCRE2_NO_UTF_CHECK;
  const std::uint32_t most_steps = resources.limits().match_steps;
  std::size_t window = text.size() - offset <= resources.limits().whole_text_bytes
                           ? text.size() - offset
                           : budget.next_window();
  std::uint32_t steps = std::min(uncounted_steps, most_steps);
  for (;;) {
    // A search of a long text sees a window of it, ending where a character starts. Told
    // that the text may go on (PARTIAL_HARD), PCRE2 gives a match only where none of its
    // tries reached the window's end, and so the one the whole text gives; a try that
    // needed more makes the window twice as long.
    std::size_t end = window >= text.size() - offset ? text.size() : offset + window;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const bool whole = end == text.size();
    if (!whole && !jit_partial_) {
      (void)pcre2_jit_compile(code_, PCRE2_JIT_PARTIAL_HARD);
      jit_partial_ = true;
    }
    const int rc =
        search(text, end, offset, options | (whole ? 0 : PCRE2_PARTIAL_HARD), steps, resources);
    if (!budget.spend((end - offset) + (steps > uncounted_steps ? steps : 0))) {
      throw_out_of_work(text, offset, budget);
    }
    if (rc >= 0) {
      budget.matched_after(ovector_[1] - offset);
      return true;
    }
    if (rc == PCRE2_ERROR_PARTIAL) {
      window = 2 * (end - offset);
      continue;
    }
    if (rc == PCRE2_ERROR_NOMATCH) {
      // No match starts before the window's end; one may start at it or after.
      if (whole || (options & PCRE2_ANCHORED) != 0) return false;
      budget.found_nothing_in(end - offset);
      offset = end;
      window = text.size() - offset <= resources.limits().whole_text_bytes ? text.size() - offset
                                                                           : budget.next_window();
      continue;
    }
    if (rc == PCRE2_ERROR_MATCHLIMIT && steps < most_steps) {
      steps = steps > most_steps / 16 ? most_steps : steps * 16;
      continue;
    }
    throw_stopped(text, offset, stopped_search_words(rc));
  }
}

}  // namespace sakubun
