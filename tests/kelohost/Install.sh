#!/usr/bin/env bash
# cmake --install into a fresh prefix: kelo-host runs from there (its plugin and libraries beside
# it), its manual page is a manual page, and the bash completion completes commands and options.
#   Install.sh BUILD-DIR WORK VERSION
set -euo pipefail
build="$1" work="$2" version="$3"

rm -rf "$work"
cmake --install "$build" --prefix "$work/prefix" --component Unspecified >/dev/null
kelo_host="$work/prefix/bin/kelo-host"
[ "$("$kelo_host" --version)" = "kelo-host $version" ] || { echo "the installed kelo-host does not run"; exit 1; }
"$kelo_host" --demo --offline --profile "$work/profile" tracks D | grep -q "KELO Demo Disc"
# An optimised build installs its programs stripped, each finding the others beside it.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
for file in kelo-host kelo_cdda.so libbass.so libkelo_cdda_basscd.so kelo_host_web.so; do
  installed="$work/prefix/lib/kelo-host/$file"
  [ -f "$installed" ] || { echo "$file is not installed"; exit 1; }
  readelf -d "$installed" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || { echo "$file looks for its libraries elsewhere"; exit 1; }
  if [[ "$build_type" =~ ^(Release|MinSizeRel)$ ]] && readelf -S "$installed" | grep -q '\.symtab'; then
    echo "$file is installed unstripped from a $build_type build"; exit 1
  fi
done
shown="$(man -l "$work/prefix/share/man/man1/kelo-host.1")"
grep -Eq "kelo-host +- load the kelo_cdda plugin" <<<"$shown" || { echo "man shows the manual page as: $shown"; exit 1; }

complete_words() {  # complete_words WORD...: what the completion offers for the last word
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kelo_host; echo "${COMPREPLY[*]}"' \
    completion "$work/prefix/share/bash-completion/completions/kelo-host" "$@"
}
[ "$(complete_words kelo-host ca)" = "cache" ] || { echo "commands: $(complete_words kelo-host ca)"; exit 1; }
[ "$(complete_words kelo-host --demo cache f)" = "forget" ] || { echo "cache: $(complete_words kelo-host --demo cache f)"; exit 1; }
[ "$(complete_words kelo-host rip D --for)" = "--force --format" ] || { echo "options: $(complete_words kelo-host rip D --for)"; exit 1; }
[ "$(complete_words kelo-host --format f)" = "flac" ] || { echo "format: $(complete_words kelo-host --format f)"; exit 1; }
# An option's value is not taken for the command.
[ "$(complete_words kelo-host --profile tracks tr)" = "tracks" ] || { echo "after a value: $(complete_words kelo-host --profile tracks tr)"; exit 1; }
# Values after "=" (the line split there, as bash splits it, or not), only images after --image,
# and the letters of the drives the options name.
[ "$(complete_words kelo-host --format=f)" = "--format=flac" ] || { echo "--format=: $(complete_words kelo-host --format=f)"; exit 1; }
[ "$(complete_words kelo-host --format = f)" = "flac" ] || { echo "--format =: $(complete_words kelo-host --format = f)"; exit 1; }
mkdir -p "$work/images/sub"
touch "$work/images/disc.cue" "$work/images/disc.bin" "$work/images/other.TOC" "$work/images/notes.txt"
images="$(cd "$work/images" && complete_words kelo-host --image "" | tr ' ' '\n' | sort | tr '\n' ' ')"
[ "$images" = "disc.cue other.TOC sub " ] || { echo "--image: $images"; exit 1; }
[ "$(complete_words "$kelo_host" --demo --profile "$work/profile" tracks "")" = "D E" ] || { echo "drives: $(complete_words "$kelo_host" --demo --profile "$work/profile" tracks "")"; exit 1; }
printf 'drive K KELO One 1.0\n' >"$work/one.drives"
[ "$(complete_words "$kelo_host" --drives="$work/one.drives" --profile "$work/profile" rip "")" = "K" ] ||
  { echo "drives of --drives: $(complete_words "$kelo_host" --drives="$work/one.drives" --profile "$work/profile" rip "")"; exit 1; }
[ "$(complete_words "$kelo_host" --demo --profile "$work/profile" cache forget "")" = "D E" ] ||
  { echo "cache forget: $(complete_words "$kelo_host" --demo --profile "$work/profile" cache forget "")"; exit 1; }
# The manual page renders without a warning, with its sections and the program's version.
page="$work/prefix/share/man/man1/kelo-host.1"
warnings="$(groff -man -ww -z "$page" 2>&1)"
[ -z "$warnings" ] || { echo "the manual page warns: $warnings"; exit 1; }
for section in NAME SYNOPSIS COMMANDS OPTIONS ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO"; do
  grep -q "^\.SH $section\$" "$page" || { echo "the manual page has no $section"; exit 1; }
done
grep -Eq '^\.TH KELO-HOST 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" "kelo_cdda '"$version"'"' "$page" ||
  { echo "the manual page's date and version: $(grep '^\.TH' "$page")"; exit 1; }
# Every option of the help is in the manual page and the completion.
for option in $("$kelo_host" --help | grep -Eo '^  (-[a-z], )?--[a-z-]+' | grep -Eo -- '--[a-z-]+'); do
  grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" "$page" || { echo "the manual page lacks $option"; exit 1; }
  grep -q -- "$option" "$work/prefix/share/bash-completion/completions/kelo-host" || { echo "the completion lacks $option"; exit 1; }
done
echo "installed and working"
