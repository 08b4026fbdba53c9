#include "encoding_note.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "diagnostic.h"
#include "translation.h"

namespace sakubun {
namespace {

struct converter_closer {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using converter_ptr = std::unique_ptr<UConverter, converter_closer>;

// A converter that stops at the first byte it cannot map instead of putting in a
// substitute. Null when this build's converter data lacks it: then there is no guess.
[[nodiscard]] converter_ptr open_strict(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  converter_ptr converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

[[nodiscard]] bool is_c1_control(UChar unit) { return unit >= 0x80 && unit <= 0x9F; }

// Whether every byte decodes and none to a C1 control. ICU's EUC-JP reads the bytes
// 0x80-0x8D and 0x90-0x9F as the C1 controls, which no text holds; without this test any
// Shift_JIS text, whose kana and punctuation start with 0x81-0x83, would pass as EUC-JP.
[[nodiscard]] bool decodes_as_text(UConverter* converter, std::string_view bytes) {
  ucnv_resetToUnicode(converter);
  const char* source = bytes.data();
  const char* const source_limit = source + bytes.size();
  std::array<UChar, 4096> buffer;
  for (;;) {
    UChar* target = buffer.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, buffer.data() + buffer.size(), &source, source_limit,
                   nullptr, /*flush=*/true, &status);
    for (const UChar* unit = buffer.data(); unit != target; ++unit) {
      if (is_c1_control(*unit)) return false;
    }
    if (status != U_BUFFER_OVERFLOW_ERROR) return U_SUCCESS(status);
  }
}

// Decodes `line` (which decodes, the whole file having done so) into UTF-8 and finds the
// character that holds the byte at `fault_in_line`. The fault was found by reading UTF-8, so
// it may stand inside a character of the other encoding: the caret goes to that character.
void decode_line(UConverter* converter, std::string_view line, std::size_t fault_in_line,
                 encoding_guess& guess) {
  ucnv_resetToUnicode(converter);
  // These encodings give at most one UTF-16 unit per byte; twice that leaves room to spare.
  std::vector<UChar> units(2 * line.size() + 2);
  std::vector<std::int32_t> offsets(units.size());
  UChar* target = units.data();
  const char* source = line.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &target, units.data() + units.size(), &source,
                 line.data() + line.size(), offsets.data(), /*flush=*/true, &status);
  if (U_FAILURE(status)) return;

  const auto length = static_cast<std::int32_t>(target - units.data());
  std::size_t characters_up_to_fault = 0;
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    if (static_cast<std::size_t>(offsets[start]) <= fault_in_line) ++characters_up_to_fault;
    std::array<std::uint8_t, U8_MAX_LENGTH> encoded;
    std::int32_t encoded_length = 0;
    U8_APPEND_UNSAFE(encoded.data(), encoded_length, c);
    guess.line.append(reinterpret_cast<const char*>(encoded.data()),
                      static_cast<std::size_t>(encoded_length));
  }
  guess.caret = characters_up_to_fault == 0 ? 0 : characters_up_to_fault - 1;
}

[[nodiscard]] std::string_view line_at(std::string_view bytes, std::size_t line_start) {
  const std::size_t end = bytes.find_first_of("\r\n", line_start);
  return bytes.substr(line_start, end == std::string_view::npos ? end : end - line_start);
}

struct candidate {
  likely_encoding encoding;
  const char* converter_name;  ///< the names the Windows build's converter data carries
};

// UTF-8 was read first and failed: it is the one encoding the files may have, and every file
// that reaches this point has a fault in it. Among what is left, EUC-JP is tried before
// Shift_JIS because the two overlap one way only. EUC-JP's kana and kanji are pairs of
// bytes 0xA1-0xFE, which Shift_JIS reads as half-width katakana and its own double-byte
// codes, so an EUC-JP text often decodes as Shift_JIS too; a Shift_JIS text has kana and
// punctuation that start with 0x81-0x83, which EUC-JP reads only as C1 controls, so it
// practically never passes as EUC-JP. A UTF-8 text with one damaged byte is named Shift_JIS
// only if all of it decodes that way: a few words of UTF-8 Japanese may, lines of it
// practically never do (their lead bytes 0xE3-0xE9 pair up with continuation bytes, and
// the pairing soon lands on a code that cannot follow).
constexpr std::array<candidate, 2> candidates = {{
    {likely_encoding::euc_jp, "EUC-JP"},
    {likely_encoding::shift_jis, "windows-932"},
}};

}  // namespace

std::optional<encoding_guess> guess_encoding(std::string_view bytes, std::size_t line_start,
                                             std::size_t fault_offset) {
  if (bytes.starts_with("\xFF\xFE"))
    return encoding_guess{.encoding = likely_encoding::utf16_little_endian};
  if (bytes.starts_with("\xFE\xFF"))
    return encoding_guess{.encoding = likely_encoding::utf16_big_endian};
  for (const candidate& c : candidates) {
    const converter_ptr converter = open_strict(c.converter_name);
    if (!converter || !decodes_as_text(converter.get(), bytes)) continue;
    encoding_guess guess{.encoding = c.encoding};
    // CR and LF never stand inside a character of either encoding, so the line found by
    // reading UTF-8 is the same line in the other.
    decode_line(converter.get(), line_at(bytes, line_start), fault_offset - line_start, guess);
    return guess;
  }
  return std::nullopt;
}

std::optional<diagnostic> likely_encoding_note(std::string_view file_name, std::size_t line,
                                               std::string_view bytes, std::size_t line_start,
                                               std::size_t fault_offset) {
  const std::optional<encoding_guess> guess = guess_encoding(bytes, line_start, fault_offset);
  if (!guess) return std::nullopt;
  diagnostic note{.file = std::string(file_name), .kind = diagnostic_kind::note};
  switch (guess->encoding) {
    case likely_encoding::utf16_little_endian:
      note.message =
          tr("the file starts with FF FE, the byte-order mark of UTF-16 little-endian: it was "
             "saved as UTF-16 (\"Unicode\" or \"UTF-16 LE\" in Notepad); save it as UTF-8");
      return note;
    case likely_encoding::utf16_big_endian:
      note.message =
          tr("the file starts with FE FF, the byte-order mark of UTF-16 big-endian: it was "
             "saved as UTF-16 (\"Unicode big endian\" or \"UTF-16 BE\" in Notepad); save it "
             "as UTF-8");
      return note;
    case likely_encoding::euc_jp:
      note.message =
          tr("the whole file reads as EUC-JP, this line as below; save the file as UTF-8");
      break;
    case likely_encoding::shift_jis:
      note.message =
          tr("the whole file reads as Shift_JIS (code page 932, \"ANSI\" in Notepad on Japanese "
             "Windows), this line as below; save the file as UTF-8");
      break;
  }
  note.line = line;
  note.column = guess->caret + 1;
  note.excerpt = guess->line;
  note.caret = guess->caret;
  return note;
}

}  // namespace sakubun
