#!/usr/bin/env bash
# Style and lint of what a change touches, never of the lines it leaves alone: clang-format over
# the changed lines of C++ files, clang-tidy (.clang-tidy's checks) over the changed lines of
# the changed sources that the release build compiles.
#   bash scripts/check_changed.sh [BASE]
# BASE defaults to $ORVO_CHECK_BASE, else the merge-base with main on a branch, else the
# previous commit (on main: the last landing's last commit).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check_changed: not a git checkout, nothing to compare"
  exit 0
fi
base=${1:-${ORVO_CHECK_BASE:-}}
if [ -z "$base" ]; then
  if git rev-parse -q --verify main >/dev/null &&
     [ "$(git rev-parse HEAD)" != "$(git rev-parse main)" ]; then
    base=$(git merge-base HEAD main)
  else
    base=HEAD~1
  fi
fi
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check_changed: no commit '$base' to compare with (shallow checkout?), nothing checked"
  exit 0
fi

mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
if ((${#changed[@]} == 0)); then
  echo "check_changed: no C++ file changed since $(git rev-parse --short "$base")"
  exit 0
fi
echo "check_changed: ${#changed[@]} C++ files changed since $(git rev-parse --short "$base")"
status=0

# Formatting: only the changed lines (a renamed file counts only its edits).
hunks=$(git diff -M -U0 --diff-filter=d "$base" -- '*.cpp' '*.h' | awk '
  /^\+\+\+ b\// { file = substr($0, 7) }
  /^@@/ { split($3, r, ","); n = (r[2] == "") ? 1 : r[2];
          if (n > 0) print file, "--lines=" substr(r[1], 2) ":" substr(r[1], 2) + n - 1 }')
ranges() { awk -v f="$1" '$1 == f { print $2 }' <<<"$hunks"; }
for f in "${changed[@]}"; do
  mapfile -t lines < <(ranges "$f")
  ((${#lines[@]})) || continue
  if ! clang-format --dry-run -Werror "${lines[@]}" "$f" 2>/tmp/check_changed.$$; then
    head -20 /tmp/check_changed.$$
    echo "check_changed: $f: changed lines not formatted as .clang-format says" \
         "(git clang-format $base formats them)" >&2
    status=1
  fi
done
rm -f /tmp/check_changed.$$

# Lint: sources the release build compiles, their changed lines only.
build=build/release
[ -f "$build/compile_commands.json" ] || cmake --preset release >/dev/null
sources=()
for f in "${changed[@]}"; do
  [[ $f == *.cpp ]] && grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" &&
    sources+=("$f")
done
if ((${#sources[@]})); then
  tidy_diff=$(command -v clang-tidy-diff || command -v clang-tidy-diff-14.py)
  # clang-tidy-diff does not pass clang-tidy's status on: its diagnostics (errors, as
  # .clang-tidy makes every warning one) decide.
  # Diffed with rename detection over every source, so that a moved file counts only its
  # edits; -regex keeps clang-tidy to the compiled ones.
  only=$(printf '%s\n' "${sources[@]}" | sed 's/[.+]/\\&/g' | paste -sd '|')
  tidy=$(git diff -M -U0 "$base" -- '*.cpp' |
    python3 "$tidy_diff" -p1 -path "$build" -regex "$only" -quiet -j "$(nproc 2>/dev/null || echo 2)" \
      -extra-arg=-Wno-unknown-warning-option 2>&1 || true)
  if grep -q ": error: " <<<"$tidy"; then
    grep -v "^[0-9]* warnings\? generated\.$\|^Suppressed \|^Use -header-filter\|^Error while processing" <<<"$tidy"
    echo "check_changed: clang-tidy found the problems above in changed lines" >&2
    status=1
  fi
fi
exit $status
