#!/usr/bin/env bash
# The first wait of a newcomer: scripts/test on a clean copy of the committed
# tree (the packages it needs already installed), on a few processors, with
# ccache kept out, and the compiles that took longest.
#
#   bench/build.sh [--cores N | --cpus LIST] [--keep]
#
# --cores N takes CPUs 0 to N-1 (default: 2 cores), --cpus LIST the CPUs
# taskset names so (4,5 or 8-11), for a machine where others are busy.
#
# The copy and its build go in a scratch folder, removed at the end unless
# --keep is given.
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=0-1
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cpus=0-$(($2 - 1)); shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: bench/build.sh [--cores N | --cpus LIST] [--keep]" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-build-bench-XXXXXX")
[ $keep -eq 1 ] || trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/source"
git archive HEAD | tar -x -C "$scratch/source"

# Each compile through this launcher logs its wall time and its object.
cat >"$scratch/timed-compile" <<'EOF'
#!/usr/bin/env bash
object=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && object=$argument
  previous=$argument
done
start=$(date +%s%N)
status=0
"$@" || status=$?
echo "$(( ($(date +%s%N) - start) / 1000000 )) $PWD/$object" >>"$KESTRIX_COMPILE_LOG"
exit $status
EOF
chmod +x "$scratch/timed-compile"
export KESTRIX_COMPILE_LOG="$scratch/compiles.log"
: >"$KESTRIX_COMPILE_LOG"

echo "CPUs $cpus ($(taskset -c "$cpus" nproc) cores), load $(cut -d' ' -f1-3 /proc/loadavg) at start"
TIMEFORMAT='%R %U %S'
times=$( { time (cd "$scratch/source" &&
  CCACHE_DISABLE=1 CMAKE_CXX_COMPILER_LAUNCHER="$scratch/timed-compile" \
  taskset -c "$cpus" scripts/test >"$scratch/test.log" 2>&1) ; } 2>&1 ) || {
  echo "scripts/test failed; its output: $scratch/test.log" >&2
  keep=1
  trap - EXIT
  exit 1
}
read -r wall user system <<<"$times"
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
awk -v wall="$wall" -v user_s="$user" -v system_s="$system" \
  'BEGIN { printf "scripts/test: %.0f s, %.0f processor seconds\n", wall, user_s + system_s }'
awk '{ n++; ms += $1 } END { printf "%d compiles, %.0f s in all\n", n, ms / 1000 }' \
  "$KESTRIX_COMPILE_LOG"
echo "The ten slowest (s):"
sort -rn "$KESTRIX_COMPILE_LOG" | head -n 10 |
  awk -v build="$scratch/source/build/" '{ sub(build, "", $2); printf "%6.1f  %s\n", $1 / 1000, $2 }'
