// What every fuzz target shares: splitting an input into its parts, and stopping loudly
// when a property the program promises does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "input_lines.h"

namespace sakubun::fuzz {

/// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// The program only ever hands valid UTF-8 to the substitution rule; the line reader has
/// rejected everything else by then.
inline bool is_valid_utf8(std::string_view text) { return !find_encoding_fault(text); }

/// The number of code points in valid UTF-8.
inline std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

/// Splits `input` at the first `separator`; without one, everything is the head.
struct split_text {
  std::string_view head;
  std::string_view tail;
};
inline split_text split_at(std::string_view input, char separator) {
  const std::size_t at = input.find(separator);
  if (at == std::string_view::npos) return {input, {}};
  return {input.substr(0, at), input.substr(at + 1)};
}

/// A key line and what follows its LF, when the input is valid UTF-8 (the substitution rule
/// only ever sees valid text). Keys never hold an LF: a definition line ends there.
inline std::optional<split_text> key_and_rest(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = as_text(data, size);
  if (!is_valid_utf8(input)) return std::nullopt;
  return split_at(input, '\n');
}

/// The text as the line reader gives it back: CR LF and a lone CR become LF. Written
/// independently of the reader, to check it.
inline std::string with_lf_endings(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

/// A broken promise: says which and aborts, so that the fuzzer keeps the input. The detail
/// is written whole, NUL bytes included.
[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "broken property: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fwrite(detail.data(), 1, detail.size(), stderr);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace sakubun::fuzz
