# shellcheck shell=bash disable=SC2154  # root and keep come from the sourcing script
# Shared by the benchmark scripts (sourced, not run): the build, the work
# folder, the timer wrapper and the small sums the reports are made of. The
# sourcing script sets root (the source tree) before it sources this, and
# keep (1 for --keep) before its work folder is cleaned up.

build_dir="${BUILD_DIR:-$root/build-bench}"
# shellcheck disable=SC2034  # used by the sourcing scripts
make_pack="$build_dir/bench/make_bench_pack"
timer="$build_dir/bench/bench_time"

# Prints the comment block at the top of the running script: its help.
print_help() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
}

unknown_argument() {
  echo "${0##*/}: unknown argument $1" >&2
  exit 2
}

# Configures build_dir for a Release build, with any further cmake options
# given, and builds the targets that follow "--".
build_release() {
  local options=()
  while [[ "$1" != -- ]]; do
    options+=("$1")
    shift
  done
  shift
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "${options[@]}" > /dev/null
  cmake --build "$build_dir" --parallel 2 --target "$@" > /dev/null
}

# Makes a fresh folder under BENCH_TMP (default ${TMPDIR:-/tmp}) named after
# the first argument, leaves its path in work, and deletes it on exit unless
# --keep was given (keep=1).
make_work_folder() {
  work="$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/$1.XXXXXX")"
  trap cleanup_work_folder EXIT
}

cleanup_work_folder() {
  if ((keep)); then
    echo "Kept the files in $work"
  else
    rm -rf "$work"
  fi
}

# The middle value of the numbers on standard input (the mean of the two
# middle ones for an even count), with the given number of decimals (4 by
# default).
# shellcheck disable=SC2120  # the decimals are optional
median() {
  sort -g | awk -v d="${1:-4}" '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.*f", d, v[(NR + 1) / 2]
    else printf "%.*f", d, (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

target_note() {  # VALUE LIMIT
  awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "NOT met") }'
}

# Reads a file twice so that the page cache holds it before it is timed.
warm() {
  cat "$1" > /dev/null
  cat "$1" > /dev/null
}

# Runs a command under the timer; prints "SECONDS CPU_SECONDS MAX_RSS_KIB",
# where the processor time is user and system time together. Standard output
# of the command goes to the file given first. A command that fails ends the
# script.
timed() {
  local out="$1"; shift
  local line
  line="$("$timer" "$out" "$@")"
  local wall user sys rss code
  read -r wall user sys rss code <<< "$line"
  if [[ "$code" != 0 ]]; then
    echo "${0##*/}: '$*' exited with $code" >&2
    exit 1
  fi
  awk -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" 'BEGIN { printf "%.4f %.4f %d\n", w, u + s, r }'
}
