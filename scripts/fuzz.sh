#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS]   (per target, default 30). Run from anywhere; fails if any
# target finds a crash, a leak, a hang or runs out of memory. Seeds come from fuzz/corpus/NAME
# and the dictionary from fuzz/dict/FORMAT.dict for fuzz_FORMAT; the targets named *_file take
# any picture file, so they get every picture format's seeds and dictionaries. What a run
# discovers stays in build/fuzz/corpus/NAME, and findings go to build/fuzz/findings.
set -euo pipefail
seconds=${1:-30}
cd "$(dirname "$0")/.."
root=$PWD

cmake --preset fuzz
cmake --build --preset fuzz ${JOBS:+--parallel "$JOBS"}

bin=$root/build/fuzz/bin
findings=$root/build/fuzz/findings
mkdir -p "$findings"
shopt -s nullglob
targets=("$bin"/fuzz_*)
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets were built" >&2
  exit 1
fi

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  [[ -x $target && -f $target ]] || continue
  work=$root/build/fuzz/corpus/$name
  mkdir -p "$work"
  seeds=()
  [[ -d $root/fuzz/corpus/$name ]] && seeds=("$root/fuzz/corpus/$name")
  dict=()
  [[ -f $root/fuzz/dict/${name#fuzz_}.dict ]] && dict=(-dict="$root/fuzz/dict/${name#fuzz_}.dict")
  if [[ $name == *_file ]]; then
    # Entry points that take any picture file: every format's seeds and dictionary.
    seeds=("$root"/fuzz/corpus/fuzz_{bmp,ico,jpeg,png,gif,tiff,webp})
    cat "$root"/fuzz/dict/{bmp,ico,jpeg,png,gif,tiff,webp}.dict >"$root/build/fuzz/$name.dict"
    dict=(-dict="$root/build/fuzz/$name.dict")
  fi
  echo "== $name: ${seconds}s"
  # New inputs go to the first folder (the scratch one); the committed seeds are only read.
  if ! "$target" "$work" "${seeds[@]}" "${dict[@]}" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
      -artifact_prefix="$findings/$name-" -print_final_stats=1 >"$findings/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$findings/$name.log" >&2
  else
    grep -E '^stat::number_of_executed_units|^Done' "$findings/$name.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "fuzz.sh: findings in: ${failed[*]} (inputs in $findings)" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
