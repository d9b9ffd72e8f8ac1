#!/usr/bin/env bash
# Speed of the image description (header facts, checksums, extraction length)
# and of DAT loading.
#
#   bench/ident.sh [--size MIB] [--images N] [--games N] [--rounds N] [--keep]
#
# Builds the helpers (Release) in their own build folder, makes a pack (1024
# MiB with 1000 images by default, as bench/run.sh does), warms the page
# cache, and then, in several rounds, times `bench_ident describe PACK`, which
# describes every image once, against `openssl dgst -sha1 PACK` (target: at
# most 1.5 x). It prints the wall times of both programs, their ratio, the
# time of the describe calls alone and the peak memory. One more run each
# with every extra checksum and with a DAT shows what those cost. Then the
# whole command: `kestrix-cli info --json PACK` (the scan, the description of
# every row and the JSON lines) against `openssl dgst -sha1 PACK`, again in
# rounds (target: at most 1.5 x), with its peak memory. Then it writes a
# Logiqx DAT of N games (5000 by default) and times loading it (target: under
# 0.1 s).
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the pack goes, default ${TMPDIR:-/tmp}).
set -euo pipefail

size_mib=1024
images=1000
games=5000
rounds=7
keep=0
while (($#)); do
  case "$1" in
    --size) size_mib="$2"; shift 2 ;;
    --images) images="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "ident.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-bench}"

echo "== Building the helpers (Release) in $build_dir"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build_dir" --parallel 2 --target make_bench_pack bench_time bench_ident kestrix-cli \
  > /dev/null
make_pack="$build_dir/bench/make_bench_pack"
timer="$build_dir/bench/bench_time"
ident="$build_dir/bench/bench_ident"
cli="$build_dir/src/cli/kestrix-cli"

work="$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/kestrix-ident.XXXXXX")"
cleanup() {
  if ((keep)); then echo "Kept the files in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.4f", v[(NR + 1) / 2]
    else printf "%.4f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
target_note() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "NOT met") }'; }

# Runs a command under the timer; prints "WALL_SECONDS MAX_RSS_KIB". Standard
# output of the command goes to the file given first.
timed() {
  local out="$1"; shift
  local wall user sys rss code
  read -r wall user sys rss code <<< "$("$timer" "$out" "$@")"
  if [[ "$code" != 0 ]]; then
    echo "ident.sh: '$*' exited with $code" >&2
    exit 1
  fi
  echo "$wall $rss"
}

pack="$work/pack.bin"
echo "== Making a ${size_mib} MiB pack with $images images in $work"
"$make_pack" "$pack" "$size_mib" "$images"
cat "$pack" > /dev/null
cat "$pack" > /dev/null

echo
echo "== Describe every image against openssl dgst -sha1, $rounds rounds (wall seconds)"
printf '%-6s %9s %10s %7s %10s %8s\n' round sha1_s describe_s ratio calls_s rss_kib
ratios=() calls=() shas=() describes=() rss_max=0
for ((r = 1; r <= rounds; r++)); do
  # Alternate the order so that neither command always runs first.
  if ((r % 2)); then
    s=$(timed /dev/null openssl dgst -sha1 "$pack"); d=$(timed "$work/out" "$ident" describe "$pack")
  else
    d=$(timed "$work/out" "$ident" describe "$pack"); s=$(timed /dev/null openssl dgst -sha1 "$pack")
  fi
  read -r sw _ <<< "$s"
  read -r dw rss <<< "$d"
  read -r count hashed call_s _ < "$work/out"
  rr=$(ratio "$dw" "$sw")
  printf '%-6s %9s %10s %7s %10s %8s\n' "$r" "$sw" "$dw" "$rr" "$call_s" "$rss"
  ratios+=("$rr"); calls+=("$call_s"); shas+=("$sw"); describes+=("$dw")
  ((rss > rss_max)) && rss_max=$rss
done
echo "images: $count, ROM bytes hashed: $hashed of $(stat -c %s "$pack") in the pack"
mr=$(printf '%s\n' "${ratios[@]}" | median)
echo "median: openssl $(printf '%s\n' "${shas[@]}" | median) s," \
  "describe $(printf '%s\n' "${describes[@]}" | median) s" \
  "(the calls alone $(printf '%s\n' "${calls[@]}" | median) s)"
echo "median ratio describe / openssl dgst -sha1: $mr (target <= 1.5: $(target_note "$mr" 1.5))"
echo "peak memory of the describe run: $rss_max KiB"

d=$(timed "$work/out" "$ident" describe "$pack" --hash md5,sha256,sha1_headered)
echo "with md5, sha256 and sha1_headered as well: $(cut -d' ' -f1 <<< "$d") s"

dat="$work/set.dat"
"$ident" make-dat "$dat" "$games"
d=$(timed "$work/out" "$ident" describe "$pack" --dat "$dat")
echo "with a DAT of $games games to identify against: $(cut -d' ' -f1 <<< "$d") s"

echo
echo "== kestrix-cli info --json PACK against openssl dgst -sha1, $rounds rounds (wall seconds)"
printf '%-6s %9s %8s %7s %8s\n' round sha1_s info_s ratio rss_kib
ratios=() shas=() infos=() rss_max=0
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then
    s=$(timed /dev/null openssl dgst -sha1 "$pack"); i=$(timed "$work/info" "$cli" info --json "$pack")
  else
    i=$(timed "$work/info" "$cli" info --json "$pack"); s=$(timed /dev/null openssl dgst -sha1 "$pack")
  fi
  read -r sw _ <<< "$s"
  read -r iw rss <<< "$i"
  rr=$(ratio "$iw" "$sw")
  printf '%-6s %9s %8s %7s %8s\n' "$r" "$sw" "$iw" "$rr" "$rss"
  ratios+=("$rr"); shas+=("$sw"); infos+=("$iw")
  ((rss > rss_max)) && rss_max=$rss
done
echo "rows printed: $(wc -l < "$work/info"), of them with an image: $(grep -c '"image": {' "$work/info")"
mr=$(printf '%s\n' "${ratios[@]}" | median)
echo "median: openssl $(printf '%s\n' "${shas[@]}" | median) s," \
  "info --json $(printf '%s\n' "${infos[@]}" | median) s"
echo "median ratio info --json / openssl dgst -sha1: $mr (target <= 1.5: $(target_note "$mr" 1.5))"
echo "peak memory of kestrix-cli info --json: $rss_max KiB"
i=$(timed "$work/info" "$cli" info --json --dat "$dat" "$pack")
echo "info --json with the DAT of $games games: $(cut -d' ' -f1 <<< "$i") s"

echo
echo "== Loading a Logiqx DAT of $games games ($(stat -c %s "$dat") bytes)"
read -r roms load_s < <("$ident" load-dat "$dat" "$rounds")
echo "ROMs: $roms, median load time: $load_s s (target < 0.1: $(target_note "$load_s" 0.0999))"
