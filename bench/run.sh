#!/usr/bin/env bash
# Speed and memory benchmarks of kestrix-cli on large synthetic packs.
#
#   bench/run.sh [--size MIB] [--small MIB] [--images N] [--rounds N]
#                [--keep] [--no-extract]
#
# Builds kestrix-cli (Release) in its own build folder, makes a large pack
# (1024 MiB by default) and a small one (128 MiB), each with N images of
# varied sizes behind a table of N names, warms the page cache, and then, in
# several rounds:
#   - times `kestrix-cli list PACK > /dev/null` against `cat PACK > /dev/null`
#     and reports the median ratio and the peak memory of kestrix-cli on both
#     packs (targets: at most 1.5 x cat; under 16 MiB, not growing with the
#     pack);
#   - times `kestrix-cli extract PACK FOLDER --all` into an empty folder
#     against copying the same bytes with standard tools: `cp` of the whole
#     pack, and one `dd` per image with the same offsets and lengths (target:
#     at most 1.5 x).
# Figures only: nothing here is a test, and the script fails only when a
# command does.
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the packs go, default ${TMPDIR:-/tmp}). The packs and every output
# are deleted at the end unless --keep is given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

size_mib=1024
small_mib=128
images=1000
rounds=7
keep=0
run_extract=1
while (($#)); do
  case "$1" in
    --size) size_mib="$2"; shift 2 ;;
    --small) small_mib="$2"; shift 2 ;;
    --images) images="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --no-extract) run_extract=0; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) unknown_argument "$1" ;;
  esac
done

echo "== Building kestrix-cli (Release) in $build_dir"
"$root/scripts/install-deps" cmake make g++
# Neither the window nor the tests: the benchmark needs no Qt or GoogleTest.
build_release -DKESTRIX_BUILD_APP=OFF -DKESTRIX_BUILD_TESTS=OFF -- \
  kestrix-cli make_bench_pack bench_time
cli="$build_dir/src/cli/kestrix-cli"

make_work_folder kestrix-bench

# Times list against cat; leaves the peak memory of list (KiB) in list_rss.
# The speed target is judged only when the third argument is "judge": on a
# small pack the fixed costs of starting a program weigh too much.
bench_list() {
  local pack="$1" label="$2" judge="${3:-}"
  local bytes
  bytes=$(stat -c %s "$pack")
  echo
  echo "== List: $label pack, $bytes bytes, $rounds rounds (wall seconds; cpu = user + system)"
  warm "$pack"
  local rows
  rows=$("$cli" list --json "$pack" | grep -c '"offset": "[0-9A-F]\{8\}"') || true
  echo "rows with an offset: $rows"
  printf '%-6s %9s %9s %7s  %9s %9s %7s  %8s\n' \
    round cat_s list_s ratio cat_cpu list_cpu ratio rss_kib
  local ratios=() cpu_ratios=() cats=() lists=() rss_max=0
  local r
  for ((r = 1; r <= rounds; r++)); do
    local c l
    # Alternate the order so that neither command always runs first.
    if ((r % 2)); then
      c=$(timed /dev/null cat "$pack"); l=$(timed /dev/null "$cli" list "$pack")
    else
      l=$(timed /dev/null "$cli" list "$pack"); c=$(timed /dev/null cat "$pack")
    fi
    local cw cc lw lc rss wr cr
    read -r cw cc _ <<< "$c"
    read -r lw lc rss <<< "$l"
    wr=$(ratio "$lw" "$cw"); cr=$(ratio "$lc" "$cc")
    printf '%-6s %9s %9s %7s  %9s %9s %7s  %8s\n' "$r" "$cw" "$lw" "$wr" "$cc" "$lc" "$cr" "$rss"
    ratios+=("$wr"); cpu_ratios+=("$cr"); cats+=("$cw"); lists+=("$lw")
    ((rss > rss_max)) && rss_max=$rss
  done
  local mr mc ml
  mr=$(printf '%s\n' "${ratios[@]}" | median)
  mc=$(printf '%s\n' "${cats[@]}" | median)
  ml=$(printf '%s\n' "${lists[@]}" | median)
  if [[ "$judge" == judge ]]; then
    echo "median: cat $mc s, list $ml s, ratio list / cat $mr (target <= 1.5: $(target_note "$mr" 1.5))"
  else
    echo "median: cat $mc s, list $ml s, ratio list / cat $mr"
  fi
  echo "median ratio of processor time: $(printf '%s\n' "${cpu_ratios[@]}" | median)"
  echo "peak memory of kestrix-cli list: $rss_max KiB" \
    "($(awk -v k="$rss_max" 'BEGIN { printf "%.1f", k / 1024 }') MiB;" \
    "target < 16 MiB: $(target_note "$rss_max" 16383))"
  list_rss=$rss_max
  list_median=$ml
}

