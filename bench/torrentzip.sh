#!/usr/bin/env bash
# Speed of the TorrentZip writer: one zip a game, as `collect --zip` makes
# them, over ROM-like games.
#
#   bench/torrentzip.sh [--mib N] [--rounds N] [--keep]
#
# Builds bench_torrentzip (Release) in its own build folder and runs it over
# N MiB of games (8 by default): per round the MiB/s of BuildTorrentZip over
# every game and of zlib's deflate alone with the same parameters, then their
# medians and the deflated share. Where zip is installed, the same games are
# written to files and `zip -9 -X -q GAME.zip GAME.nes` is timed over them,
# one after the other, for the same number of rounds: the yardstick of
# `collect --zip`, here against the writer alone on one core.
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the games go, default ${TMPDIR:-/tmp}).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

mib=8
rounds=5
keep=0
while (($#)); do
  case "$1" in
    --mib) mib="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) unknown_argument "$1" ;;
  esac
done

echo "== Building bench_torrentzip (Release) in $build_dir"
build_release -- bench_torrentzip
make_work_folder kestrix-torrentzip
mkdir "$work/games"

echo "== BuildTorrentZip over $mib MiB of games, $rounds rounds (load $(cut -d' ' -f1 /proc/loadavg))"
"$build_dir/bench/bench_torrentzip" --mib "$mib" --rounds "$rounds" --write "$work/games" |
  tee "$work/figures"

if ! command -v zip > /dev/null; then
  echo "zip is not installed: no comparison with zip -9"
  exit 0
fi
echo "== zip -9 -X -q, one zip a game, one after the other"
times=()
for ((round = 1; round <= rounds; round++)); do
  rm -f "$work"/games/*.zip
  start=$(date +%s.%N)
  for game in "$work"/games/*.nes; do
    zip -9 -X -q -j "${game%.nes}.zip" "$game"
  done
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
  times+=("$seconds")
  printf 'round %d: zip -9 %.3f s\n' "$round" "$seconds"
done
zip_median=$(printf '%s\n' "${times[@]}" | median)
# The figures line: "N games, MIB MiB, ..."; the median line: "median:
# BuildTorrentZip RATE MiB/s, ...".
awk -v zip="$zip_median" '
  /^[0-9]+ games/ { size = $3 }
  /^median:/ { rate = $3 }
  END {
    writer = size / rate
    printf "median: zip -9 %.3f s (%.1f MiB/s); BuildTorrentZip %.3f s, %.2f x zip -9\n",
      zip, size / zip, writer, writer / zip
  }' "$work/figures"
