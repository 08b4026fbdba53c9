#include "bom_warning.h"

#include <string_view>

#include "definition_file.h"
#include "diagnostic.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {

std::optional<diagnostic> byte_order_mark_warning(const definition_table& table,
                                                  bool first_key_matched) {
  constexpr std::string_view byte_order_mark = "\uFEFF";
  // The first entry always comes from the first line, which is where a mark stands. A key
  // that matched somewhere may mean its mark, so only one that matched nothing is named.
  if (first_key_matched || table.entries.empty() ||
      !table.entries.front().key.starts_with(byte_order_mark)) {
    return std::nullopt;
  }
  const definition_entry& first = table.entries.front();
  return diagnostic{
      .file = table.file_name,
      .line = 1,
      .column = 1,
      // TRANSLATORS: {0} is the first key of the file, without the mark.
      // xgettext:python-brace-format
      .message = format_message(tr("the file starts with a byte-order mark (U+FEFF), which is "
                                   "part of the key \"{0}\"; that key matched nothing. Save "
                                   "the file as UTF-8 without a BOM."),
                                {first.key.substr(byte_order_mark.size())}),
      .excerpt = definition_line(first),
      .caret = 0,
      .kind = diagnostic_kind::warning,
  };
}

}  // namespace sakubun
