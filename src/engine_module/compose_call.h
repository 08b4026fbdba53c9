// One composition in memory, as the web page asks for it: the three files' bytes in, the
// lines, the diagnostics and the trace out.
#pragma once

#include <string>
#include <vector>

#include "diagnostic.h"
#include "expansion.h"
#include "trace_recorder.h"

namespace sakubun::web {

struct composition_result {
  bool ok = false;
  std::vector<std::string> lines;  ///< as 出力.txt holds them with LF endings
  diagnostic_list diagnostics;     ///< what the console program tells on standard error
  trace_recorder trace;
};

/// Composes like the console program, from the files' bytes. With `traced` false no trace
/// is recorded and the composition runs exactly as the console program's.
[[nodiscard]] composition_result compose_in_memory(std::string words, std::string phrases,
                                                   std::string frame, const random_bits& random,
                                                   bool traced = true);

}  // namespace sakubun::web
