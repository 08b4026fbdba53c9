#include "translation.h"

#include "built_in_catalogs.h"

namespace sakubun {
namespace messages {

const message_catalog& built_in_catalog(language chosen) {
  // Read on first use: a run in English never looks at the Japanese catalog.
  static const message_catalog none;
  switch (chosen) {
    case language::english:
      return none;
    case language::japanese: {
      static const message_catalog japanese(japanese_catalog_bytes());
      return japanese;
    }
  }
  return none;
}

}  // namespace messages

std::string_view tr(std::string_view english) {
  return messages::built_in_catalog(messages::current_language()).find(english).value_or(english);
}

std::string_view tr_n(std::string_view singular, std::string_view plural, std::size_t count) {
  const messages::message_catalog& catalog =
      messages::built_in_catalog(messages::current_language());
  // The rules of the languages the program speaks: one form for every count (Japanese), or
  // one for 1 and another for the rest (English).
  const std::size_t form = catalog.plural_forms() == 1 ? 0 : (count == 1 ? 0 : 1);
  if (const auto translation = catalog.find_plural(singular, form)) return *translation;
  return count == 1 ? singular : plural;
}

}  // namespace sakubun
