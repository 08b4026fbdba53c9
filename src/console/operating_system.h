// Everything a run asks of the operating system: files, the current directory, the standard
// streams, the system's words for an error, the random seed and a second thread. One POSIX
// and one Windows side implement it (operating_system_posix.cc, operating_system_windows.cc;
// the thread and the folder listing, from the C++ library on both, in
// operating_system_threads.cc and operating_system_folders.cc); the build picks one, and
// nothing else in the program calls the system directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"
#include "language.h"

namespace sakubun::os {

/// A system error number: errno on POSIX, GetLastError() on Windows; 0 means none.
using error_number = int;

/// The line ending of text files on this platform: LF, or CR LF on Windows. Known while
/// compiling, so that the copies made for an LF are left out where it stays an LF.
#ifdef _WIN32
inline constexpr std::string_view line_ending = "\r\n";
#else
inline constexpr std::string_view line_ending = "\n";
#endif

/// An open file, closed when it is dropped.
class file {
 public:
  file() = default;
  explicit file(std::intptr_t handle) noexcept : handle_(handle) {}
  file(file&& other) noexcept : handle_(other.release()) {}
  file& operator=(file&& other) noexcept {
    if (this != &other) {
      (void)close();
      handle_ = other.release();
    }
    return *this;
  }
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  ~file() { (void)close(); }

  [[nodiscard]] bool is_open() const noexcept { return handle_ != closed; }
  /// The descriptor (POSIX) or HANDLE (Windows), as an integer.
  [[nodiscard]] std::intptr_t native() const noexcept { return handle_; }
  /// Closes now; 0, or the error of a failed close (which can mean lost data).
  error_number close() noexcept;

 private:
  // -1 is no descriptor on POSIX and INVALID_HANDLE_VALUE on Windows.
  static constexpr std::intptr_t closed = -1;
  std::intptr_t release() noexcept {
    const std::intptr_t handle = handle_;
    handle_ = closed;
    return handle;
  }
  std::intptr_t handle_ = closed;
};

/// A file that was opened, or the reason it was not.
struct opened {
  file handle;
  error_number error = 0;
};

/// Opens an existing file for reading. A directory is refused: it opens on some systems but
/// could never be read as text.
[[nodiscard]] opened open_for_reading(const std::filesystem::path& path);

/// Creates a file for writing, or empties it if it exists.
[[nodiscard]] opened create_or_empty(const std::filesystem::path& path);

/// Reads the rest of `from` and appends it to `bytes`; 0 or the error. The bytes stay as
/// read while `bytes` holds them, though `from` is closed: on Windows a large file may be
/// mapped rather than copied, and is then kept from writers for as long.
[[nodiscard]] error_number read_all(const file& from, byte_buffer& bytes);

/// Writes all of `data`, going on after short writes. Returns 0, or the error of the failed
/// write with `written` telling how many bytes went out before it.
[[nodiscard]] error_number write_all(const file& to, std::string_view data, std::size_t& written);

/// Whether `path` leads to the file that `open` is, hard links and symbolic links included.
/// False when nothing is at `path` or the system cannot tell.
[[nodiscard]] bool is_same_file(const file& open, const std::filesystem::path& path);

enum class standard_stream { output, error };

/// Writes UTF-8 text to standard output or standard error as this platform's console
/// programs do. On POSIX the bytes go out as they are. On Windows a console gets the text as
/// UTF-16, so it shows as written whatever the console's code page, and a file or pipe gets
/// UTF-8 with every LF written as CR LF. `written` counts the bytes of `text` that went out
/// before a failure (whole lines at least).
[[nodiscard]] error_number write_standard(standard_stream stream, std::string_view text,
                                          std::size_t& written);

/// The same for standard output, for text whose line endings are the platform's already
/// (`line_ending`): a file or pipe gets it as it is, a console as UTF-16. The echo, built
/// once in its final form, goes out this way.
[[nodiscard]] error_number write_standard_output_as_is(std::string_view text, std::size_t& written);

/// The names of the entries of `folder`, in UTF-8, in no particular order; none where the
/// folder cannot be read.
[[nodiscard]] std::vector<std::string> names_in_folder(const std::filesystem::path& folder);

/// Whether a file is at `path` that this user may not write: marked read-only on Windows,
/// without write permission for this user on POSIX.
[[nodiscard]] bool is_read_only(const std::filesystem::path& path);

/// The current working directory, as an absolute path.
[[nodiscard]] std::filesystem::path current_directory();

/// A path as the user would type it, in UTF-8 (on Windows with its drive letter and
/// backslashes), for diagnostics.
[[nodiscard]] std::string display_path(const std::filesystem::path& path);

/// The system's own words for an error, in UTF-8, without a trailing line ending.
[[nodiscard]] std::string describe_error(error_number error);

/// The language the user reads: on Windows the one of the system's own messages (Japanese
/// where the user interface is Japanese); on POSIX systems the one the locale settings ask
/// for (LC_ALL, LC_MESSAGES, LANG: see language_of_locale), the only environment read.
/// English otherwise.
[[nodiscard]] messages::language user_language();

/// Seed material from the system's cryptographic random source. Throws std::runtime_error
/// when the system has none to give: a run must never draw predictably.
[[nodiscard]] std::array<std::uint32_t, 8> random_seed();

/// Runs `side` on a second thread and `main` on this one, and returns once both have ended;
/// false at once, running neither, where the machine has one processor or the system gives
/// no second thread. Neither may let an exception out.
[[nodiscard]] bool side_by_side(const std::function<void()>& side,
                                const std::function<void()>& main);

/// What the program can tell of the console window it runs in.
struct console_facts {
  /// How many processes share the console: 1 where the console was made for this program
  /// alone (a double-click in Explorer), more where it was started from a terminal's shell;
  /// 0 where there is no console.
  std::size_t processes_on_console = 0;
  bool output_is_console = false;  ///< standard output goes to the console, not a file or pipe
  bool error_is_console = false;   ///< the same for standard error
};

/// The facts of this process's console; all empty on POSIX, where a terminal's window never
/// belongs to the program.
[[nodiscard]] console_facts console_state();

/// Waits until the user presses Enter in the console (or its input ends or fails).
void wait_for_enter();

/// Called first in main: puts the process's standard streams in the state the run expects
/// (a closed pipe reported as a failed write, a closed descriptor never reused by a file).
void prepare_process();

}  // namespace sakubun::os
