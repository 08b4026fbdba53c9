#include "language.h"

namespace sakubun::messages {
namespace {

// The program runs one thread; a front end that serves several languages sets it per call.
language current = language::english;

}  // namespace

void set_language(language chosen) noexcept { current = chosen; }

language current_language() noexcept { return current; }

}  // namespace sakubun::messages
