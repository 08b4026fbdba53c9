#include "diagnostic.h"

#include <utility>

namespace sakubun {

// what() is the fault's message alone, for a debugger; front ends tell diagnostics().
run_error::run_error(diagnostic fault) : run_error(diagnostic_list{std::move(fault)}) {}

run_error::run_error(diagnostic_list faults)
    : std::runtime_error(faults.empty() ? std::string() : faults.front().message),
      diagnostics_(std::move(faults)) {}

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace sakubun
