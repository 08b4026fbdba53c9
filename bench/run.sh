#!/usr/bin/env bash
# Times whole runs of the program on the benchmark corpora and prints one table: for each
# corpus the median wall time, the peak resident memory and the input size, with the growth
# ratios and limits that the program is held to, each marked pass or FAIL.
#
#   bench/run.sh [-n RUNS] [SHAPE...]     SHAPE: grammar, book, regex, prefix, keys, real
#                                         (default: all)
#
# Builds a Release binary into build-release/ (set SAKUBUN_BIN to time another binary, e.g.
# an older build for comparison) and writes the corpora into bench/corpus/ when they are
# missing or their generator has changed; the real-text corpora (real) come from Debian's
# Japanese manuals and dictionary, which it installs first. With SAKUBUN_BASE set to another
# binary, each run of the program is paired with a run of that one, in turn first and second,
# and the table gives the base's median and the program's time as a multiple of it: a
# comparison that a busy moment spoils for both alike. Each run happens in its corpus
# directory with standard output going to /dev/null. Exits non-zero when the program fails on any corpus;
# a FAIL against a target is reported in the table but does not change the exit status.
set -euo pipefail
export LC_ALL=C  # "." as the decimal point of $EPOCHREALTIME and of awk
script=$(realpath "$0")
cd "$(dirname "$script")/.."
root=$PWD

usage() { sed -n '2,17s/^# \{0,1\}//p' "$script"; }
runs=5
while getopts "n:h" option; do
  case $option in
    n) runs=$OPTARG ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(grammar book regex prefix keys real)
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: -n wants a positive number" >&2; exit 2; }
variants=()
for shape in "${shapes[@]}"; do
  case $shape in
    grammar) variants+=(grammar grammar-keys2) ;;
    book) variants+=(book book-keys2 book-frame2) ;;
    regex) variants+=(regex regex-keys2 regex-frame2) ;;
    prefix) variants+=(prefix prefix-keys2 prefix-absent) ;;
    keys) variants+=(words-100k words-1m phrases-100k phrases-1m) ;;
    real)
      variants+=(real-nouns real-particles real-regex real-absent)
      # shellcheck disable=SC2207  # names without spaces
      variants+=($(python3 -B bench/real_corpus.py --names)) ;;
    *) echo "run.sh: unknown shape '$shape' (grammar, book, regex, prefix, keys, real)" >&2; exit 2 ;;
  esac
done

if [ -z "${SAKUBUN_BIN:-}" ]; then
  scripts/install-deps.sh
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKUBUN_BUILD_TESTS=OFF >/dev/null
  cmake --build build-release --target sakubun >/dev/null
  SAKUBUN_BIN=$root/build-release/sakubun
fi
# Runs happen inside the corpus directories, so a relative path must be made absolute first.
[[ $SAKUBUN_BIN != */* ]] || SAKUBUN_BIN=$(realpath "$SAKUBUN_BIN")
[[ ${SAKUBUN_BASE:-} != */* ]] || SAKUBUN_BASE=$(realpath "$SAKUBUN_BASE")
python3 -B bench/make_corpus.py
if [[ " ${shapes[*]} " == *" real "* ]]; then
  # shellcheck disable=SC2046  # one word per package
  scripts/install-deps.sh $(python3 -B bench/real_corpus.py --packages)
  python3 -B bench/real_corpus.py
fi
corpus=$root/bench/corpus
frame_file=構文２.txt

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs one command in a directory, its standard output going to `out`, and prints
# "<wall microseconds> <peak RSS in KiB> <CPU microseconds>". Its standard error is kept in
# $scratch/stderr. CPU time (user + system) helps to read wall times on a busy machine.
# Returns the command's exit status.
measure() {
  local dir=$1 out=$2 start end status=0
  shift 2
  sync  # no write-back of an earlier run's output falls into this one
  start=${EPOCHREALTIME/./}
  (cd "$dir" && exec /usr/bin/time -v -o "$scratch/time" "$@" >"$out" 2>"$scratch/stderr") ||
    status=$?
  end=${EPOCHREALTIME/./}
  echo "$((end - start)) $(awk -F': ' '/Maximum resident set size/ {rss = $2}
    /(User|System) time \(seconds\)/ {cpu += $2} END {printf "%d %d", rss, cpu * 1e6}' "$scratch/time")"
  return $status
}

