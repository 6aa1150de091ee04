#!/usr/bin/env bash
# Usage: readme_commands.sh SOURCE-DIR [MARKDOWN-FILE]
# Every command and path the README shows must be where it says, so that the README cannot drift
# from the tree. Read are its code spans, code blocks and link targets:
# - a path in the checkout (anything with a slash that is not absolute, in the home folder, behind an
#   environment variable or a Windows path) must exist, a glob must match, and scripts/... must be an
#   executable file;
# - build/NAME/... must name a CMake preset's build folder (or one the scripts link there);
# - --preset NAME must be a preset, and korvane-VERSION or korvane_VERSION the project's version;
# - a link to a page or picture must point at a file.
# Placeholders written with an ellipsis (…) and addresses with a scheme are left alone.
set -euo pipefail
src=$1
readme=${2:-$src/README.md}
cd "$src"

version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "FAIL: no project version in CMakeLists.txt"; exit 1; }
presets=$(sed -n 's/.*"name": *"\([^"]*\)".*/\1/p' CMakePresets.json | sort -u)

# One line per item: "code TOKEN", "preset NAME" or "link TARGET". perl-base is in every Debian system.
items=$(perl -e '
    local $/; my $text = <>;
    my @code;
    # Fenced blocks, then indented blocks (four spaces after a blank line, and their following lines).
    push @code, $1 while $text =~ s/^```[^\n]*\n(.*?)^```[^\n]*$//ms;
    push @code, $1 while $text =~ s/(?:\A|\n\n)((?: {4}[^\n]*\n?)+)/\n\n/s;
    # Link targets before code spans, which may hold brackets of their own.
    my @links;
    for my $t ($text =~ /\]\(([^)\s]+)\)/g) { push @links, $t; }
    push @code, $1 while $text =~ s/`([^`]+)`//;
    print "link $_\n" for @links;
    for my $block (@code) {
        for my $line (split /\n/, $block) {
            $line =~ s/(^|\s)#.*//;
            print "preset $1\n" while $line =~ /--preset[ =](\S+)/g;
            for my $word (split /[\s;|&()]+/, $line) {
                $word =~ s/^["\x27]+|["\x27,.:]+$//g;
                print "code $word\n" if length $word;
            }
        }
    }' "$readme")

fail=0 checked=0
bad() { echo "FAIL: $1"; fail=1; }
in_tree() { # path: a file or folder of the checkout, or a glob that matches one
    local matches
    matches=$(compgen -G "$1" || true)
    [ -n "$matches" ]
}

while read -r kind item; do
    case $item in *…*) continue ;; esac
    checked=$((checked + 1))
    case $kind in
    preset)
        grep -qx -- "$item" <<<"$presets" || bad "preset '$item' is not in CMakePresets.json"
        continue
        ;;
    link)
        case $item in *://* | '#'*) continue ;; esac
        in_tree "${item%%#*}" || bad "link target '$item' does not exist"
        continue
        ;;
    esac
    case $item in *://*) continue ;; esac
    if [[ $item =~ korvane[-_]([0-9]+\.[0-9]+\.[0-9]+) ]] && [ "${BASH_REMATCH[1]}" != "$version" ]; then
        bad "'$item' names version ${BASH_REMATCH[1]}, the project is $version"
    fi
    path=${item#./}
    case $path in
    /* | '~'* | '$'* | %* | -* | *\\*) continue ;; # outside the checkout
    */*) ;;
    *) continue ;; # a word, not a path
    esac
    case $path in
    build/*)
        folder=${path#build/}
        folder=${folder%%/*}
        grep -qx -- "$folder" <<<"$presets" || grep -q -d skip "build/$folder" scripts/* ||
            bad "'$item': build/$folder is no preset's build folder"
        ;;
    scripts/*)
        [ -f "$path" ] && [ -x "$path" ] || bad "command '$item' is not an executable file in the tree"
        ;;
    *)
        in_tree "$path" || bad "path '$item' does not exist in the tree"
        ;;
    esac
done <<<"$items"

[ "$checked" -gt 0 ] || bad "nothing found to check in $readme"
[ "$fail" = 0 ] && echo "ok: $checked commands, paths and links in ${readme#"$src"/} are where they say"
exit $fail
