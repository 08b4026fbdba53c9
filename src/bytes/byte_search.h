// Finds one byte value in a text (line feeds and carriage returns, which every input line
// and every echoed line is looked for by), or a run of bytes (the plain text keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sakubun {

/// Where `byte` first stands in `text` from `from` on, or npos: memchr but on Windows, where
/// the C runtime that programs get under Wine searches a byte at a time.
[[nodiscard]] std::size_t find_byte(std::string_view text, std::size_t from, char byte);

/// find_byte for an LF.
[[nodiscard]] inline std::size_t find_line_feed(std::string_view text, std::size_t from) {
  return find_byte(text, from, '\n');
}

/// Where the last LF before `before` stands in `text`, or npos: eight bytes at a time, where
/// std::string_view::rfind looks at one.
[[nodiscard]] std::size_t find_last_line_feed(std::string_view text, std::size_t before);

/// Where `needle` (not empty) first stands in `text` from `from` on, or npos. Sixteen places
/// at a time where the machine allows, each told by the needle's first and last bytes at
/// once: in UTF-8 a first byte such as E3 stands before almost every Japanese character, and
/// a last byte before many, but both together rarely where the needle does not.
[[nodiscard]] std::size_t find_text(std::string_view text, std::string_view needle,
                                    std::size_t from);
/// The same without the sixteen at a time: what machines without SSE2 use, and what
/// find_text is checked against.
[[nodiscard]] std::size_t find_text_bytewise(std::string_view text, std::string_view needle,
                                             std::size_t from);

/// The places where `needle` (not empty) stands in `text`, left to right and not
/// overlapping: what find_text gives when asked again after each place found, from its end.
/// Where a needle stands often, as a particle does in Japanese prose, each block of places
/// is looked at once rather than once for every place found in it.
class text_places {
 public:
  text_places(std::string_view text, std::string_view needle) noexcept;
  /// The next place, or npos once there is none.
  [[nodiscard]] std::size_t next() noexcept;

 private:
  std::string_view text_;
  std::string_view needle_;
  std::size_t from_ = 0;        ///< where the next place may start
  std::size_t block_ = 0;       ///< the first place of the block that `agreeing_` tells of
  std::size_t next_block_ = 0;  ///< the first place of the block after it
  std::uint32_t agreeing_ = 0;  ///< the block's places that may hold the needle, as bits
};

}  // namespace sakubun
