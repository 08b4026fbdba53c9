// TEMPORARY: literal keys only, until the key compiler lands. Replaced in the next commits.
#include "substitution.h"

namespace sakubun {

struct substitution_engine::cache {};

substitution_engine::substitution_engine() : cache_(std::make_unique<cache>()) {}
substitution_engine::~substitution_engine() = default;

bool substitution_engine::substitute_all_into(std::string_view key, std::string_view replacement,
                                              std::string_view text, std::string& out) {
  out.clear();
  if (key.empty()) {
    out.assign(text);
    return false;
  }
  bool found = false;
  std::size_t p = 0;
  for (;;) {
    std::size_t at = text.find(key, p);
    if (at == std::string_view::npos) break;
    found = true;
    out.append(text.substr(p, at - p));
    out.append(replacement);
    p = at + key.size();
  }
  out.append(text.substr(p));
  return found;
}

std::string substitution_engine::substitute_all(std::string_view key, std::string_view replacement,
                                                std::string_view text) {
  std::string out;
  substitute_all_into(key, replacement, text, out);
  return out;
}

std::string substitute_all(std::string_view key, std::string_view replacement,
                           std::string_view text) {
  substitution_engine engine;
  return engine.substitute_all(key, replacement, text);
}

}  // namespace sakubun
