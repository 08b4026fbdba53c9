# Sourced by the scripts that run Windows programs under Wine: no debug noise on standard
# error, a UTF-8 locale (without it Wine cannot open files with Japanese names; the Windows
# code page stays 1252, one that cannot spell them), and a Wine prefix of the project's own
# outside the work tree, made on first use (about 10 s).
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
export WINEPREFIX="${WINEPREFIX:-${SAKUBUN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sakubun}/wine-prefix}"
mkdir -p "$(dirname "$WINEPREFIX")"
