/*
 * Runs a program under test as a child process on Windows and gathers its exit code and output.
 * Standard output and error go to files in a scratch directory, which are read back after the
 * child has ended, so a child that prints a lot never waits for this side to read. run_program
 * opens the inheritable handles, builds the command line and environment, starts the child and
 * waits for it without a time limit. The other functions give tests the program's path, a fresh
 * directory, symbolic links and the expected form of redirected text.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <random>
#include <string_view>

#include "program_runner.h"

namespace sakubun::testing {
namespace {

// A handle the child inherits; closed when dropped.
struct inherited_handle {
  // Null means nothing is held. CreateFileW reports failure as INVALID_HANDLE_VALUE, which the
  // constructor turns into null so that close() has one value to test.
  HANDLE handle = nullptr;
  inherited_handle() = default;
  explicit inherited_handle(HANDLE h) : handle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  // Two copies would close the same handle twice.
  inherited_handle(const inherited_handle&) = delete;
  inherited_handle& operator=(const inherited_handle&) = delete;
  ~inherited_handle() { close(); }
  void close() {
    if (handle != nullptr) ::CloseHandle(handle);
    // Lets the destructor run harmlessly after an explicit close().
    handle = nullptr;
  }
};

HANDLE open_inherited(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

std::wstring wide(const std::string& utf8) {
  // A path built from char8_t text is read as UTF-8, whereas plain char would be read in the
  // system's code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native();
}

// This process's environment with `overrides` ("NAME=value") put in, as CreateProcessW takes
// it: each variable ends with a NUL, and one more NUL ends the block.
std::wstring environment_block(const std::vector<std::string>& overrides) {
  std::vector<std::wstring> added;
  for (const std::string& variable : overrides) added.push_back(wide(variable));
  const auto overridden = [&](std::wstring_view variable) {
    for (const std::wstring& a : added) {
      // The name keeps its equals sign, so an override "PATH=x" drops "PATH=..." but leaves
      // "PATHEXT=..." in place.
      const std::wstring_view name = std::wstring_view(a).substr(0, a.find(L'=') + 1);
      if (variable.starts_with(name)) return true;
    }
    return false;
  };
  std::wstring block;
  wchar_t* const current = ::GetEnvironmentStringsW();
  for (const wchar_t* variable = current; *variable != L'\0';) {
    const std::wstring_view text(variable);
    if (!overridden(text)) block.append(text).push_back(L'\0');
    // Steps over the text and its NUL; an empty string marks the end of the block.
    variable += text.size() + 1;
  }
  ::FreeEnvironmentStringsW(current);
  for (const std::wstring& a : added) block.append(a).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

std::filesystem::path built_program() {
  // The build hands over the path as the cross-building system knows it; Wine shows the
  // whole Unix file system as drive Z:.
  std::wstring path = std::filesystem::path(SAKUBUN_EXECUTABLE).native();
  // "/build/app" becomes "Z:/build/app", then "Z:\build\app" with preferred separators.
  if (path.starts_with(L"/")) path = L"Z:" + path;
  return std::filesystem::path(path).make_preferred();
}

std::filesystem::path make_scratch_directory() {
  std::random_device random;
  for (;;) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("sakubun_test." + std::to_string(random()));
    // False means the name is already taken, so another number is tried; other failures throw and
    // end the loop.
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
}

bool make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  ::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // Looks at the link itself rather than its target, so a link to something that does not exist
  // still counts.
  const DWORD attributes = ::GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string as_redirected(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    // "a\nb" becomes "a\r\nb", as a text-mode stream writes it on Windows.
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

run_result run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const std::filesystem::path& scratch,
                       echo_target target, const std::vector<std::string>& environment) {
  const std::filesystem::path out_path = scratch / "stdout";
  const std::filesystem::path err_path = scratch / "stderr";
  const inherited_handle in(open_inherited("NUL", GENERIC_READ, OPEN_EXISTING));
  inherited_handle err(open_inherited(err_path, GENERIC_WRITE, CREATE_ALWAYS));
  inherited_handle out;
  if (target == echo_target::file) {
    out.handle = open_inherited(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  } else if (target == echo_target::closed_pipe) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    // The reading end is inheritable too, so it must be closed before the child starts: a copy in
    // the child would keep the pipe open and its writes would not fail.
    if (!::CreatePipe(&reading, &out.handle, &inherit, 0)) return {};
    ::CloseHandle(reading);
  }

  std::wstring command_line = quoted(program.native());
  for (const std::string& argument : arguments) {
    const std::u8string utf8(argument.begin(), argument.end());
    command_line += L" " + quoted(std::filesystem::path(utf8).native());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.handle;
  startup.hStdOutput = out.handle;
  startup.hStdError = err.handle;
  PROCESS_INFORMATION process{};
  std::wstring block;
  if (!environment.empty()) block = environment_block(environment);
  // CreateProcessW may write into the command line, hence the mutable buffer. A null environment
  // hands down this process's own.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                        directory.c_str(), &startup, &process)) {
    return {};
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  run_result result;
  // A crash code above the int range turns negative: 0xC0000005 becomes -1073741819.
  result.status = static_cast<int>(code);
  // The files are read back once this side has let go of them too.
  out.close();
  err.close();
  result.out = take_contents(out_path);
  result.err = take_contents(err_path);
  return result;
}

}  // namespace sakubun::testing
