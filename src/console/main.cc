// The entry point: arguments, environment and standard input are not used. Messages are
// given in the user's language from the start.
#include "language.h"
#include "operating_system.h"
#include "run.h"

int main() {
  sakubun::os::prepare_process();
  sakubun::messages::set_language(sakubun::os::user_language());
  return sakubun::run();
}