median() { sort -n | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
input_bytes() { cat "$1"/文字列.txt "$1"/構文.txt "$1/$frame_file" | wc -c; }

declare -A wall_us cpu_us rss_kb failed base_us
failures=0

# Times the program on one corpus: the median of $runs runs and the largest peak RSS.
time_program() {
  local name=$1 dir=$corpus/$1 times=() cpus=() bases=() floors=() result wall rss cpu i
  cat "$dir"/*.txt >/dev/null  # the inputs come from the page cache in every run
  # The base runs before the program in even pairs and after it in odd ones, so that neither
  # always comes second (after the other's exit has freed its memory, say).
  time_base() {
    rm -f "$dir/出力.txt"
    result=$(measure "$dir" /dev/null "$SAKUBUN_BASE") || true
    bases+=("${result%% *}")
  }
  for ((i = 0; i < runs; i++)); do
    [ -z "${SAKUBUN_BASE:-}" ] || [ $((i % 2)) -eq 1 ] || time_base
    rm -f "$dir/出力.txt"  # every run creates its output, as the first run on a corpus does
    if ! result=$(measure "$dir" /dev/null "$SAKUBUN_BIN"); then
      echo "run.sh: the program failed on $name:" >&2
      tail -n 5 "$scratch/stderr" >&2
      failed[$name]=1
      failures=$((failures + 1))
      return
    fi
    read -r wall rss cpu <<<"$result"
    times+=("$wall")
    cpus+=("$cpu")
    [ "${rss_kb[$name]:-0}" -ge "$rss" ] || rss_kb[$name]=$rss
    [ -z "${SAKUBUN_BASE:-}" ] || [ $((i % 2)) -eq 0 ] || time_base
    ! has_floor "$name" || floors+=("$(time_cat_once "$dir")")
  done
  [ ${#floors[@]} -eq 0 ] || wall_us[cat-$name]=$(printf '%s\n' "${floors[@]}" | median)
  # The output checked below is the program's own.
  [ -z "${SAKUBUN_BASE:-}" ] || (cd "$dir" && "$SAKUBUN_BIN" >/dev/null 2>&1) || true
  wall_us[$name]=$(printf '%s\n' "${times[@]}" | median)
  [ ${#bases[@]} -eq 0 ] || base_us[$name]=$(printf '%s\n' "${bases[@]}" | median)
  cpu_us[$name]=$(printf '%s\n' "${cpus[@]}" | median)
  # Our corpora bring in no line feeds, so the output has the frame's lines one for one.
  local want got
  want=$(wc -l <"$dir/$frame_file")
  got=$(wc -l <"$dir/出力.txt")
  if [ "$want" != "$got" ]; then
    echo "run.sh: on $name the output has $got lines, the frame $want" >&2
    unset "wall_us[$name]"
    failed[$name]=1
    failures=$((failures + 1))
  fi
}

# The corpora whose target is a multiple of the I/O floor of their frame.
has_floor() { case $1 in book | prefix | prefix-absent | real-*) return 0 ;; *) return 1 ;; esac; }

# The I/O floor of a corpus once, in microseconds: copying its frame to a file plus copying
# it to /dev/null. It is timed beside each run of the program, so that a machine that grows
# busier or quieter over a corpus's runs moves the floor with them.
time_cat_once() {
  local dir=$1 to_file to_null
  rm -f "$dir/cat-copy.tmp"  # created anew in the frame's file system, as the output is
  to_file=$(measure "$dir" "$dir/cat-copy.tmp" cat "$frame_file")
  to_null=$(measure "$dir" /dev/null cat "$frame_file")
  rm -f "$dir/cat-copy.tmp"
  echo $((${to_file%% *} + ${to_null%% *}))
}

for name in "${variants[@]}"; do
  echo "timing $name ..." >&2
  time_program "$name"
done

# --- the table -------------------------------------------------------------------------
mb() { awk -v b="$1" 'BEGIN {printf "%.1f MiB", b / 1048576}'; }
seconds() { awk -v us="$1" 'BEGIN {printf "%.3f s", us / 1e6}'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN {print (v <= limit ? "pass" : "FAIL")}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The target of a corpus as "<what>\t<value>\t<limit>", met when value <= limit.
# floor_ratio LIMIT: the run against the cat I/O floor of its frame, timed beside it.
floor_ratio() {
  [ -z "${wall_us[cat-$name]:-}" ] ||
    printf '%s\t%s\t%s\n' "x cat I/O floor" "$(ratio "${wall_us[$name]}" "${wall_us[cat-$name]}")" "$1"
}
run_time() { printf '%s\t%s\t%s\n' "run time, s" "$(awk -v us="$1" 'BEGIN {printf "%.2f", us / 1e6}')" "$2"; }
target_of() {
  local name=$1 base=${1%-*}
  case $name in
    grammar) run_time "${wall_us[$name]}" 1 ;;
    words-1m | phrases-1m) run_time "${wall_us[$name]}" 2 ;;
    words-100k | phrases-100k) run_time "${wall_us[$name]}" 0.25 ;;
    book) floor_ratio 4 ;;
    prefix) floor_ratio 2 ;;
    prefix-absent) floor_ratio 1.3 ;;
    real-nouns | real-nouns-*) floor_ratio 2.5 ;;
    real-particles | real-particles-*) floor_ratio 3 ;;
    real-regex | real-regex-*) floor_ratio 8 ;;
    real-mixed-*) floor_ratio 6 ;;
    real-absent | real-absent-*) floor_ratio 1.3 ;;
    prefix-keys2) [ -z "${wall_us[prefix]:-}" ] ||
      printf '%s\t%s\t%s\n' "x prefix time" "$(ratio "${wall_us[$name]}" "${wall_us[prefix]}")" 1.2 ;;
    *-keys2) [ -z "${wall_us[$base]:-}" ] ||
      printf '%s\t%s\t%s\n' "x $base time" "$(ratio "${wall_us[$name]}" "${wall_us[$base]}")" 1.5 ;;
    *-frame2) [ -z "${wall_us[$base]:-}" ] ||
      printf '%s\t%s\t%s\n' "x $base time" "$(ratio "${wall_us[$name]}" "${wall_us[$base]}")" 2.2 ;;
  esac
}

# Peak memory allowed: three times the input and 30 MiB, or for a million keys 300 MB.
rss_limit_of() {
  case $1 in
    *-1m) echo 300000000 ;;
    *) echo $((3 * $2 + 30 * 1048576)) ;;
  esac
}

echo
echo "sakubun whole runs: median of $runs (wall time; CPU time in brackets), binary $SAKUBUN_BIN, $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC')"
row() { printf '%-30s %9s %10s %10s %10s %10s %-5s  %-18s %7s %6s %s\n' "$@"; }
row corpus input median "(CPU)" "peak RSS" "RSS limit" "" target value limit ""
for name in "${variants[@]}"; do
  dir=$corpus/$name
  input=$(input_bytes "$dir")
  if [ -n "${failed[$name]:-}" ] || [ -z "${wall_us[$name]:-}" ]; then
    row "$name" "$(mb "$input")" FAILED - - - - - - - -
    continue
  fi
  rss=$((rss_kb[$name] * 1024))
  limit=$(rss_limit_of "$name" "$input")
  IFS=$'\t' read -r what value bound < <(target_of "$name") || true
  row "$name" "$(mb "$input")" "$(seconds "${wall_us[$name]}")" "($(seconds "${cpu_us[$name]}"))" \
    "$(mb "$rss")" "$(mb "$limit")" \
    "$(verdict "$rss" "$limit")" "$what" "$value" "$bound" "${value:+$(verdict "$value" "$bound")}"
  if [ -n "${wall_us[cat-$name]:-}" ]; then
    row "  cat floor" "$(mb "$(wc -c <"$dir/$frame_file")")" "$(seconds "${wall_us[cat-$name]}")" \
      "" "" "" "" "cat >file + >/dev/null" "" "" ""
  fi
done
if [ -n "${SAKUBUN_BASE:-}" ]; then
  echo
  echo "paired with the base $SAKUBUN_BASE, run for run:"
  printf '%-30s %10s %10s %8s\n' corpus base program "x base"
  for name in "${variants[@]}"; do
    [ -n "${wall_us[$name]:-}" ] && [ -n "${base_us[$name]:-}" ] || continue
    printf '%-30s %10s %10s %8s\n' "$name" "$(seconds "${base_us[$name]}")" \
      "$(seconds "${wall_us[$name]}")" "$(ratio "${wall_us[$name]}" "${base_us[$name]}")"
  done
fi
# The real texts: for each shape the worst corpus of every text, dictionary and seed, the
# figure the shape's target is about.
worst_line=""
for shape in nouns particles regex mixed absent; do
  worst="" worst_name="" worst_base="" worst_base_name=""
  for name in "${variants[@]}"; do
    [[ $name == real-$shape || $name == real-$shape-* ]] || continue
    [ -n "${wall_us[$name]:-}" ] && [ -n "${wall_us[cat-$name]:-}" ] || continue
    value=$(ratio "${wall_us[$name]}" "${wall_us[cat-$name]}")
    if [ -z "$worst" ] || awk -v a="$value" -v b="$worst" 'BEGIN {exit !(a > b)}'; then
      worst=$value worst_name=$name
    fi
    [ -n "${base_us[$name]:-}" ] || continue
    value=$(ratio "${wall_us[$name]}" "${base_us[$name]}")
    if [ -z "$worst_base" ] || awk -v a="$value" -v b="$worst_base" 'BEGIN {exit !(a > b)}'; then
      worst_base=$value worst_base_name=$name
    fi
  done
  [ -n "$worst" ] || continue
  [ -n "$worst_line" ] || { echo; echo "real texts, the worst corpus of each shape (x cat I/O floor; x base where paired):"; worst_line=1; }
  printf '  %-10s %6s  %-34s %s\n' "$shape" "$worst" "$worst_name" \
    "${worst_base:+worst x base $worst_base ($worst_base_name)}"
done
rm -f "$corpus"/*/出力.txt

if [ "$failures" -gt 0 ]; then
  echo "run.sh: the program failed on $failures corpus run(s); see above" >&2
  exit 1
fi
