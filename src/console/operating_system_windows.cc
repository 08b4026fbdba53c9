// The Windows side of the operating-system interface. Every name reaches the system as
// UTF-16 through the wide-character API, so the Japanese file names work whatever the
// system's code page is.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "byte_search.h"
#include "message_format.h"
#include "operating_system.h"
#include "translation.h"

namespace sakubun::os {
namespace {

[[nodiscard]] HANDLE handle_of(const file& f) { return reinterpret_cast<HANDLE>(f.native()); }

[[nodiscard]] error_number last_error() { return static_cast<error_number>(::GetLastError()); }

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW-w64's headers lack.
constexpr error_number directory_not_supported = 336;

// Why CreateFileW failed on `path`. A directory is refused with "access denied", which would
// send the user looking for permissions; name the real trouble instead.
[[nodiscard]] error_number open_error(const std::filesystem::path& path) {
  const error_number error = last_error();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return directory_not_supported;
  }
  return error;
}

// The most one WriteFile or WriteConsoleW call is given at once.
constexpr std::size_t chunk_size = 1 << 16;

error_number write_handle(HANDLE handle, std::string_view data, std::size_t& written) {
  written = 0;
  while (written < data.size()) {
    const auto piece = static_cast<DWORD>(std::min(data.size() - written, chunk_size));
    DWORD count = 0;
    if (!::WriteFile(handle, data.data() + written, piece, &count, nullptr)) return last_error();
    written += count;
  }
  return 0;
}

[[nodiscard]] std::wstring to_utf16(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

[[nodiscard]] std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

// Text for a console: converted to UTF-16 a batch of whole lines at a time, each LF as CR LF
// unless the text has its CRs already.
enum class line_feeds { as_cr_lf, as_they_are };

error_number write_console(HANDLE console, std::string_view text, line_feeds endings,
                           std::size_t& written) {
  written = 0;
  while (written < text.size()) {
    // A batch ends after an LF, or at a character boundary when a line is very long.
    std::size_t end = std::min(text.size(), written + chunk_size);
    if (end < text.size()) {
      const std::size_t lf = text.rfind('\n', end - 1);
      if (lf != std::string_view::npos && lf >= written) {
        end = lf + 1;
      } else {
        while (end > written + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      }
    }
    std::wstring wide;
    for (const wchar_t c : to_utf16(text.substr(written, end - written))) {
      if (c == L'\n' && endings == line_feeds::as_cr_lf) wide += L'\r';
      wide += c;
    }
    for (std::size_t done = 0; done < wide.size();) {
      DWORD count = 0;
      const auto piece = static_cast<DWORD>(wide.size() - done);
      if (!::WriteConsoleW(console, wide.data() + done, piece, &count, nullptr)) {
        return last_error();
      }
      done += count;
    }
    written = end;
  }
  return 0;
}

// Text for a file or a pipe: UTF-8 as it is, each LF as CR LF, a batch of lines at a time.
error_number write_redirected(HANDLE handle, std::string_view text, std::size_t& written) {
  written = 0;
  std::string batch;
  std::size_t line_start = 0;
  const auto flush = [&](std::size_t upto) -> error_number {
    std::size_t sent = 0;
    if (const error_number error = write_handle(handle, batch, sent); error != 0) return error;
    batch.clear();
    written = upto;
    return 0;
  };
  for (std::size_t lf = find_line_feed(text, 0); lf != std::string_view::npos;
       lf = find_line_feed(text, line_start)) {
    batch.append(text.substr(line_start, lf - line_start));
    batch += "\r\n";
    line_start = lf + 1;
    if (batch.size() >= chunk_size) {
      if (const error_number error = flush(line_start); error != 0) return error;
    }
  }
  batch.append(text.substr(line_start));
  return flush(text.size());
}

// A file of megabytes is not copied into fresh memory but mapped, as a private copy that
// the program may write to: fresh memory costs a page fault for every 4 KiB, where a view of
// a file that the system holds in memory already costs a fault for many pages at once (under
// Wine, where the faults are dear, most of a run's time).
//
// The bytes must not change while the run uses them, and a view shows what others write to
// the file later. So the file is opened once more, now sharing it with readers only: while
// that handle is open nobody can open the file for writing, and if somebody has it open for
// writing already the file is read as usual. The handle is closed when the view is given
// back. Only files on fixed drives are mapped: a network or removable drive that goes away
// would turn a read error into a crash.
constexpr std::size_t smallest_mapped_file = std::size_t{1} << 20;

void give_back_view(char* bytes, void* reader) {
  ::UnmapViewOfFile(bytes);
  ::CloseHandle(static_cast<HANDLE>(reader));
}

[[nodiscard]] bool is_on_fixed_drive(HANDLE handle) {
  wchar_t path[MAX_PATH + 1];
  const DWORD length =
      ::GetFinalPathNameByHandleW(handle, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length > MAX_PATH) return false;
  // The root of the volume that holds the file: a drive, or a folder where one is mounted.
  wchar_t root[MAX_PATH + 1];
  return ::GetVolumePathNameW(path, root, MAX_PATH) && ::GetDriveTypeW(root) == DRIVE_FIXED;
}

[[nodiscard]] bool lend_mapped_view(const file& from, byte_buffer& bytes) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_of(from), &size) ||
      static_cast<unsigned long long>(size.QuadPart) < smallest_mapped_file ||
      static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
    return false;
  }
  const HANDLE reader =
      ::ReOpenFile(handle_of(from), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
  if (reader == INVALID_HANDLE_VALUE) return false;
  // The size again: it cannot change from now on.
  if (!is_on_fixed_drive(reader) || !::GetFileSizeEx(reader, &size) ||
      static_cast<unsigned long long>(size.QuadPart) < smallest_mapped_file) {
    ::CloseHandle(reader);
    return false;
  }
  const HANDLE mapping = ::CreateFileMappingW(reader, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
  void* view = mapping != nullptr ? ::MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, 0) : nullptr;
  // The view keeps the mapping alive.
  if (mapping != nullptr) ::CloseHandle(mapping);
  if (view == nullptr) {
    ::CloseHandle(reader);
    return false;
  }
  bytes = byte_buffer::borrow(static_cast<char*>(view), static_cast<std::size_t>(size.QuadPart),
                              give_back_view, reader);
  return true;
}

}  // namespace

