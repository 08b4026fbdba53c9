// Reads a compiled gettext catalog (a .mo file) held in memory: the translation of a message
// is found by a binary search over the catalog's sorted original strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sakubun::messages {

class message_catalog {
 public:
  /// An empty catalog: it translates nothing.
  message_catalog() = default;

  /// Reads the catalog in `bytes`, which must outlive it. Either byte order is read. A catalog
  /// that is not well formed (a wrong magic number, a table or string outside the bytes, a
  /// string without its closing NUL, originals out of order) is taken as empty: the program
  /// then speaks English instead of failing.
  explicit message_catalog(std::span<const unsigned char> bytes);

  /// Whether the catalog was read and holds at least one message.
  [[nodiscard]] bool empty() const noexcept { return count_ == 0; }

  /// The translation of `original`, or none. For a message with a plural form this is the
  /// first form; a message under a context is found only through the overload below.
  /// The view points into the catalog's bytes and ends before a NUL.
  [[nodiscard]] std::optional<std::string_view> find(std::string_view original) const;

  /// The translation of `original` under `context` (msgctxt), or none.
  [[nodiscard]] std::optional<std::string_view> find(std::string_view context,
                                                     std::string_view original) const;

  /// The plural form `form` (0, 1, …) of the translation of `singular`, or none when the
  /// message is missing or has fewer forms.
  [[nodiscard]] std::optional<std::string_view> find_plural(std::string_view singular,
                                                            std::size_t form) const;

  /// The number of plural forms the catalog's header states (`nplurals=`); 2, as in
  /// English, when it states none.
  [[nodiscard]] std::size_t plural_forms() const noexcept { return plural_forms_; }

 private:
  struct string_ref {
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
  };

  [[nodiscard]] bool read(std::span<const unsigned char> bytes);
  [[nodiscard]] std::uint32_t word(std::size_t at) const noexcept;
  [[nodiscard]] std::optional<string_ref> string_at(std::uint32_t table, std::uint32_t index) const;
  [[nodiscard]] std::string_view text(string_ref ref) const noexcept;
  /// The original string of entry `index` up to its first NUL (the singular of a plural entry).
  [[nodiscard]] std::string_view key(std::uint32_t index) const;
  /// The whole translation of `original` (every plural form, NUL-separated), or none.
  [[nodiscard]] std::optional<std::string_view> find_whole(std::string_view original) const;

  std::span<const unsigned char> bytes_;
  bool big_endian_ = false;
  std::uint32_t count_ = 0;
  std::uint32_t originals_ = 0;     ///< offset of the table of original strings
  std::uint32_t translations_ = 0;  ///< offset of the table of translations
  std::size_t plural_forms_ = 2;
};

}  // namespace sakubun::messages
