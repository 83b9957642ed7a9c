#!/usr/bin/env bash
# Checks the C++ lines changed since the commit named in scripts/lint-base:
#   - clang-format (the style in .clang-format) on exactly those lines, so
#     older code keeps its hand-made layout until someone edits it;
#   - clang-tidy (the checks in .clang-tidy) on the changed core sources,
#     compiled as build/release compiles them.
# Fails with the places to fix. Move scripts/lint-base forward once the
# whole tree is clean under a check.
set -euo pipefail
cd "$(dirname "$0")/.."

base=$(cat scripts/lint-base)
jobs=$(nproc)
status=0

# "<file> --lines=a:b --lines=c:d" for every changed or new source; renamed
# files count only their changed lines.
changed_lines() {
  git diff -U0 -M --no-color --diff-filter=AMR "$base" -- '*.cpp' '*.h' | awk '
    /^\+\+\+ b\// { file = substr($0, 7); next }
    /^@@ / {
      split($3, range, ",")
      start = substr(range[1], 2)
      count = (range[2] == "") ? 1 : range[2]
      if (count > 0) lines[file] = lines[file] " --lines=" start ":" (start + count - 1)
    }
    END { for (f in lines) print f lines[f] }'
  git ls-files --others --exclude-standard -- '*.cpp' '*.h' | sed 's/$/ --lines=1:1000000/'
}

echo "--- clang-format on the lines changed since ${base:0:12}"
while read -r file ranges; do
  [ -f "$file" ] || continue
  # shellcheck disable=SC2086 # one argument per range
  clang-format --dry-run -Werror $ranges "$file" || status=1
done < <(changed_lines)

echo "--- clang-tidy on the core sources changed since ${base:0:12}"
mapfile -t sources < <( (git diff --name-only -M --diff-filter=AMR "$base" -- 'src/*.cpp';
                         git ls-files --others --exclude-standard -- 'src/*.cpp') | grep -v '^src/qt/' | sort -u)
if [ ${#sources[@]} -gt 0 ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  printf '%s\n' "${sources[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p build/release --quiet 2>/dev/null || status=1
fi
exit $status
