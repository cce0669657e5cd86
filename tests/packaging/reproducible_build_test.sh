#!/bin/bash
# Two builds of one commit give the same bytes. Builds the packages a second time
# from a fresh clone of HEAD in another folder (another path, of another length,
# at a later time), compares every artifact with this tree's build, names each
# one that differs and shows, with diffoscope where it is installed, where the
# first one differs.
#
# The artifacts of a build are what its SHA256SUMS lists, SHA256SUMS itself, and
# the few files below that no SHA256SUMS lists. With uncommitted changes in the
# tree its own build is not of HEAD, so then both builds are made from clones.
# Ends with one line "reproducible: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null
root=$PWD

# Per build preset, the target that makes its artifacts.
builds=(
    "release package"
    "windows package"
    "web all"
)
# Artifacts that no SHA256SUMS lists: the Linux programs as linked (the .deb holds
# them stripped), compared before the packages so that a difference is named
# where it starts.
unlisted_artifacts=(
    build/release/toolbridge
    build/release/toolbridge-dialogs
)

passed=0
failures=0
pass() {
    echo "  ok: $1"
    passed=$((passed + 1))
}
fail() {
    echo "  FAILED: $1"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git rev-parse HEAD)

# clone_head FOLDER: a clean checkout of HEAD, with no trace of this tree's files.
clone_head() {
    git clone --quiet --no-checkout "$root" "$1" && git -C "$1" checkout --quiet --detach "$commit"
}

# build_all SOURCE-FOLDER LOG: the builds above, as the user guide (docs/guide.md,
# "Checking a download") tells a user to run them.
build_all() {
    local source=$1 log=$2 build preset target
    for build in "${builds[@]}"; do
        read -r preset target <<<"$build"
        if ! (cd "$source" && cmake --preset "$preset" && cmake --build --preset "$preset" --target "$target") \
            >>"$log" 2>&1; then
            tail -n 40 "$log"
            echo "reproducible: building $preset in $source failed (log above)"
            return 1
        fi
    done
}

# A second folder whose path has another length than the first's, so that a path
# compiled in shifts what follows it as well as changing it.
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "Uncommitted changes: building HEAD ($commit) from two clones; the tree's own build is not compared"
    first=$work/first
    clone_head "$first" || exit 1
else
    first=$root
fi
second=$work/a-second-copy-of-toolbridge
while ((${#second} == ${#first})); do second+=-again; done
clone_head "$second" || exit 1

build_all "$first" "$work/first.log" || exit 1
# The second build starts later, by the whole first build at least when both are
# made here: the packages' times come from the commit, not the clock.
echo "Building $commit a second time in $second"
second_start=$SECONDS
build_all "$second" "$work/second.log" || exit 1
echo "The second build took $((SECONDS - second_start)) s"

# The artifacts, in the order they are compared.
artifacts=("${unlisted_artifacts[@]}")
for build in "${builds[@]}"; do
    read -r preset _ <<<"$build"
    sums=build/$preset/SHA256SUMS
    for copy in "$first" "$second"; do
        if (cd "$copy/build/$preset" && sha256sum --quiet --strict -c SHA256SUMS) >"$work/sums" 2>&1 &&
            [[ -s $copy/$sums ]]; then
            pass "$copy/$sums lists $(wc -l <"$copy/$sums") files and holds their checksums"
        else
            fail "$copy/$sums does not hold the checksums of the files it lists: $(cat "$work/sums")"
        fi
    done
    while read -r _ name; do
        artifacts+=("build/$preset/$name")
    done <"$first/$sums"
    artifacts+=("$sums")
done

first_difference=""
for artifact in "${artifacts[@]}"; do
    if [[ ! -f $first/$artifact || ! -f $second/$artifact ]]; then
        fail "$artifact is missing from a build"
        first_difference=${first_difference:-$artifact}
    elif cmp -s "$first/$artifact" "$second/$artifact"; then
        pass "$artifact is the same in both builds"
    else
        fail "$artifact differs: $(cmp "$first/$artifact" "$second/$artifact" 2>&1 | head -n 1)"
        first_difference=${first_difference:-$artifact}
    fi
done

if [[ -n $first_difference && -f $first/$first_difference && -f $second/$first_difference ]]; then
    echo "Where $first_difference first differs:"
    if command -v diffoscope >/dev/null; then
        timeout 600 diffoscope --no-progress --text - "$first/$first_difference" \
            "$second/$first_difference" 2>&1 | head -n 80 | sed 's/^/    /'
    else
        echo "    (install diffoscope to see where; the first differing bytes:)"
        cmp -l "$first/$first_difference" "$second/$first_difference" | head -n 10 | sed 's/^/    /'
    fi
fi

echo "reproducible: $passed passed, $failures failed"
((failures == 0))
