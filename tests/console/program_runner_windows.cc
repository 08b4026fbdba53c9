/*
 * Starts a program through the Win32 calls with inheritable handles as its standard streams, waits
 * for it and collects its exit code and output. Arguments are quoted and joined into the single
 * command line that CreateProcessW takes, and the output passes through two files in the scratch
 * directory. A small owning type closes the stream handles on each way out of the function, and
 * the two output handles are closed early so that the files can be removed after reading.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <random>

#include "program_runner.h"

namespace sakubun::testing {
namespace {

// A handle the child inherits; closed when dropped.
struct inherited_handle {
  HANDLE handle = nullptr;
  inherited_handle() = default;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE; turning it into null here leaves close()
  // one empty value to test for.
  explicit inherited_handle(HANDLE h) : handle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  // A copy would close the same handle a second time.
  inherited_handle(const inherited_handle&) = delete;
  inherited_handle& operator=(const inherited_handle&) = delete;
  ~inherited_handle() { close(); }
  // Setting null makes a second call do nothing: run_program closes out and err itself, and their
  // destructors call this again.
  void close() {
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
  }
};

HANDLE open_inherited(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  // TRUE marks the handle as inheritable; without it the child could not use the handle named in
  // its startup data.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

std::filesystem::path built_program() {
  // The build hands over the path as the cross-building system knows it; Wine shows the
  // whole Unix file system as drive Z:.
  std::wstring path = std::filesystem::path(SAKUBUN_EXECUTABLE).native();
  // For example, "/build/app" becomes "Z:/build/app", and make_preferred then turns the slashes
  // into backslashes.
  if (path.starts_with(L"/")) path = L"Z:" + path;
  return std::filesystem::path(path).make_preferred();
}

std::filesystem::path make_scratch_directory() {
  std::random_device random;
  for (;;) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("sakubun_test." + std::to_string(random()));
    // create_directory returns false when the name is already a directory, and the loop draws
    // another number. Other errors throw, so they do not keep the loop going.
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
}

bool make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  ::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // The answer comes from looking at the link itself, not from the call's return value: a symbolic
  // link carries the reparse-point attribute.
  const DWORD attributes = ::GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string as_redirected(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    // "a\nb" becomes "a\r\nb". A CR already before the LF is kept, so "\r\n" becomes "\r\r\n".
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

run_result run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const std::filesystem::path& scratch,
                       echo_target target) {
  const std::filesystem::path out_path = scratch / "stdout";
  const std::filesystem::path err_path = scratch / "stderr";
  const inherited_handle in(open_inherited("NUL", GENERIC_READ, OPEN_EXISTING));
  inherited_handle err(open_inherited(err_path, GENERIC_WRITE, CREATE_ALWAYS));
  // Stays null for echo_target::closed, so the child is given no standard output handle.
  inherited_handle out;
  if (target == echo_target::file) {
    out.handle = open_inherited(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  } else if (target == echo_target::closed_pipe) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    // Both ends are created inheritable, so the reading end has to be closed before
    // CreateProcessW, or the child would hold it and the pipe would still have a reader.
    if (!::CreatePipe(&reading, &out.handle, &inherit, 0)) return {};
    ::CloseHandle(reading);
  }

  std::wstring command_line = quoted(program.native());
  for (const std::string& argument : arguments) {
    // The arguments are UTF-8; going through u8string makes path convert them to UTF-16 whatever
    // the active code page is.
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
  // CreateProcessW may write into the command line, hence the mutable data(). The TRUE lets the
  // child inherit the handles.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.c_str(), &startup, &process)) {
    return {};
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  run_result result;
  result.status = static_cast<int>(code);
  // The files are read back once this side has let go of them too.
  out.close();
  // These handles were opened without delete sharing, so removing the files inside take_contents
  // would fail while one was open.
  err.close();
  result.out = take_contents(out_path);
  result.err = take_contents(err_path);
  return result;
}

}  // namespace sakubun::testing
