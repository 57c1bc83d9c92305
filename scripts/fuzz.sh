#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan+LSan) into ./build-fuzz and runs them.
#   scripts/fuzz.sh ci                 replay the stored corpus and crash files, then a short fixed-seed run
#   scripts/fuzz.sh long [TARGET...]   1,000,000 inputs per target; new finds go to fuzz/corpus/TARGET
#   scripts/fuzz.sh merge [TARGET...]  shrink fuzz/corpus/TARGET to the inputs that add coverage
set -euo pipefail
jobs=${KV_JOBS:-$(nproc)}
cd "$(dirname "$0")/.."
root=$PWD

# target  max_len  runs-in-ci
TARGETS=(
    "fuzz_preferences 8192 60000"
    "fuzz_versionpage 4096 100000"
    "fuzz_import 2048 15000"
    "fuzz_forming 512 100000"
    "fuzz_numberlist 512 30000"
    "fuzz_val 256 100000"
    "fuzz_pupildocument 4096 30000"
)

mode=${1:-ci}
shift || true
wanted=("$@")

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
cmake --build build-fuzz --parallel "$jobs"

# Leaks count as findings; a slow input (a hang) too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=0)

failed=0
for row in "${TARGETS[@]}"; do
    read -r name maxlen ciruns <<<"$row"
    if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then
        continue
    fi
    bin=build-fuzz/$name
    corpus=fuzz/corpus/$name
    crashes=fuzz/crashes/$name
    dict=fuzz/dict/$name.dict
    mkdir -p "$corpus"
    case $mode in
    ci)
        # Every stored input once: the corpus and each input that once broke something.
        mapfile -t inputs < <(find "$corpus" "$crashes" -type f 2>/dev/null | sort)
        echo "== $name: replaying ${#inputs[@]} stored inputs"
        if ! "$bin" "${common[@]}" "${inputs[@]}" >"build-fuzz/$name.replay.log" 2>&1; then
            tail -40 "build-fuzz/$name.replay.log"
            echo "FAILED: $name replay"
            failed=1
            continue
        fi
        # A short run with a fixed seed: the same inputs each time, so a new random find never
        # fails an unrelated change. New inputs go to a scratch folder, not into the repository.
        work=$(mktemp -d)
        echo "== $name: $ciruns runs, seed 1"
        if ! "$bin" "${common[@]}" -seed=1 -runs="$ciruns" -max_len="$maxlen" -dict="$dict" \
            -artifact_prefix="$work/" "$work" "$corpus" >"build-fuzz/$name.run.log" 2>&1; then
            tail -40 "build-fuzz/$name.run.log"
            echo "FAILED: $name (the input is in $work)"
            failed=1
            continue
        fi
        rm -rf "$work"
        ;;
    long)
        mkdir -p "$crashes"
        echo "== $name: 1000000 runs"
        "$bin" "${common[@]}" -runs=1000000 -max_len="$maxlen" -dict="$dict" \
            -artifact_prefix="$root/$crashes/" "$corpus" || failed=1
        ;;
    merge)
        work=$(mktemp -d)
        "$bin" "${common[@]}" -merge=1 -max_len="$maxlen" "$work" "$corpus" >/dev/null 2>&1
        rm -rf "$corpus" && mv "$work" "$corpus" && chmod 755 "$corpus"
        echo "== $name: $(find "$corpus" -type f | wc -l) inputs kept"
        ;;
    *)
        echo "usage: $0 ci|long|merge [TARGET...]" >&2
        exit 2
        ;;
    esac
done
if [ $failed -ne 0 ]; then
    echo "fuzz: FAILED"
    exit 1
fi
echo "fuzz: all targets clean"
