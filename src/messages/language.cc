#include "language.h"

namespace sakubun::messages {
namespace {

// Set before a run and only read during it, by every thread it uses; a front end that serves
// several languages sets it per call.
language current = language::english;

}  // namespace

void set_language(language chosen) noexcept { current = chosen; }

language current_language() noexcept { return current; }

language language_of_locale(std::initializer_list<const char*> settings) noexcept {
  for (const char* setting : settings) {
    if (setting == nullptr || *setting == '\0') continue;
    const std::string_view name(setting);
    // The language is what comes before the territory, the code set and the modifier.
    const std::string_view code = name.substr(0, name.find_first_of("_.@"));
    return code == "ja" ? language::japanese : language::english;
  }
  return language::english;
}

}  // namespace sakubun::messages
