// What text looks like once the program has written it to a file on this platform.
#pragma once

#include <string>
#include <string_view>

#include "operating_system.h"

namespace sakubun::testing {

/// What "出力.txt" holds for `text`: every LF written as the platform's line ending.
inline std::string as_written(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') {
      converted += os::line_ending;
    } else {
      converted += c;
    }
  }
  return converted;
}

}  // namespace sakubun::testing
