#!/usr/bin/env bash
# Speed of taking multicart dumps apart.
#
#   bench/split.sh [--games N] [--count N] [--rounds N] [--keep]
#
# Builds the helpers and kestrix-cli (Release) in their own build folder and:
#   - times the search of one multicart of 2 MiB of PRG and 2 MiB of CHR
#     against a DAT of N games of NROM sizes (60,000 by default), built in
#     memory by `bench_split search`: one CRC-32 and SHA-1 pass over the
#     bytes beside the index and the search (target: the search at most
#     0.05 s beyond the pass), and the peak memory the search adds (target:
#     at most 32 MiB);
#   - splits COUNT multicarts of 1 MiB (100 by default; 8 games each, written
#     by `bench_split make-multicarts`) with `kestrix-cli split --dat DAT
#     FOLDER OUT`, OUT emptied on tmpfs before each round, against `openssl
#     dgst -sha1` of the same files, round by round in alternating order, and
#     prints the median ratio (target: at most 1.0 x).
# Figures only: nothing here is a test, and the script fails only when a
# command does.
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the inputs go, default ${TMPDIR:-/tmp}); the output goes to /dev/shm
# when it exists.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

games=60000
count=100
rounds=7
keep=0
while (($#)); do
  case "$1" in
    --games) games="$2"; shift 2 ;;
    --count) count="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) unknown_argument "$1" ;;
  esac
done

echo "== Building the helpers and kestrix-cli (Release) in $build_dir"
build_release -DKESTRIX_BUILD_APP=OFF -DKESTRIX_BUILD_TESTS=OFF -- \
  kestrix-cli bench_time bench_split
splitter="$build_dir/bench/bench_split"
cli="$build_dir/src/cli/kestrix-cli"

make_work_folder kestrix-split
out_root="$work"
[[ -d /dev/shm && -w /dev/shm ]] && out_root="$(mktemp -d /dev/shm/kestrix-split-out.XXXXXX)"
# shellcheck disable=SC2064  # the folders are known now
trap "rm -rf '$out_root'; cleanup_work_folder" EXIT

echo
echo "== The search of a 2 MiB multicart against a DAT of $games games"
"$splitter" search "$games"

echo
carts="$work/carts"
mkdir -p "$carts"
"$splitter" make-multicarts "$carts" "$count" "$work/carts.dat"
files=("$carts"/*.nes)
echo "== split of $count multicarts of 1 MiB against openssl dgst -sha1, $rounds rounds" \
  "(wall seconds), output on $(df --output=fstype "$out_root" | tail -1)"
for file in "${files[@]}"; do warm "$file"; done
out="$out_root/out"
split_once() {
  rm -rf "$out"
  local t
  t=$(timed /dev/null "$cli" split --dat "$work/carts.dat" "$carts" "$out")
  echo "${t%% *}"
}
sha1_once() {
  local t
  t=$(timed /dev/null openssl dgst -sha1 "${files[@]}")
  echo "${t%% *}"
}
printf '%-6s %9s %9s %7s\n' round sha1_s split_s ratio
ratios=()
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then
    s=$(sha1_once); k=$(split_once)
  else
    k=$(split_once); s=$(sha1_once)
  fi
  rr=$(ratio "$k" "$s")
  printf '%-6s %9s %9s %7s\n' "$r" "$s" "$k" "$rr"
  ratios+=("$rr")
done
"$cli" split --dat "$work/carts.dat" "$carts" "$out" > "$work/split.out"
echo "games written: $(find "$out" -type f | wc -l) (of $((count * 8)))"
mr=$(printf '%s\n' "${ratios[@]}" | median)
echo "median ratio split / sha1: $mr (target <= 1.0: $(target_note "$mr" 1.0))"
