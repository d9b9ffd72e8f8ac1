#!/usr/bin/env bash
# Speed of the collector's work: large DATs, audit, and clean extraction.
#
#   bench/collection.sh [--games N] [--audit-games N] [--size MIB] [--images N]
#                       [--roms N] [--files N] [--rounds N] [--only WORK]... [--keep]
#
# Builds the helpers and kestrix-cli (Release) in their own build folder and,
# with inputs generated here:
#   - loads a Logiqx DAT of N games (60,000 by default) with one ROM each, in
#     several rounds, and prints the median load time (target: at most
#     0.5 s); then the whole program on it, plain and zipped:
#     `kestrix-cli info --dat DAT PACK` on a pack of one image;
#   - audits a pack of 40 images against a DAT of 7,300 games (the pack's
#     own 40 games, written by `kestrix-cli dat`, among 7,260 others):
#     `kestrix-cli audit --dat DAT PACK`, median wall time over the rounds
#     (target: at most 0.3 s), and shows that all 40 are had;
#   - extracts every row of a pack (256 MiB with 1000 images by default, as
#     make_bench_pack writes it) into an empty folder on tmpfs, plain and with
#     --clean, round by round in alternating order, and prints the median
#     ratio clean / plain (target: no slower, judged as at most 1.02 since
#     rounds differ by more than that), and the same of the processor
#     time; then once with --clean and a DAT of the pack, where each image
#     is identified and its file read back and checked, to show what the
#     check costs;
#   - collects N loose ROMs (3,000 by default, clean files of a pack that
#     make_bench_pack writes) against a DAT of the --games size that holds
#     them: into an empty folder, against `cp` of the files followed by
#     `openssl dgst -sha1` of the copies (target: at most 1.0x); again into
#     the same folder, where everything is there already, against `openssl
#     dgst -sha1` of the folder (target: at most 0.6x); and the peak memory
#     beyond what loading the DAT alone takes (target: at most 64 MiB); then
#     `collect --zip` of the same ROMs into an empty folder against `zip -9
#     -X -q` of each file into a zip of its own, one after the other (target:
#     at most 0.6x), when zip is installed.
#   - forms: N loose ROMs (3,000 by default, the clean images of a 512 MiB
#     pack that make_bench_pack writes, of varied sizes) as collectors keep
#     them (bench/forms_data.py): `audit` of them as 30 zips against the DAT
#     of 60,000 games (theirs among others) side by side with `bsdtar -xOf`
#     of each zip piped to `openssl dgst -sha1` (target: at most 0.7x); as a
#     folder tree of 30 folders against `openssl dgst -sha1` of the files
#     (target: at most 0.6x); with headers that differ from a headered DAT
#     of 4,500 entries and 980 distinct headers, against the same files with
#     the DAT's headers (target: at most 0.1 s more); and the peak memory of
#     each audit, of one over a tenth of the files, and of one over an empty
#     folder, which holds the DAT alone (target: at most 64 MiB beside it,
#     whatever the number of files).
# --only dat|audit|extract|forms|collect runs that work alone (repeatable).
# Figures only: nothing here is a test, and the script fails only when a
# command does.
#
# Environment: BUILD_DIR (default: build-bench in the source tree), BENCH_TMP
# (where the inputs go, default ${TMPDIR:-/tmp}); the extract output goes to
# /dev/shm when it exists.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"

games=60000
audit_games=7300
size_mib=256
images=1000
loose_roms=3000
rounds=7
keep=0
files=3000
only=()
while (($#)); do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --only) only+=("$2"); shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --audit-games) audit_games="$2"; shift 2 ;;
    --size) size_mib="$2"; shift 2 ;;
    --images) images="$2"; shift 2 ;;
    --roms) loose_roms="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) print_help; exit 0 ;;
    *) unknown_argument "$1" ;;
  esac
done