error_number file::close() noexcept {
  if (!is_open()) return 0;
  return ::CloseHandle(reinterpret_cast<HANDLE>(release())) ? 0 : last_error();
}

opened open_for_reading(const std::filesystem::path& path) {
  // Others may read, write or rename the file meanwhile, as they may on POSIX (but see
  // read_all: a large file mapped is kept from writers while the run holds it).
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {.handle = {}, .error = open_error(path)};
  return {.handle = file(reinterpret_cast<std::intptr_t>(handle))};
}

opened create_or_empty(const std::filesystem::path& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {.handle = {}, .error = open_error(path)};
  return {.handle = file(reinterpret_cast<std::intptr_t>(handle))};
}

error_number read_all(const file& from, byte_buffer& bytes) {
  if (bytes.empty() && lend_mapped_view(from, bytes)) return 0;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(handle_of(from), &size) && size.QuadPart > 0) {
    bytes.reserve(bytes.size() + static_cast<std::size_t>(size.QuadPart));
  }
  // Through a small buffer of our own, not straight into the large one: Wine first touches
  // every page that ReadFile is to fill, reading before writing, so that each fresh page of
  // a book-sized file faults twice; a copy faults it once.
  char buffer[1 << 16];
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(handle_of(from), buffer, sizeof buffer, &count, nullptr)) return last_error();
    if (count == 0) return 0;
    if (bytes.capacity() - bytes.size() < count) bytes.reserve(2 * bytes.capacity() + count);
    std::memcpy(bytes.data() + bytes.size(), buffer, count);
    bytes.resize_within(bytes.size() + count);
  }
}

