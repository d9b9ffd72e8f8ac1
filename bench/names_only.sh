#!/usr/bin/env bash
# Memory and time of kestrix-cli list on a pack made only of name records:
# the most rows a pack of its size can give.
#
#   bench/names_only.sh [--size MIB] [--rounds N] [--cli PATH] [--keep]
#
# Builds kestrix-cli and the two bench helpers (Release) in their own build
# folder, writes a pack of SIZE name records' worth (256 MiB by default: 8 Mi
# rows), warms the page cache and then:
#   - times `kestrix-cli list PACK > /dev/null` N times (3 by default) and
#     prints the median wall time (target: at most 2 s), the median processor
#     time (user + system) beside it, and the peak memory (target: at most
#     1.5 x the pack's size);
#   - runs it once more under `ulimit -v` at half that peak, where it must
#     run out of memory, and prints its exit code and message (target: exit
#     1 and "kestrix-cli: Out of memory.", not a crash).
# --cli measures another build of kestrix-cli (an older one, say) with the
# same pack. Figures only: nothing here is a test.
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the pack goes, default ${TMPDIR:-/tmp}). The pack is deleted at the
# end unless --keep is given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

size_mib=256
rounds=3
cli=""
keep=0
while (($#)); do
  case "$1" in
    --size) size_mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --cli) cli="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) unknown_argument "$1" ;;
  esac
done

echo "== Building the bench helpers and kestrix-cli (Release) in $build_dir"
build_release -- kestrix-cli make_bench_pack bench_time
cli="${cli:-$build_dir/src/cli/kestrix-cli}"

make_work_folder kestrix-names

pack="$work/names.bin"
echo "== Making a names-only pack of $size_mib MiB"
"$make_pack" --names-only "$pack" "$size_mib"
bytes=$(stat -c %s "$pack")
warm "$pack"

echo
echo "== kestrix-cli list: $cli"
printf '%-6s %9s %9s %12s %9s\n' round wall_s cpu_s peak_kib x_pack
walls=()
cpus=()
peak=0
for ((r = 1; r <= rounds; r++)); do
  t=$(timed /dev/null "$cli" list "$pack")
  read -r wall cpu rss <<< "$t"
  printf '%-6s %9s %9s %12s %9s\n' "$r" "$wall" "$cpu" "$rss" \
    "$(awk -v k="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')"
  walls+=("$wall")
  cpus+=("$cpu")
  ((rss > peak)) && peak=$rss
done
median_wall=$(printf '%s\n' "${walls[@]}" | median 3)
median_cpu=$(printf '%s\n' "${cpus[@]}" | median 3)
ratio=$(awk -v k="$peak" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')
rows=$(( bytes / 32 ))
echo "rows: $rows; pack: $bytes bytes"
echo "median time: $median_wall s (target <= 2 s: $(target_note "$median_wall" 2));" \
  "processor time (user + system) $median_cpu s"
echo "peak memory: $peak KiB, $ratio x the pack (target <= 1.5: $(target_note "$ratio" 1.5));" \
  "$(awk -v k="$peak" -v n="$rows" 'BEGIN { printf "%.1f", k * 1024 / n }') bytes a row"

limit=$(( peak / 2 ))
echo
echo "== Under ulimit -v $limit KiB (half the peak)"
read -r _ _ _ _ code <<< "$( (ulimit -v "$limit"; exec "$timer" /dev/null "$cli" list "$pack") \
  2> "$work/err")"
message="$(grep -v '^bench_time' "$work/err" | tail -n 1 || true)"
echo "exit code: $code; last message: ${message:-(none)}"
if [[ "$code" == 1 && "$message" == "kestrix-cli: Out of memory." ]]; then
  echo "out of memory: reported (target met)"
else
  echo "out of memory: NOT reported as a failure (target NOT met)"
fi
