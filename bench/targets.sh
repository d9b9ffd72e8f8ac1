#!/usr/bin/env bash
# The speed and memory targets of kestrix, each as a ratio against the
# standard tool doing the same amount of work in the same run.
#
#   bench/targets.sh [--rounds N] [--size MIB] [--images N] [--files N]
#                    [--files-size MIB] [--names-size MIB] [--only WORK]
#                    [--keep]
#
# Builds kestrix-cli, the window's bench helper and the other helpers
# (Release) in their own build folder, makes the packs and warms the page
# cache, then times, round by round and in alternating order:
#
#   list     `kestrix-cli list PACK > /dev/null` against `cat PACK > /dev/null`
#            (target: at most 1.0 x)
#   extract  `kestrix-cli extract PACK OUT --all` against `cp PACK OUT`, both
#            into an empty folder on tmpfs (target: at most 1.1 x)
#   info     `kestrix-cli info --json PACK` against `openssl dgst -sha1 PACK`
#            (target: at most 0.6 x)
#   image    `kestrix-cli info --image --json FILES` over N loose .nes files
#            against `openssl dgst -sha1 FILES` (target: at most 0.6 x)
#   window   the window listing a pack made only of name records
#            (bench_window PACK), then with a find that keeps every row and
#            a sort by name in use: its peak memory against the pack's size
#            (target: at most 1.5 x the pack + 40 MiB)
#
# PACK is SIZE MiB (1024) with N images (2452); the loose files are the
# images of a pack of FILES-SIZE MiB (512) with FILES images (3000), written
# out once with kestrix-cli; the names-only pack is NAMES-SIZE MiB (64).
# --only list|extract|info|image|window runs that one alone (repeatable).
# Every line names the load average when its work started: another build on
# the machine shows there. Figures only: nothing here is a test.
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the packs and files go, default ${TMPDIR:-/tmp}), BENCH_TMPFS (the
# tmpfs folder extract and cp write into, default /dev/shm). Everything made
# is deleted at the end unless --keep is given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

rounds=5
size_mib=1024
images=2452
files=3000
files_mib=512
names_mib=64
keep=0
only=()
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --size) size_mib="$2"; shift 2 ;;
    --images) images="$2"; shift 2 ;;
    --files) files="$2"; shift 2 ;;
    --files-size) files_mib="$2"; shift 2 ;;
    --names-size) names_mib="$2"; shift 2 ;;
    --only) only+=("$2"); shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) unknown_argument "$1" ;;
  esac
