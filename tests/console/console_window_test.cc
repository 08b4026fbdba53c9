// When the program asks for Enter before it ends: only in a console window of its own.
#include "console_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sakubun::waits_for_enter;
using sakubun::os::console_facts;

TEST(waits_for_enter, only_in_a_console_of_its_own_that_shows_both_streams) {
  struct facts_case {
    std::string name;
    console_facts console;
    bool waits;
  };
  const facts_case cases[] = {
      {"double-clicked in Explorer", {1, true, true}, true},
      {"started from cmd or PowerShell", {2, true, true}, false},
      {"started from a script run by a shell", {3, true, true}, false},
      {"its own console, output redirected to a file", {1, false, true}, false},
      {"its own console, errors redirected", {1, true, false}, false},
      {"no console at all (a POSIX terminal, a service)", {0, false, false}, false},
  };
  for (const facts_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(waits_for_enter(c.console), c.waits);
  }
}

TEST(waits_for_enter, never_for_a_process_whose_output_is_captured) {
  // The test runner captures this process's output, as a script or a redirection would.
  EXPECT_FALSE(waits_for_enter(sakubun::os::console_state()));
}

}  // namespace