# Writes "OFFSET LENGTH" per listed image, in bytes, from the JSON rows: an
# image runs to the next one or to the end of the pack.
image_extents() {
  local pack="$1" bytes
  bytes=$(stat -c %s "$pack")
  "$cli" list --json "$pack" | sed -n 's/.*"offset": "\([0-9A-F]\{8\}\)".*/\1/p' |
    while read -r hex; do echo $((16#$hex)); done |
    awk -v end="$bytes" 'NR > 1 { print prev, $1 - prev } { prev = $1 } END { if (NR) print prev, end - prev }'
}

fresh_folder() {
  rm -rf "$1"
  sync
  mkdir "$1"
}

# The file that extract writes for a row name: a name with an extension
# other than ".NES" gets ".NES" in its place (the names of the benchmark packs
# hold no "/").
extracted_name() {
  local name="$1"
  if [[ "$name" != *.* ]]; then
    echo "$name"
  elif [[ "${name##*.}" == [Nn][Ee][Ss] ]]; then
    echo "$name"
  else
    echo "${name%.*}.NES"
  fi
}

bench_extract() {
  local pack="$1" label="$2"
  local out="$work/out" extents="$work/extents" dd_script="$work/dd_all.sh"
  echo
  echo "== Extract: $label pack, $rounds rounds, into an empty folder in $work"
  image_extents "$pack" > "$extents"
  echo "images: $(wc -l < "$extents")"
  # One dd per image, into the folder given as $1.
  {
    echo 'set -e'
    local n=0 offset length
    while read -r offset length; do
      n=$((n + 1))
      printf 'dd if=%q of="$1"/%05d.nes bs=1M skip=%s count=%s iflag=skip_bytes,count_bytes status=none\n' \
        "$pack" "$n" "$offset" "$length"
    done < "$extents"
  } > "$dd_script"
  warm "$pack"

  # Once, outside the timing: extract writes what dd copies, file for file.
  fresh_folder "$out"
  mkdir -p "$work/dd"
  "$cli" extract "$pack" "$out" --all > /dev/null
  bash "$dd_script" "$work/dd"
  local names=() name n=0 mismatches=0
  mapfile -t names < <("$cli" list --json "$pack" |
    sed -n 's/^{"name": "\([^"]*\)".*"offset": "[0-9A-F]\{8\}".*/\1/p')
  for name in "${names[@]}"; do
    n=$((n + 1))
    cmp -s "$out/$(extracted_name "$name")" "$(printf '%s/%05d.nes' "$work/dd" "$n")" ||
      mismatches=$((mismatches + 1))
  done
  echo "files written: $(find "$out" -type f | wc -l)," \
    "$(find "$out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }') bytes" \
    "(the images: $(awk '{ s += $2 } END { print s + 0 }' "$extents") bytes);" \
    "differing from dd's copy: $mismatches of $n"
  rm -rf "$work/dd"

  printf '%-6s %9s %9s %9s %7s %7s  %9s %9s %7s  %8s\n' \
    round cp_s dd_s extract_s vs_cp vs_dd cp_cpu ext_cpu ratio rss_kib
  local vs_cp=() vs_dd=() vs_cp_cpu=() cps=() dds=() exs=() rss_max=0
  local r
  for ((r = 1; r <= rounds; r++)); do
    local c d e cw cc dw ew ec rss rc rd rcc
    fresh_folder "$out"
    c=$(timed /dev/null cp "$pack" "$out/copy.bin")
    fresh_folder "$out"
    d=$(timed /dev/null bash "$dd_script" "$out")
    fresh_folder "$out"
    e=$(timed /dev/null "$cli" extract "$pack" "$out" --all)
    read -r cw cc _ <<< "$c"
    read -r dw _ _ <<< "$d"
    read -r ew ec rss <<< "$e"
    rc=$(ratio "$ew" "$cw"); rd=$(ratio "$ew" "$dw"); rcc=$(ratio "$ec" "$cc")
    printf '%-6s %9s %9s %9s %7s %7s  %9s %9s %7s  %8s\n' \
      "$r" "$cw" "$dw" "$ew" "$rc" "$rd" "$cc" "$ec" "$rcc" "$rss"
    vs_cp+=("$rc"); vs_dd+=("$rd"); vs_cp_cpu+=("$rcc"); cps+=("$cw"); dds+=("$dw"); exs+=("$ew")
    ((rss > rss_max)) && rss_max=$rss
  done
  rm -rf "$out"
  local mcp mdd
  mcp=$(printf '%s\n' "${vs_cp[@]}" | median)
  mdd=$(printf '%s\n' "${vs_dd[@]}" | median)
  echo "median: cp $(printf '%s\n' "${cps[@]}" | median) s," \
    "dd per image $(printf '%s\n' "${dds[@]}" | median) s," \
    "extract $(printf '%s\n' "${exs[@]}" | median) s"
  echo "median ratio extract / cp of the pack: $mcp (target <= 1.5: $(target_note "$mcp" 1.5))"
  echo "median ratio extract / dd per image: $mdd (target <= 1.5: $(target_note "$mdd" 1.5))"
  echo "median ratio of processor time, extract / cp: $(printf '%s\n' "${vs_cp_cpu[@]}" | median)"
  # extract scans the pack as list does before it copies: what is left is
  # the copy into one file per image.
  local me mc
  me=$(printf '%s\n' "${exs[@]}" | median)
  mc=$(printf '%s\n' "${cps[@]}" | median)
  echo "extract less its scan (the median list time, $list_median s):" \
    "$(awk -v e="$me" -v l="$list_median" 'BEGIN { printf "%.4f", e - l }') s," \
    "$(awk -v e="$me" -v l="$list_median" -v c="$mc" 'BEGIN { printf "%.3f", (e - l) / c }') x cp"
  echo "peak memory of kestrix-cli extract: $rss_max KiB"
}

big="$work/big.bin"
small="$work/small.bin"
echo "== Making packs in $work"
"$make_pack" "$big" "$size_mib" "$images"
"$make_pack" "$small" "$small_mib" "$images"

list_rss=0
list_median=0
bench_list "$big" "${size_mib} MiB" judge
big_rss=$list_rss
big_list_median=$list_median
bench_list "$small" "${small_mib} MiB"
small_rss=$list_rss
echo
echo "== Peak memory of kestrix-cli list: $big_rss KiB on ${size_mib} MiB," \
  "$small_rss KiB on ${small_mib} MiB (difference $((big_rss - small_rss)) KiB)"

rm -f "$small"
if ((run_extract)); then
  list_median=$big_list_median
  bench_extract "$big" "${size_mib} MiB"
fi
