// The second thread a run may use, on both sides: the C++ library's threads are the
// system's own on POSIX and winpthreads' under MinGW on Windows.
#include <system_error>
#include <thread>

#include "operating_system.h"

namespace sakubun::os {

bool side_by_side(const std::function<void()>& side, const std::function<void()>& main) {
  if (std::thread::hardware_concurrency() < 2) return false;
  std::thread second;
  try {
    second = std::thread(side);
  } catch (const std::system_error&) {
    return false;
  }
  main();
  second.join();
  return true;
}

}  // namespace sakubun::os