((${#only[@]})) || only=(dat audit extract forms collect)
wanted() { [[ " ${only[*]} " == *" $1 "* ]]; }
# bsdtar, the standard tool the zips are read with.
if wanted forms; then "$root/scripts/install-deps" libarchive-tools; fi

echo "== Building the helpers and kestrix-cli (Release) in $build_dir"
build_release -DKESTRIX_BUILD_APP=OFF -DKESTRIX_BUILD_TESTS=OFF -- \
  kestrix-cli make_bench_pack bench_time bench_ident
ident="$build_dir/bench/bench_ident"
cli="$build_dir/src/cli/kestrix-cli"

make_work_folder kestrix-collection
out_root="$work"
[[ -d /dev/shm && -w /dev/shm ]] && out_root="$(mktemp -d /dev/shm/kestrix-out.XXXXXX)"
# shellcheck disable=SC2064  # the folders are known now
trap "rm -rf '$out_root'; cleanup_work_folder" EXIT

# The median wall time of a command over the rounds (its output goes to the
# file given first, its messages are shown only when it fails).
median_wall() {
  local out="$1"; shift
  local times=() r t
  for ((r = 1; r <= rounds; r++)); do
    t=$(timed "$out" "$@" 2> "$work/stderr") || { cat "$work/stderr" >&2; exit 1; }
    times+=("${t%% *}")
  done
  printf '%s\n' "${times[@]}" | median
}

# A Logiqx DAT of the games of the DAT at $1 less its closing tag, then the
# game elements of the DAT at $2, closed: one DAT that holds both.
join_dats() {
  sed '/<\/datafile>/d' "$1"
  sed -n '/<game /,/<\/game>/p' "$2"
  echo "</datafile>"
}

big_dat="$work/big.dat"
"$ident" make-dat "$big_dat" "$games"
# A pack of one image: what info --dat reads when only the DAT's load is timed.
tiny="$work/tiny.bin"
"$make_pack" "$tiny" 1 1 > /dev/null
if wanted dat; then
echo
echo "== Loading a Logiqx DAT of $games games ($(stat -c %s "$big_dat") bytes), $rounds rounds"
read -r roms load_s < <("$ident" load-dat "$big_dat" "$rounds")
echo "ROMs: $roms, median load time: $load_s s (target <= 0.5: $(target_note "$load_s" 0.5))"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED).write(sys.argv[2], "big.dat")' \
  "$work/big.zip" "$big_dat"
plain_s=$(median_wall /dev/null "$cli" info --dat "$big_dat" "$tiny")
zip_s=$(median_wall /dev/null "$cli" info --dat "$work/big.zip" "$tiny")
echo "kestrix-cli info --dat DAT on a pack of one image: $plain_s s;" \
  "with the DAT zipped ($(stat -c %s "$work/big.zip") bytes): $zip_s s"
fi

if wanted audit; then
echo
pack40="$work/forty.bin"
"$make_pack" "$pack40" 16 40 > /dev/null
"$cli" dat --name "Forty" "$pack40" > "$work/forty.dat"
"$ident" make-dat "$work/others.dat" $((audit_games - 40))
join_dats "$work/others.dat" "$work/forty.dat" > "$work/audit.dat"
echo "== audit of a pack of 40 images against a DAT of $audit_games games, $rounds rounds"
warm "$pack40"
audit_s=$(median_wall /dev/null "$cli" audit --dat "$work/audit.dat" "$pack40")
"$cli" audit --dat "$work/audit.dat" "$pack40" 2> "$work/audit.err" > /dev/null
echo "summary: $(cat "$work/audit.err")"
echo "median wall time: $audit_s s (target <= 0.3: $(target_note "$audit_s" 0.3))"
audit_json_s=$(median_wall /dev/null "$cli" audit --json --dat "$work/audit.dat" "$pack40")
echo "with --json (a line per game): $audit_json_s s"
fi

if wanted extract; then
echo
pack="$work/pack.bin"
"$make_pack" "$pack" "$size_mib" "$images" > /dev/null
echo "== extract --all against extract --all --clean, a $size_mib MiB pack of $images images," \
  "$rounds rounds (wall seconds), output on $(df --output=fstype "$out_root" | tail -1)"
warm "$pack"
out="$out_root/out"
extract_once() {  # OPTIONS... ; prints the wall and processor seconds
  rm -rf "$out"
  local t
  t=$(timed /dev/null "$cli" extract "$pack" "$out" --all "$@")
  echo "${t% *}"
}
printf '%-6s %9s %9s %7s  %9s %9s %7s\n' round plain_s clean_s ratio plain_cpu clean_cpu ratio
plains=() cleans=() ratios=() cpu_ratios=()
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then
    p=$(extract_once); c=$(extract_once --clean)
  else
    c=$(extract_once --clean); p=$(extract_once)
  fi
  read -r pw pc <<< "$p"
  read -r cw cc <<< "$c"
  rr=$(ratio "$cw" "$pw"); cr=$(ratio "$cc" "$pc")
  printf '%-6s %9s %9s %7s  %9s %9s %7s\n' "$r" "$pw" "$cw" "$rr" "$pc" "$cc" "$cr"
  plains+=("$pw"); cleans+=("$cw"); ratios+=("$rr"); cpu_ratios+=("$cr")
done
mr=$(printf '%s\n' "${ratios[@]}" | median)
echo "median: plain $(printf '%s\n' "${plains[@]}" | median) s," \
  "clean $(printf '%s\n' "${cleans[@]}" | median) s;" \
  "ratio clean / plain $mr (target: no slower, judged as <= 1.02 since rounds" \
  "differ by more than that: $(target_note "$mr" 1.02))"
echo "median ratio of processor time: $(printf '%s\n' "${cpu_ratios[@]}" | median)"
"$cli" dat "$pack" > "$work/pack.dat"
rm -rf "$out"
checked=$(timed "$work/checked.out" "$cli" extract "$pack" "$out" --all --clean --dat "$work/pack.dat")
echo "extract --all --clean --dat (each image identified, then read back and checked):" \
  "${checked%% *} s"
fi

if wanted forms; then
echo
echo "== Making $files loose ROMs from a 512 MiB pack, and the forms they come in"
"$make_pack" "$work/roms.bin" 512 "$files" > /dev/null
"$cli" extract "$work/roms.bin" "$work/roms" --all --names full --clean > /dev/null
"$cli" dat --name "Loose" "$work/roms.bin" > "$work/loose.dat"
rm -f "$work/roms.bin"
python3 "$root/bench/forms_data.py" "$work/roms" "$work"
rm -rf "$work/roms"
"$ident" make-dat "$work/others.dat" $((games - files))
join_dats "$work/others.dat" "$work/loose.dat" > "$work/forms.dat"
mkdir "$work/empty"
cat "$work"/zips/* "$work"/tree/*/* "$work"/right/* "$work"/wrong/* > /dev/null

# Ours and the standard tool in turns, round by round; prints the median
# of each and their ratio, and leaves the peak memory of ours in rss_max.
side_by_side() {  # LABEL OURS STANDARD
  local label="$1" ours="$2" standard="$3" r a b os=() ss=() rs=()
  rss_max=0
  for ((r = 1; r <= rounds; r++)); do
    if ((r % 2)); then
      b=$(timed /dev/null bash -c "$standard"); a=$(timed /dev/null bash -c "$ours")
    else
      a=$(timed /dev/null bash -c "$ours"); b=$(timed /dev/null bash -c "$standard")
    fi
    read -r aw _ arss <<< "$a"
    read -r bw _ _ <<< "$b"
    os+=("$aw"); ss+=("$bw"); rs+=("$(ratio "$aw" "$bw")")
    ((arss > rss_max)) && rss_max=$arss
  done
  side_ours=$(printf '%s\n' "${os[@]}" | median)
  side_standard=$(printf '%s\n' "${ss[@]}" | median)
  side_ratio=$(printf '%s\n' "${rs[@]}" | median 3)
  echo "$label: ours $side_ours s, standard $side_standard s, ratio $side_ratio" \
    "(rounds: ${rs[*]}); peak $rss_max KiB"
}

echo
echo "== audit of $files ROMs against a DAT of $games games ($rounds rounds, load" \
  "$(cut -d' ' -f1 /proc/loadavg), $(nproc) cores)"
"$cli" audit --dat "$work/forms.dat" "$work"/zips/*.zip > "$work/zips.out" 2> "$work/zips.err" || true
echo "as zips: $(grep -c '^have' "$work/zips.out") games had; $(tail -1 "$work/zips.err")"
side_by_side "30 zips vs bsdtar -xOf | openssl dgst -sha1" \
  "'$cli' audit --dat '$work/forms.dat' '$work'/zips/*.zip > /dev/null 2>&1 || true" \
  "for z in '$work'/zips/*.zip; do bsdtar -xOf \"\$z\" | openssl dgst -sha1; done > /dev/null"
echo "target <= 0.7: $(target_note "$side_ratio" 0.7)"
zips_rss=$rss_max
side_by_side "folder tree vs openssl dgst -sha1" \
  "'$cli' audit --dat '$work/forms.dat' '$work/tree' > /dev/null 2>&1 || true" \
  "find '$work/tree' -type f -print0 | xargs -0 openssl dgst -sha1 > /dev/null"
echo "target <= 0.6: $(target_note "$side_ratio" 0.6)"
tree_rss=$rss_max

echo
"$cli" audit --dat "$work/headered.dat" "$work/wrong" > "$work/wrong.out" 2> /dev/null || true
echo "== $files ROMs with headers that differ from the headered DAT: $(grep -c '^have' "$work/wrong.out") games had"
side_by_side "wrong headers vs the DAT's headers" \
  "'$cli' audit --dat '$work/headered.dat' '$work/wrong' > /dev/null 2>&1 || true" \
  "'$cli' audit --dat '$work/headered.dat' '$work/right' > /dev/null 2>&1 || true"
more=$(awk -v a="$side_ours" -v b="$side_standard" 'BEGIN { printf "%.4f", a - b }')
echo "more time: $more s (target <= 0.1: $(target_note "$more" 0.1))"

echo
read -r empty_s _ empty_rss < <(timed /dev/null bash -c "'$cli' audit --dat '$work/forms.dat' '$work/empty' > /dev/null 2>&1 || true")
echo "== the DAT alone (audit of an empty folder): $empty_s s"
tenth=$(find "$work/tree" -mindepth 1 -maxdepth 1 -type d | sort | head -n $(( (files / 100 + 9) / 10 )) | tr '\n' ' ')
tenth_rss=$(timed /dev/null bash -c "'$cli' audit --dat '$work/forms.dat' $tenth > /dev/null 2>&1 || true" | cut -d' ' -f3)
echo "== peak memory (KiB): the DAT alone $empty_rss; a tenth of the tree $tenth_rss;" \
  "the tree $tree_rss; the zips $zips_rss"
beside=$(( (tree_rss > zips_rss ? tree_rss : zips_rss) - empty_rss ))
echo "beside the DAT: at most $beside KiB (target <= 65536: $( ((beside <= 65536)) && echo met || echo NOT met))"
fi

if wanted collect; then

echo
# openssl (the command) times the files' SHA-1 beside collect.
"$root/scripts/install-deps" openssl
romdir="$work/roms"
"$make_pack" "$work/roms.bin" $((loose_roms * 40 / 1024 + 1)) "$loose_roms" > /dev/null
"$cli" extract "$work/roms.bin" "$romdir" --all --clean --names full 2> /dev/null
"$cli" dat --name "Bench ROMs" "$work/roms.bin" > "$work/roms.dat"
"$ident" make-dat "$work/others-collect.dat" $((games - loose_roms))
join_dats "$work/others-collect.dat" "$work/roms.dat" > "$work/collect.dat"
rom_count=$(find "$romdir" -type f | wc -l)
echo "== collect of $rom_count loose ROMs ($(du -sm "$romdir" | cut -f1) MiB) against a DAT of" \
  "$games games, $rounds rounds (wall seconds), output on $(df --output=fstype "$out_root" | tail -1)"
for f in "$romdir"/*; do cat "$f"; done > /dev/null
set_dir="$out_root/set"
copy_dir="$out_root/copy"
printf '%-6s %9s %9s %7s  %9s %9s %7s\n' round collect_s cp_sha1_s ratio again_s sha1_s ratio
firsts=() seconds=() first_ratios=() second_ratios=() rss=()
for ((r = 1; r <= rounds; r++)); do
  rm -rf "$set_dir" "$copy_dir"
  read -r fw _ frss < <(timed /dev/null "$cli" collect --dat "$work/collect.dat" "$romdir" \
    "$set_dir" 2> /dev/null)
  # shellcheck disable=SC2016  # expanded by the shell it starts
  read -r cw _ _ < <(timed /dev/null sh -c 'cp -r "$1" "$2" && openssl dgst -sha1 "$2"/* > /dev/null' \
    sh "$romdir" "$copy_dir")
  read -r sw _ _ < <(timed /dev/null "$cli" collect --dat "$work/collect.dat" "$romdir" \
    "$set_dir" 2> /dev/null)
  # shellcheck disable=SC2016  # expanded by the shell it starts
  read -r hw _ _ < <(timed /dev/null sh -c 'openssl dgst -sha1 "$1"/* > /dev/null' sh "$set_dir")
  fr=$(ratio "$fw" "$cw"); sr=$(ratio "$sw" "$hw")
  printf '%-6s %9s %9s %7s  %9s %9s %7s\n' "$r" "$fw" "$cw" "$fr" "$sw" "$hw" "$sr"
  firsts+=("$fw"); seconds+=("$sw"); first_ratios+=("$fr"); second_ratios+=("$sr"); rss+=("$frss")
done
"$cli" collect --dat "$work/collect.dat" "$romdir" "$set_dir" 2> "$work/collect.err" > /dev/null
echo "summary: $(cat "$work/collect.err")"
fm=$(printf '%s\n' "${first_ratios[@]}" | median)
sm=$(printf '%s\n' "${second_ratios[@]}" | median)
echo "median: into an empty folder $(printf '%s\n' "${firsts[@]}" | median) s," \
  "ratio to cp + openssl dgst -sha1 $fm (target <= 1.0: $(target_note "$fm" 1.0));" \
  "again $(printf '%s\n' "${seconds[@]}" | median) s, ratio to openssl dgst -sha1 $sm" \
  "(target <= 0.6: $(target_note "$sm" 0.6))"
read -r dat_s _ dat_rss < <(timed /dev/null "$cli" info --dat "$work/collect.dat" "$tiny")
echo "of each run, the DAT alone (info --dat DAT on a pack of one image): $dat_s s"
fb=$(awk -v t="$(printf '%s\n' "${firsts[@]}" | median)" -v d="$dat_s" 'BEGIN { printf "%.4f", t - d }')
sb=$(awk -v t="$(printf '%s\n' "${seconds[@]}" | median)" -v d="$dat_s" 'BEGIN { printf "%.4f", t - d }')
echo "beyond the DAT: into an empty folder $fb s, again $sb s"
peak=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
beyond=$(awk -v p="$peak" -v d="$dat_rss" 'BEGIN { printf "%.1f", (p - d) / 1024 }')
echo "peak memory: $((peak / 1024)) MiB, of which the DAT alone (info --dat) $((dat_rss / 1024)) MiB;" \
  "beyond it $beyond MiB (target <= 64: $(target_note "$beyond" 64))"

if command -v zip > /dev/null; then
  zip_dir="$out_root/zips"
  echo "== collect --zip of the same ROMs against zip -9 -X -q, one zip per file, $rounds rounds"
  printf '%-6s %9s %9s %7s\n' round collect_s zip_s ratio
  zip_ratios=()
  for ((r = 1; r <= rounds; r++)); do
    rm -rf "$set_dir" "$zip_dir"
    read -r cz _ _ < <(timed /dev/null "$cli" collect --zip --dat "$work/collect.dat" "$romdir" \
      "$set_dir" 2> /dev/null)
    mkdir -p "$zip_dir"
    # shellcheck disable=SC2016  # expanded by the shell it starts
    read -r zw _ _ < <(timed /dev/null sh -c 'cd "$1" && for f in *; do zip -9 -X -q "$2/$f.zip" "$f"; done' \
      sh "$romdir" "$zip_dir")
    zr=$(ratio "$cz" "$zw")
    printf '%-6s %9s %9s %7s\n' "$r" "$cz" "$zw" "$zr"
    zip_ratios+=("$zr")
  done
  zm=$(printf '%s\n' "${zip_ratios[@]}" | median)
  echo "median ratio collect --zip / zip -9 -X -q: $zm (target <= 0.6: $(target_note "$zm" 0.6))"
fi
fi
