# shellcheck shell=bash
# What scripts/build-deps.sh builds PCRE2 and ICU from, for Windows and the
# web alike: the Debian source packages' versions and checksums, fetching and
# unpacking them, the logged build steps, the cut-down ICU data and the cache's
# lock.
#
# The sourcing script sets deps_name (the prefix of its log lines), cache_root
# and sources_dir, and defines finish_if_built.

# The source packages and what their files must hash to. PCRE2's own Debian
# changes touch only the packaging, so its original tarball is the whole source.
readonly pcre2_version=10.42 pcre2_package=pcre2=10.42-1
readonly pcre2_orig=pcre2_10.42.orig.tar.gz
readonly pcre2_orig_sha256=c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f
readonly icu_version=72.1 icu_major=72 icu_package=icu=72.1-3+deb12u1
readonly icu_orig=icu_72.1.orig.tar.gz
readonly icu_orig_sha256=a2d2d38217092a7ed56635e34467f92f976b370e20182ad325edea6681a71d68
readonly icu_debian=icu_72.1-3+deb12u1.debian.tar.xz
readonly icu_debian_sha256=bd6b27fc0a18f6044a47cd96c7d687720b95e4f592718bf8e34c6391b7753a1d

# The ICU data the program reads. Case mappings, character properties,
# property names and NFC are compiled into the common library itself.
readonly icu_data_items=(
  unames.icu            # character names and name aliases, for \N{...}
  cnvalias.icu          # converter names and aliases, for ucnv_open by name
  ibm-943_P15A-2003.cnv # Windows' Shift_JIS: windows-932, Shift_JIS, MS932, cp932
  euc-jp-2007.cnv       # EUC-JP
)

log() { printf '%s: %s\n' "$deps_name" "$*" >&2; }
fail() {
  log "error: $*"
  exit 1
}

# Debian installs some ICU tools in /usr/sbin, which is not on every user's PATH.
icu_tool() {
  local dir
  for dir in /usr/bin /usr/sbin; do
    if [ -x "$dir/$1" ]; then
      printf '%s\n' "$dir/$1"
      return
    fi
  done
  fail "ICU tool $1 not found (package icu-devtools)"
}

require_matching_icu_tools() {
  local version
  version=$(dpkg-query -W -f='${Version}' icu-devtools)
  [[ $version == "$icu_version"-* ]] ||
    fail "icu-devtools is $version; the data tools must match ICU $icu_version"
}

# Runs one step in a subshell with its output in a log file. Its status is
# read after the fact: a function called from an `if` or `||` would run
# without `set -e`.
run_step() {
  local name=$1 start=$SECONDS status
  shift
  local log_file="$logs/$name.log"
  log "$name"
  set +e
  (
    set -e
    "$@"
  ) >"$log_file" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    log "$name failed; the end of $log_file:"
    tail -n 40 "$log_file" >&2
    exit 1
  fi
  log "$name: done in $((SECONDS - start)) s"
}

checksums() {
  printf '%s  %s\n' "$pcre2_orig_sha256" "$pcre2_orig" "$icu_orig_sha256" "$icu_orig" \
    "$icu_debian_sha256" "$icu_debian"
}

sources_present() {
  (cd "$1" 2>/dev/null && checksums | sha256sum --strict --check --status)
}

# A private apt configuration with deb-src entries for the system's own
# archives: its lists, cache and lock live in the build's work directory, so
# nothing under /etc/apt or /var/lib/apt changes.
write_private_apt_config() {
  local apt_dir=$1 sources_list sources_parts file
  eval "$(apt-config shell sources_list Dir::Etc::sourcelist/f sources_parts Dir::Etc::sourceparts/d)"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  {
    for file in "$sources_list" "$sources_parts"*.list; do
      [ -f "$file" ] && sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file"
    done
    true
  } >"$apt_dir/sources.list"
  for file in "$sources_parts"*.sources; do
    [ -f "$file" ] || continue
    # deb822: every enabled stanza that has binary packages gets its twin for sources.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      {
        enabled = 1; binary = 0; stanza = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (tolower(line) ~ /^enabled:[ \t]*no/) enabled = 0
          if (tolower(line) ~ /^types:/) {
            if (line ~ /[: \t]deb([ \t]|$)/) binary = 1
            line = "Types: deb-src"
          }
          stanza = stanza line "\n"
        }
        if (enabled && binary) print stanza
      }' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
  done
  cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d/";