error_number write_all(const file& to, std::string_view data, std::size_t& written) {
  return write_handle(handle_of(to), data, written);
}

bool is_same_file(const file& open, const std::filesystem::path& path) {
  // Opening with no access rights still identifies the file; symbolic links are followed.
  const HANDLE other =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool known =
      ::GetFileInformationByHandle(handle_of(open), &a) && ::GetFileInformationByHandle(other, &b);
  ::CloseHandle(other);
  return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

namespace {

// The handle of a standard stream, or nothing.
[[nodiscard]] HANDLE standard_handle(standard_stream stream) {
  const HANDLE handle =
      ::GetStdHandle(stream == standard_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

[[nodiscard]] bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

}  // namespace

error_number write_standard(standard_stream stream, std::string_view text, std::size_t& written) {
  written = 0;
  const HANDLE handle = standard_handle(stream);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  if (is_console(handle)) return write_console(handle, text, line_feeds::as_cr_lf, written);
  return write_redirected(handle, text, written);
}

error_number write_standard_output_as_is(std::string_view text, std::size_t& written) {
  written = 0;
  const HANDLE handle = standard_handle(standard_stream::output);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  if (is_console(handle)) return write_console(handle, text, line_feeds::as_they_are, written);
  return write_handle(handle, text, written);
}

std::filesystem::path current_directory() {
  return std::filesystem::absolute(std::filesystem::current_path());
}

std::string display_path(const std::filesystem::path& path) { return to_utf8(path.native()); }

bool is_read_only(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string describe_error(error_number error) {
  wchar_t* words = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  if (length == 0 || words == nullptr) {
    // Windows' own words, for the one code the program gives itself, where Wine has none; in
    // the user's language, as Windows would give them.
    if (error == directory_not_supported) {
      return std::string(tr("An operation is not supported on a directory."));
    }
    // TRANSLATORS: {0} is the number of an error for which the system has no words.
    // xgettext:python-brace-format
    return format_message(tr("system error {0}"), {std::to_string(error)});
  }
  std::wstring_view text(words, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  std::string reason = to_utf8(text);
  ::LocalFree(words);
  return reason;
}

messages::language user_language() {
  // The language of the system's own messages (FormatMessageW above), so that one diagnostic
  // never mixes two languages.
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? messages::language::japanese
                                                                      : messages::language::english;
}

std::array<std::uint32_t, 8> random_seed() {
  std::array<std::uint32_t, 8> seed{};
  const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(seed.data()),
                                            sizeof seed, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    throw std::runtime_error(format_message(
        // TRANSLATORS: {0} is the number the system gave for its failure.
        // xgettext:python-brace-format
        tr("the system gives no random numbers (BCryptGenRandom status {0})"),
        {std::to_string(static_cast<long>(status))}));
  }
  return seed;
}

console_facts console_state() {
  // Two places are enough to tell one process from more.
  DWORD processes[2] = {};
  const DWORD count = ::GetConsoleProcessList(processes, 2);
  const HANDLE output = standard_handle(standard_stream::output);
  const HANDLE error = standard_handle(standard_stream::error);
  return {.processes_on_console = count,
          .output_is_console = output != nullptr && is_console(output),
          .error_is_console = error != nullptr && is_console(error)};
}

void wait_for_enter() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  // Typed keys before the prompt are no answer to it.
  (void)::FlushConsoleInputBuffer(input);
  wchar_t typed[64];
  for (;;) {
    DWORD read = 0;
    if (!::ReadConsoleW(input, typed, 64, &read, nullptr) || read == 0) return;
    for (DWORD i = 0; i < read; ++i) {
      if (typed[i] == L'\r' || typed[i] == L'\n') return;
    }
  }
}

void prepare_process() {
  // No dialog box when a drive has no medium or the program faults: a console program
  // reports and ends.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

}  // namespace sakubun::os
