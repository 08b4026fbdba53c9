// Notes on slips in a composition's files: what the program accepts as written but a writer
// almost never means, each saying what is probably wrong and how to put it right.
#pragma once

#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "expansion.h"
#include "substitution.h"

namespace sakubun {

/// Looks through the word table, the phrase table and the frame (its text with LF line
/// endings, as the composition reads it) for slips, and gives a note for each: those on the
/// word file first, then those on the phrase file, each file's by line and column. A note's
/// file and excerpt view the tables, which must outlive the notes. `engine` matches the keys
/// as the composition does (and keeps them compiled for it); nothing is read or written.
/// `composed`, the expansions of a composition of these files, tells which frame lines keep a
/// word key's text once rewritten, and holds the word keys as that composition compiled them,
/// which are then not compiled again; without it, a word key in the frame counts as kept
/// unless a phrase key is written the same.
///
/// The slips: a word key that stands in the frame and is kept in the composed text (words
/// fill phrases only, so it stays as written); a word
/// key with a single word that holds "、" or "，" (meant as separators); a key with a space at
/// either end, or a full-width space, that matches no text it is applied to; an alternative
/// listed twice; a key defined again; a key whose Japanese brackets do not pair up where the
/// writer's other keys pair them.
[[nodiscard]] std::vector<diagnostic> find_slips(const definition_table& words,
                                                 const definition_table& phrases,
                                                 std::string_view frame,
                                                 substitution_engine& engine,
                                                 const expansion_table* composed = nullptr);

}  // namespace sakubun