done
((${#only[@]})) || only=(list extract info image window)
wanted() { [[ " ${only[*]} " == *" $1 "* ]]; }

echo "== Building (Release) in $build_dir"
build_release -DKESTRIX_BUILD_APP=ON -DKESTRIX_BUILD_TESTS=OFF -- kestrix-cli make_bench_pack bench_time bench_window
cli="$build_dir/src/cli/kestrix-cli"
window="$build_dir/bench/bench_window"

make_work_folder kestrix-targets
tmpfs_out="$(mktemp -d "${BENCH_TMPFS:-/dev/shm}/kestrix-targets.XXXXXX")"
trap 'cleanup_work_folder; rm -rf "$tmpfs_out"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "cores: $(nproc); load at start: $(load)"

summary=()

# pair LABEL TARGET ROUNDS "A COMMAND" "B COMMAND" [PREPARE]: times A (the
# program) against B (the standard tool) in alternating order, PREPARE run
# before each, outside the timing; prints each round and the median ratio of
# wall times, and adds the median to the summary.
pair() {
  local label="$1" target="$2" a="$3" b="$4" prepare="${5:-true}"
  local ratios=() as=() bs=() cpu_ratios=() rss_max=0 r
  echo
  echo "== $label: $a  vs  $b ($rounds rounds; load $(load))"
  printf '%-6s %9s %9s %7s  %9s %9s %7s  %8s\n' round std_s ours_s ratio std_cpu our_cpu ratio rss_kib
  for ((r = 1; r <= rounds; r++)); do
    local x y
    if ((r % 2)); then
      eval "$prepare"; y=$(eval "timed /dev/null $b")
      eval "$prepare"; x=$(eval "timed /dev/null $a")
    else
      eval "$prepare"; x=$(eval "timed /dev/null $a")
      eval "$prepare"; y=$(eval "timed /dev/null $b")
    fi
    local aw ac rss bw bc wr cr
    read -r aw ac rss <<< "$x"
    read -r bw bc _ <<< "$y"
    wr=$(ratio "$aw" "$bw"); cr=$(ratio "$ac" "$bc")
    printf '%-6s %9s %9s %7s  %9s %9s %7s  %8s\n' "$r" "$bw" "$aw" "$wr" "$bc" "$ac" "$cr" "$rss"
    ratios+=("$wr"); as+=("$aw"); bs+=("$bw"); cpu_ratios+=("$cr")
    ((rss > rss_max)) && rss_max=$rss
  done
  local m
  m=$(printf '%s\n' "${ratios[@]}" | median 3)
  echo "median: standard $(printf '%s\n' "${bs[@]}" | median) s, ours" \
    "$(printf '%s\n' "${as[@]}" | median) s; ratio $m (target <= $target: $(target_note "$m" "$target"));" \
    "processor time ratio $(printf '%s\n' "${cpu_ratios[@]}" | median 3); peak $rss_max KiB"
  summary+=("$(printf '%-42s %8s x   target <= %s x  %s' "$label" "$m" "$target" "$(target_note "$m" "$target")")")
}

pack="$work/pack.bin"
if wanted list || wanted extract || wanted info; then
  echo "== Making a ${size_mib} MiB pack with $images images"
  "$make_pack" "$pack" "$size_mib" "$images"
  warm "$pack"
fi

if wanted list; then
  warm "$pack"
  pair "list ${size_mib} MiB vs cat" 1.0 "$cli list $pack" "cat $pack"
fi

if wanted extract; then
  warm "$pack"
  fresh() { rm -rf "$tmpfs_out/out"; mkdir "$tmpfs_out/out"; }
  pair "extract --all ${size_mib} MiB vs cp (tmpfs)" 1.1 \
    "$cli extract $pack $tmpfs_out/out --all" "cp $pack $tmpfs_out/out/copy.bin" fresh
  rm -rf "$tmpfs_out/out"
fi

if wanted info; then
  warm "$pack"
  pair "info --json ${size_mib} MiB vs openssl sha1" 0.6 \
    "$cli info --json $pack" "openssl dgst -sha1 $pack"
fi
rm -f "$pack"

if wanted image; then
  echo
  echo "== Making $files loose .nes files from a ${files_mib} MiB pack"
  "$make_pack" "$work/files.bin" "$files_mib" "$files"
  mkdir "$work/files"
  "$cli" extract "$work/files.bin" "$work/files" --all --names full > /dev/null
  rm -f "$work/files.bin"
  echo "files: $(find "$work/files" -type f | wc -l)," \
    "$(du -sb "$work/files" | cut -f1) bytes"
  cat "$work/files"/* > /dev/null
  cat "$work/files"/* > /dev/null
  # The names hold spaces: the file list goes through a file of its own.
  find "$work/files" -type f | sort > "$work/file_list"
  pair "info --image --json $files files vs openssl sha1" 0.6 \
    "xargs -d '\\n' -a $work/file_list $cli info --image --json" \
    "xargs -d '\\n' -a $work/file_list openssl dgst -sha1"
  rm -rf "$work/files"
fi

if wanted window; then
  names="$work/names.bin"
  echo
  echo "== The window listing a ${names_mib} MiB pack of name records (load $(load))"
  "$make_pack" --names-only "$names" "$names_mib"
  warm "$names"
  bytes=$(stat -c %s "$names")
  limit=$(awk -v b="$bytes" 'BEGIN { printf "%d", (1.5 * b + 40 * 1048576) / 1024 }')
  # As listed, and with a find that keeps every row and a sort by name in
  # use: the order of the rows shown is the one thing they add.
  for use in "" "--find game --sort Name"; do
    peak=0
    for ((r = 1; r <= (rounds < 3 ? rounds : 3); r++)); do
      # shellcheck disable=SC2086
      t=$(timed "$work/window.out" "$window" "$names" $use 2> "$work/window.err")
      read -r wall _ rss <<< "$t"
      echo "round $r${use:+ ($use)}: $wall s, peak $rss KiB ($(head -n 1 "$work/window.out"))"
      ((rss > peak)) && peak=$rss
    done
    x=$(awk -v k="$peak" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')
    note=$(target_note "$peak" "$limit")
    echo "peak memory${use:+ ($use)}: $peak KiB = $x x the pack ($bytes bytes); target <= 1.5 x + 40 MiB = $limit KiB: $note"
    label="window peak memory, ${names_mib} MiB of names${use:+, found and sorted}"
    summary+=("$(printf '%-42s %8s x   target <= 1.5 x + 40 MiB (%s KiB of %s)  %s' \
      "$label" "$x" "$peak" "$limit" "$note")")
  done
fi

echo
echo "== Summary (medians; load at the end: $(load))"
printf '%s\n' "${summary[@]}"
