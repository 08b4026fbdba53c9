# Sourced by the scripts that run Windows programs under Wine: no debug noise on standard
# error, a UTF-8 locale (without it Wine cannot open files with Japanese names; the Windows
# code page stays 1252, one that cannot spell them), and a Wine prefix of the project's own
# outside the work tree, made on first use (about 10 s).
# The locale is also the Windows user's language: C.UTF-8 gives English (0x0409);
# SAKUBUN_WINE_LOCALE=ja_JP.UTF-8 gives a Japanese user (0x0411, code page 932), as the tests
# of the Japanese diagnostics need. A Windows program's children take it from the program's
# own locale variables, whatever environment block they are started with.
export WINEDEBUG=-all
export LC_ALL="${SAKUBUN_WINE_LOCALE:-C.UTF-8}"
export WINEPREFIX="${WINEPREFIX:-${SAKUBUN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sakubun}/wine-prefix}"
mkdir -p "$(dirname "$WINEPREFIX")"

# Starts a Wine session unless one is running: a server that stays SECONDS after its last
# program ends (none: until `wineserver -k`), so that each program starts in about 0.25 s.
# The first program of a session starts Wine's background services, and they keep the
# standard streams they inherit open as long as the session lasts; a caller waiting for a
# program's output to end would wait for them too. So the session is opened here by a
# program whose streams are /dev/null, under a lock, before any other program runs in it.
start_wine_session() {
  local persist="${1:-}"
  (
    flock 9
    # The server and the services outlive this function: they must not hold the lock.
    if wineserver "-p$persist" 2>/dev/null 9>&-; then
      wine wineboot </dev/null >/dev/null 2>&1 9>&-
    fi
  ) 9>"$WINEPREFIX.session-lock"
}
