// The entry point: arguments, environment and standard input are not used.
#include "operating_system.h"
#include "run.h"

int main() {
  sakubun::os::prepare_process();
  return sakubun::run();
}
