/* What any Windows program pays under Wine to do the least a run must do with a frame: read
 * 構文２.txt whole into fresh memory (a run keeps every input whole) and write it to 出力.txt.
 * bench/wine.sh times it beside sakubun.exe, so that the share of a run's time that is
 * Wine's own (its start, its page faults on fresh memory) can be told from the program's.
 * Exits 1 when a file cannot be read or written. */
#include <stdlib.h>
#include <windows.h>

int main(void) {
  HANDLE in = CreateFileW(L"\u69cb\u6587\uff12.txt", GENERIC_READ, FILE_SHARE_READ, NULL,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  LARGE_INTEGER size;
  if (in == INVALID_HANDLE_VALUE || !GetFileSizeEx(in, &size)) return 1;
  char* bytes = malloc((size_t)size.QuadPart + 1);
  if (bytes == NULL) return 1;
  size_t filled = 0;
  DWORD count = 0;
  while (filled < (size_t)size.QuadPart &&
         ReadFile(in, bytes + filled, (DWORD)((size_t)size.QuadPart - filled), &count, NULL) &&
         count > 0) {
    filled += count;
  }
  CloseHandle(in);
  HANDLE out = CreateFileW(L"\u51fa\u529b.txt", GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (out == INVALID_HANDLE_VALUE) return 1;
  for (size_t written = 0; written < filled;) {
    const DWORD piece = (DWORD)(filled - written < 65536 ? filled - written : 65536);
    if (!WriteFile(out, bytes + written, piece, &count, NULL)) return 1;
    written += count;
  }
  CloseHandle(out);
  free(bytes);
  return 0;
}
