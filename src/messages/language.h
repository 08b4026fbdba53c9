// The language the program speaks: one per process, chosen once by the front end before
// anything is said (the console program from the user's language on Windows, the page from
// its own setting).
#pragma once

#include <initializer_list>
#include <string_view>

namespace sakubun::messages {

enum class language {
  english,   ///< the texts as written in the code
  japanese,  ///< the texts of po/ja.po, English where it has none
};

/// The language every message is given in from now on. English until it is set.
void set_language(language chosen) noexcept;

[[nodiscard]] language current_language() noexcept;

/// The language a POSIX locale setting asks for, as programs that use gettext read it: the
/// values of LC_ALL, LC_MESSAGES and LANG, in that order, each null where it is not set; the
/// first that is set and not empty decides. Japanese for a locale of that language ("ja",
/// "ja_JP", "ja_JP.UTF-8", "ja_JP.eucJP@…"), English for any other, "C" and "POSIX" included.
[[nodiscard]] language language_of_locale(std::initializer_list<const char*> settings) noexcept;

/// Sets the language for as long as it lives and then puts the previous one back: a front end
/// that answers each call in the caller's language wraps the call in one.
class scoped_language {
 public:
  explicit scoped_language(language chosen) noexcept : previous_(current_language()) {
    set_language(chosen);
  }
  scoped_language(const scoped_language&) = delete;
  scoped_language& operator=(const scoped_language&) = delete;
  ~scoped_language() { set_language(previous_); }

 private:
  language previous_;
};

}  // namespace sakubun::messages
