#!/bin/bash
# The layers under src/ and the one direction of their dependencies, read from the
# includes: app -> dialogs -> update -> conversion -> platform, and web -> update ->
# conversion (the page's front end, which reaches the rules of the update and of the
# conversion and nothing else: no platform, no files, no threads). A project header is included
# by its folder ("conversion/numbers.hpp"), so every include names the layer it
# reaches into. The rules of the conversion reach no layer at all: only the run
# (conversion.*) goes through the platform, and of the update only its run
# (library_update_run.*, table_update_run.*).
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
src="${1:?usage: layers_test.sh SOURCE_DIR}/src"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The layers that each layer may include, itself included.
declare -A may_include=(
    [platform]="platform"
    [conversion]="conversion platform"
    [update]="update conversion platform"
    [dialogs]="dialogs update conversion platform"
    [app]="app dialogs update conversion platform"
    [web]="web update conversion"
)
# The files that run the conversion or the update and so may reach the platform.
conversion_run_files=" conversion.cpp conversion.hpp "
update_run_files=" library_update_run.cpp library_update_run.hpp table_update_run.cpp table_update_run.hpp "

for folder in "$src"/*/; do
    layer=$(basename "$folder")
    [[ -n "${may_include[$layer]+set}" ]] || fail "src/$layer/ is not a known layer"
done

while IFS= read -r -d '' file; do
    relative=${file#"$src"/}
    layer=${relative%%/*}
    while IFS= read -r included; do
        if [[ "$included" != */* ]]; then
            fail "$relative includes \"$included\" without its folder"
            continue
        fi
        [[ -f "$src/$included" ]] || fail "$relative includes \"$included\", which is not in src/"
        target=${included%%/*}
        [[ " ${may_include[$layer]:-} " == *" $target "* ]] ||
            fail "$relative ($layer) includes $included ($target): against the layers' direction"
        if [[ "$layer" == conversion && "$target" != conversion &&
              "$conversion_run_files" != *" $(basename "$relative") "* ]]; then
            fail "$relative is a rule of the conversion but includes $included"
        fi
        if [[ "$layer" == update && "$target" == platform &&
              "$update_run_files" != *" $(basename "$relative") "* ]]; then
            fail "$relative is a rule of the update but includes $included"
        fi
        if [[ "$layer" == web && "$update_run_files" == *" $(basename "$included") "* ]]; then
            fail "$relative (web) includes $included, which reaches files"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    if [[ "$layer" == web ]]; then
        while IFS= read -r system_header; do
            fail "$relative (web) includes <$system_header>: the page has no files and no threads"
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(filesystem\|fstream\|cstdio\|thread\|mutex\|future\)>.*/\1/p' "$file")
    fi
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0)

if ((failures)); then
    echo "$failures include(s) break the layers" >&2
    exit 1
fi
echo "The includes under src/ follow app -> dialogs -> update -> conversion -> platform and web -> update -> conversion"
