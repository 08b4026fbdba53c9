// The entry point: arguments are not used, the environment only for the language of the
// messages (on POSIX systems), and standard input only for the Enter that closes a console
// window the program has to itself. Messages are given in the user's language from the start.
#include "console_window.h"
#include "language.h"
#include "operating_system.h"
#include "run.h"

int main() {
  sakubun::os::prepare_process();
  sakubun::messages::set_language(sakubun::os::user_language());
  const int status = sakubun::run();
  // Whether the run succeeded or failed, a window of its own stays until it has been read.
  sakubun::keep_own_window_open();
  return status;
}
