// A double-click on the program in Explorer opens a console window for it alone, which closes
// the moment the program ends: the text and the messages would be gone before anyone could
// read them. There the program asks for Enter before it ends; started from a terminal, a
// script, or with its output going elsewhere, it never waits.
#pragma once

#include "operating_system.h"

namespace sakubun {

/// Whether the program should wait for Enter before it ends: only where the console is its
/// own (no other process on it, such as a shell) and both standard output and standard error
/// show on it.
[[nodiscard]] bool waits_for_enter(const os::console_facts& console);

/// At the end of a run: where waits_for_enter holds for this process, says "Press Enter to
/// close" on standard error and waits for it.
void keep_own_window_open();

}  // namespace sakubun
