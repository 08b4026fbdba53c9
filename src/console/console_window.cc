#include "console_window.h"

#include <string>

#include "translation.h"

namespace sakubun {

bool waits_for_enter(const os::console_facts& console) {
  return console.processes_on_console == 1 && console.output_is_console && console.error_is_console;
}

void keep_own_window_open() {
  if (!waits_for_enter(os::console_state())) return;
  // TRANSLATORS: the last line in a console window that the program opened for itself (a
  // double-click in Explorer); the window closes once Enter is pressed.
  const std::string prompt = "\n" + std::string(tr("Press Enter to close")) + "\n";
  std::size_t written = 0;
  (void)os::write_standard(os::standard_stream::error, prompt, written);
  os::wait_for_enter();
}

}  // namespace sakubun