Dir::State::Lists "$apt_dir/lists/";
Dir::Cache "$apt_dir/cache/";
APT::Sandbox::User "$(id -un)";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
CONF
}

# Fetches the source packages into $sources_dir.
download_sources() {
  local apt_dir=$work/apt download_dir=$work/download
  mkdir -p "$download_dir"
  write_private_apt_config "$apt_dir"
  apt-get -c "$apt_dir/apt.conf" -q update
  (cd "$download_dir" && apt-get -c "$apt_dir/apt.conf" -q source --download-only \
    "$pcre2_package" "$icu_package")
  (cd "$download_dir" && checksums | sha256sum --strict --check)
  mkdir -p "$sources_dir"
  mv "$download_dir/$pcre2_orig" "$download_dir/$icu_orig" "$download_dir/$icu_debian" "$sources_dir/"
}

unpack_sources() {
  (cd "$sources_dir" && checksums | sha256sum --strict --check)
  mkdir -p "$src"
  tar -xzf "$sources_dir/$pcre2_orig" -C "$src"
  tar -xzf "$sources_dir/$icu_orig" -C "$src"
  tar -xJf "$sources_dir/$icu_debian" -C "$src/icu"
  grep -q "define(pcre2_minor, \[${pcre2_version#*.}\])" "$src/pcre2-$pcre2_version/configure.ac"
  grep -q "define U_ICU_VERSION \"$icu_version\"" "$src/icu/source/common/unicode/uvernum.h"
  # Debian's fixes, as in the Linux build's libicu (one is in the common library).
  local patch
  grep -v '^#' "$src/icu/debian/patches/series" | while read -r patch; do
    [ -n "$patch" ] || continue
    echo "applying $patch"
    patch -d "$src/icu" -p1 --forward --fuzz=0 <"$src/icu/debian/patches/$patch"
  done
}

# Cuts ICU's data down to $icu_data_items as the package $2 (built in folder
# $1) and records each item's size in $work/data-items.txt.
package_icu_data() {
  local data=$1 dat=$2 full=$src/icu/source/data/in/icudt${icu_major}l.dat item
  mkdir -p "$data/items" "$(dirname "$dat")"
  printf '%s\n' "${icu_data_items[@]}" >"$data/items.txt"
  "$(icu_tool icupkg)" -d "$data/items" -x "$data/items.txt" "$full"
  "$(icu_tool icupkg)" -s "$data/items" -a "$data/items.txt" new "$dat"
  diff <(LC_ALL=C sort "$data/items.txt") <("$(icu_tool icupkg)" -l "$dat" | LC_ALL=C sort)
  for item in "${icu_data_items[@]}"; do
    printf '%s %s\n' "$(stat -c %s "$data/items/$item")" "$item"
  done >"$work/data-items.txt"
  printf '%s %s\n' "$(stat -c %s "$dat")" "$(basename "$dat") (the package)" >>"$work/data-items.txt"
}

# Takes the cache lock of $cache_root (file descriptor 9) and calls
# finish_if_built before and after waiting: the build that waited may find its
# work done. Then makes the work directory and the logs folder.
lock_cache_and_make_work_dir() {
  finish_if_built
  exec 9>"$cache_root/.lock"
  if ! flock -n 9; then
    log "waiting for another build in $cache_root"
    flock 9
  fi
  finish_if_built
  # Work directories of interrupted runs: nobody else holds the lock.
  rm -rf "$cache_root"/tmp.*
  work=$(mktemp -d "$cache_root/tmp.XXXXXX")
  # shellcheck disable=SC2064 # the directory is known now
  trap "rm -rf '$work'" EXIT
  logs=$cache_root/logs
  rm -rf "$logs"
  mkdir -p "$logs"
  src=$work/src
  stage=$work/prefix
}
