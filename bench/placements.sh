#!/usr/bin/env bash
# Runs the picture benchmarks at several code placements and sets each figure
# beside its rival at every one.
#
# A call of a few nanoseconds can take up to a fifth longer or shorter with
# nothing changed but where its code, or its caller's loop, lies. One build
# is one placement, for the rival as much as for ours, so a single run can
# flatter either side. Each placement here is a build of tavro_bench with
# all its code moved by BENCH bytes and the engine's moved by ENGINE bytes
# against the bench's own (bench/layout_shift.cpp); every run is pinned to
# one core with address randomisation off.
#
# Usage: bench/placements.sh [FILTER]
#   FILTER      benchmarks to run (a --benchmark_filter regex; the rivals
#               must match too). Default: the primitives and the decoder.
#   PLACEMENTS  "BENCH:ENGINE ..." shifts in bytes (default below)
#   CPU         the core to run on (default: the last)
#   REPS        repetitions per placement; their median is taken (default 3)
#   BUILD       build directory (default build-bench-placements)
set -euo pipefail

cd "$(dirname "$0")/.."
FILTER=${1:-'BM_(copy_rect|copy_rows|fill|scale_row|scale_rows)|Picture/(cg|png)_decode|Picture/memcpy'}
PLACEMENTS=${PLACEMENTS:-"0:0 0:16 0:32 0:48 0:64 0:256 0:1024 16:0 48:0 512:0 1040:2080 2064:528"}
CPU=${CPU:-$(($(nproc) - 1))}
REPS=${REPS:-3}
BUILD=${BUILD:-build-bench-placements}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_SDL=OFF >/dev/null
for p in $PLACEMENTS; do
    cmake -S . -B "$BUILD" -DTAVRO_BENCH_SHIFT="${p%%:*}" -DTAVRO_ENGINE_SHIFT="${p##*:}" >/dev/null
    cmake --build "$BUILD" --target tavro_bench >/dev/null
    echo "placement $p" >&2
    setarch -R taskset -c "$CPU" "$BUILD/bin/tavro_bench" --benchmark_filter="$FILTER" \
        --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null |
        awk -F, -v p="$p" -v reps="$REPS" '
            NR > 1 { n = $1; gsub(/"/, "", n)
                     if (reps == 1 ? n !~ /_(mean|median|stddev|cv)$/ : sub(/_median$/, "", n)) print p, n, $4 }' \
            >>"$OUT/times"
done

# times: placement name ns. The rival of each figure, and how it is compared:
# the primitives' time over the rival's, libpng's time over the decoder's.
awk '
function rival(n,   a, k) {
    k = split(n, a, "/")
    if (a[1] == "BM_copy_rect") return "BM_copy_rows_memcpy/" a[2]
    if (a[1] == "BM_fill_rect") return "BM_fill_rows_memset/" a[2]
    if (a[1] ~ /^BM_scale_rows?_/ && a[1] != "BM_scale_rows_memcpy") return "BM_scale_rows_memcpy/" a[2]
    if (n ~ /^Picture\/cg_decode\//) return "Picture/png_decode/" a[3]
    return ""
}
{ t[$1, $2] = $3; if (!($1 in seen)) { seen[$1] = 1; order[++np] = $1 }
  if (!($2 in named)) { named[$2] = 1; names[++nn] = $2 } }
END {
    printf "| figure | rival | ratio at each placement | median | worst |\n|---|---|---|---|---|\n"
    for (i = 1; i <= nn; ++i) {
        n = names[i]; r = rival(n); if (r == "") continue
        k = 0; line = ""
        for (j = 1; j <= np; ++j) {
            p = order[j]
            if (!((p, n) in t) || !((p, r) in t)) continue
            v = n ~ /^Picture/ ? t[p, r] / t[p, n] : t[p, n] / t[p, r]
            x[++k] = v; line = line sprintf(" %.2f", v)
        }
        if (k == 0) continue
        for (a = 2; a <= k; ++a) for (b = a; b > 1 && x[b - 1] > x[b]; --b) { s = x[b]; x[b] = x[b - 1]; x[b - 1] = s }
        med = k % 2 ? x[(k + 1) / 2] : (x[k / 2] + x[k / 2 + 1]) / 2
        worst = n ~ /^Picture/ ? x[1] : x[k]
        printf "| %s | %s |%s | %.2f | %.2f |\n", n, r, line, med, worst
    }
    # The times themselves, in ns, one column per placement.
    printf "\n| figure |"; for (j = 1; j <= np; ++j) printf " %s |", order[j]
    printf "\n|---|"; for (j = 1; j <= np; ++j) printf "---:|"
    printf "\n"
    for (i = 1; i <= nn; ++i) {
        printf "| %s |", names[i]
        for (j = 1; j <= np; ++j) printf " %s |", ((order[j], names[i]) in t) ? sprintf("%.0f", t[order[j], names[i]]) : ""
        printf "\n"
    }
}' "$OUT/times"
