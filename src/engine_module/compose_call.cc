#include "compose_call.h"

#include <exception>
#include <utility>

#include "composition.h"

namespace sakubun::web {

composition_result compose_in_memory(std::string words, std::string phrases, std::string frame,
                                     const random_bits& random, bool traced) {
  composition_result result;
  auto take = [](const std::string& bytes) { return [&bytes] { return byte_buffer(bytes); }; };
  try {
    result.diagnostics = compose(
        {.words = take(words), .phrases = take(phrases), .frame = take(frame)},
        {.line =
             [&](std::string_view line) {
               result.lines.emplace_back(line);
               if (traced) result.trace.line_finished();
             },
         // Only untraced: the page wants these lines one by one all the same.
         .lines =
             [&](std::string_view lines) {
               for (std::size_t start = 0; start < lines.size();) {
                 const std::size_t lf = lines.find('\n', start);
                 const std::size_t end = lf == std::string_view::npos ? lines.size() : lf + 1;
                 result.lines.emplace_back(lines.substr(start, end - start));
                 start = end;
               }
             }},
        random, traced ? &result.trace : nullptr);
    result.ok = true;
  } catch (const run_error& fault) {
    result.diagnostics = fault.diagnostics();
  } catch (const std::exception& fault) {
    // Out of memory: a fault tied to no file, as the console program reports it.
    result.diagnostics = {diagnostic{.message = fault.what()}};
  }
  return result;
}

}  // namespace sakubun::web
