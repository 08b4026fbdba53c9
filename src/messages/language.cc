#include "language.h"

namespace sakubun::messages {
namespace {

// Set before a run and only read during it, by every thread it uses; a front end that serves
// several languages sets it per call.
language current = language::english;

}  // namespace

void set_language(language chosen) noexcept { current = chosen; }

language current_language() noexcept { return current; }

}  // namespace sakubun::messages
