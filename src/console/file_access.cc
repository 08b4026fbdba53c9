#include "file_access.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "message_format.h"
#include "near_file_names.h"
#include "translation.h"

namespace sakubun {
namespace {

// `message` holds the path as {0} and the system's reason as {1}; `notes` follow it.
[[noreturn]] void fail_on_path(std::string_view message, const std::filesystem::path& path,
                               os::error_number error, diagnostic_list notes = {}) {
  diagnostic_list faults{diagnostic{
      .file = {},
      .message = format_message(message, {os::display_path(path), os::describe_error(error)}),
  }};
  for (diagnostic& note : notes) faults.push_back(std::move(note));
  throw run_error(std::move(faults));
}

[[nodiscard]] std::string utf8_name(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return {name.begin(), name.end()};
}

[[nodiscard]] diagnostic note_of(std::string message) {
  return diagnostic{.file = {}, .message = std::move(message), .kind = diagnostic_kind::note};
}

// What the folder says about an input that could not be opened: files whose names are near
// its name, or that it holds no file of that name, and where the program looked.
[[nodiscard]] diagnostic_list folder_notes(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  const std::string wanted = utf8_name(path);
  const std::vector<std::string> names = os::names_in_folder(folder);
  if (std::find(names.begin(), names.end(), wanted) != names.end()) return {};
  const std::vector<std::string> near = near_file_names(wanted, names);
  if (near.empty()) {
    // TRANSLATORS: {0} is the full path of a folder, {1} the name of the file looked for.
    // xgettext:python-brace-format
    return {note_of(format_message(tr("the program looks for its files in the folder it was "
                                      "started in, {0}, and no file there is named \"{1}\". Put "
                                      "the file there, or start the program in the folder that "
                                      "holds its files"),
                                   {os::display_path(folder), wanted}))};
  }
  std::string listed;
  for (const std::string& name : near) {
    // TRANSLATORS: what goes between two file names in a list of them.
    if (!listed.empty()) listed += tr(", ");
    listed += "\"" + name + "\"";
  }
  // TRANSLATORS: {0} lists file names, each in quotes; {1} is the name the program opens;
  // {2} the full path of the folder.
  // xgettext:python-brace-format
  return {note_of(format_message(tr("the folder {2} holds {0}, a name near \"{1}\" but not the "
                                    "same: the program opens only a file named exactly \"{1}\". "
                                    "Rename the file to \"{1}\" (full-width and half-width "
                                    "digits and letters, and one character written in two "
                                    "Unicode forms, look alike in a console, and Explorer may "
                                    "hide a second \".txt\")"),
                                 {listed, wanted, os::display_path(folder)}))};
}

}  // namespace

os::file open_input(const std::filesystem::path& path) {
  os::opened input = os::open_for_reading(path);
  if (input.error !=
      0)  // TRANSLATORS: {0} is the full path of a file, {1} the system's reason, in its own words.
    // xgettext:python-brace-format
    fail_on_path(tr("cannot open \"{0}\": {1}"), path, input.error, folder_notes(path));
  return std::move(input.handle);
}

byte_buffer read_whole(const os::file& file, const std::filesystem::path& path) {
  byte_buffer bytes;
  if (const os::error_number error = os::read_all(file, bytes); error != 0) {
    // TRANSLATORS: {0} is the full path of a file, {1} the system's reason, in its own words.
    // xgettext:python-brace-format
    fail_on_path(tr("cannot read \"{0}\": {1}"), path, error);
  }
  return bytes;
}

os::file create_output(const std::filesystem::path& path) {
  os::opened output = os::create_or_empty(path);
  if (output.error != 0) {
    // TRANSLATORS: {0} is the full path of a file, {1} the system's reason, in its own words.
    // xgettext:python-brace-format
    diagnostic_list notes;
    if (os::is_read_only(path)) {
      notes.push_back(note_of(format_message(
          // TRANSLATORS: {0} is the output file's name.
          // xgettext:python-brace-format
          tr("\"{0}\" is read-only, which is the likely cause: clear its read-only setting (in "
             "Explorer: right-click the file, Properties, Read-only) or delete the file, which "
             "every run makes anew"),
          {utf8_name(path)})));
    }
    fail_on_path(tr("cannot create or empty \"{0}\": {1}"), path, output.error, std::move(notes));
  }
  return std::move(output.handle);
}

}  // namespace sakubun
