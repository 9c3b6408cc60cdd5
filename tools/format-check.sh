#!/usr/bin/env bash
# Fails, listing them, when tracked C and C++ files differ from what
# clang-format makes of them with the project's .clang-format. The version is
# pinned: another clang-format release formats some constructs differently.
# Usage: tools/format-check.sh   (fix a listed file with: clang-format-14 -i FILE)
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-14
if ! command -v "$formatter" >/dev/null; then
  echo "$formatter not found: tools/install-deps.sh installs it" >&2
  exit 2
fi
"$formatter" --version | grep -q 'version 14\.' || {
  echo "$formatter is not clang-format 14: $("$formatter" --version)" >&2
  exit 2
}

# Without it clang-format falls back to its own default style without a word.
[ -f .clang-format ] || { echo ".clang-format is missing from $(pwd)" >&2; exit 2; }

mapfile -t files < <(git ls-files -- \
  'common/*' 'tensorik/*' 'meshwick/*' 'pictor/*' 'shadrel/*' 'fenestra/*' \
  'tests/*' 'bench/*' 'fuzz/*' 'tools/*' 'app/*' 'examples/*' |
  grep -E '\.(c|cpp|h|hpp|inc)$')
[ ${#files[@]} -gt 0 ] || { echo "no tracked sources found (not a git checkout?)" >&2; exit 2; }

# The files whose formatted text differs, one per line.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -I{} sh -c \
    '"$0" --style=file "$1" | cmp -s - "$1" || echo "$1"' "$formatter" {} | sort)

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted with $formatter (fix with: $formatter -i FILE):"
  printf '  %s\n' "${unformatted[@]}"
  echo "${#unformatted[@]} of ${#files[@]} files"
  exit 1
fi
echo "format check: all ${#files[@]} files formatted"
