// Writes the JavaScript that gives the engine module its `fileNames` (see
// sakubun-engine.d.ts), from the constants the program itself uses: run under node while the
// engine is built, its output goes into sakubun-engine.mjs, so the page never spells a name.
#include <cstdio>
#include <string>

#include "composition.h"
#include "json_text.h"

int main() {
  std::string out = "export const fileNames = Object.freeze({";
  const auto name = [&out](const char* field, std::string_view file_name) {
    if (out.back() != '{') out += ", ";
    out += field;
    out += ": ";
    sakubun::web::append_json_string(out, file_name);
  };
  name("words", sakubun::word_file_name);
  name("phrases", sakubun::phrase_file_name);
  name("frame", sakubun::frame_file_name);
  name("output", sakubun::output_file_name);
  out += "});\n";
  return std::fputs(out.c_str(), stdout) >= 0 ? 0 : 1;
}
