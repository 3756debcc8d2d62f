#!/usr/bin/env bash
# The house rules that a compiler does not check: every source formatted with the checked-in
# .clang-format, the include order of the engine's folders, and (given a build folder with
# compile_commands.json) the clang-tidy checks of .clang-tidy. Exits non-zero on any fault.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files -co --exclude-standard '*.cpp' '*.h' | grep -v '^build' || true)
unformatted=()
for f in "${sources[@]}"; do
    [ -f "$f" ] || continue
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "Not formatted with .clang-format (run clang-format -i on them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "formatting: ${#sources[@]} files as .clang-format wants"

python3 tools/check_layers.py
echo "layers: every folder includes only the folders below it"

if [ $# -ge 1 ]; then
    jobs=$(nproc)
    run-clang-tidy -quiet -p "$1" -j "$jobs" \
        "$(pwd)/(app|res|gfx|script|stage|text|sound|screens|spots|program|platform|tools)/.*\.cpp$" >"$1/clang-tidy.log" 2>&1 || {
        grep -E "error:|warning:" "$1/clang-tidy.log" | sort -u
        echo "clang-tidy found faults (full output in $1/clang-tidy.log)"
        exit 1
    }
    echo "clang-tidy: no findings"
fi
