#!/bin/bash
# The bash completion script offers every command, every option of each
# command (as the command's --help lists it) and every listed value of an
# option, in the --opt value and --opt=value forms; folders for --home.
set -u
CLI=$1 SCRIPT=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK/home-folder" && cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck disable=SC1090
source "$SCRIPT" || { echo "FAIL: the script does not load"; exit 1; }

# The words offered with the cursor on the last word given.
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _tallyvox_cli
    printf '%s\n' "${COMPREPLY[@]}"
}
expect_offered() { # what words...
    local what=$1 word
    shift
    local list
    list=$(offered "$@")
    for word in $what; do
        grep -qxF -- "$word" <<<"$list" || fail "'${*}' does not offer $word (offered: $(tr '\n' ' ' <<<"$list"))"
    done
}

commands="dump decode generate zones templates report find affidavit summary demo verify archive"
listed=$("$CLI" --help | sed -n '/^Commands:/,/^$/p' | grep -oE '^  [a-z]+' | tr -d ' ' | sort -u)
[ "$(sort <<<"$listed")" = "$(tr ' ' '\n' <<<"$commands" | sort)" ] || fail "the commands listed: $listed"
expect_offered "$commands --help --version" tallyvox-cli ""

for command in $commands; do
    options=$("$CLI" "$command" --help | sed -n '/^Options:/,/^$/p' | grep -oE '^  (-[a-z],)?--[a-z-]+' |
              tr ',' '\n' | tr -d ' ')
    [ -n "$options" ] || fail "$command --help lists no options"
    expect_offered "$options" tallyvox-cli "$command" -
    # Each option's listed values ("--format padded|tabbed|…").
    while read -r option values; do
        [ -n "$option" ] || continue
        expect_offered "${values//|/ }" tallyvox-cli "$command" "$option" ""
        expect_offered "${values//|/ }" tallyvox-cli "$command" "$option" = ""
    done < <("$CLI" "$command" --help | grep -oE '^  --[a-z-]+ [a-z0-9-]+(\|[a-z0-9-]+)+$')
done

# The lists named outright, so a format dropped from the parser is caught too.
expect_offered "padded tabbed csv cbsi selector xlsx pdf" tallyvox-cli report --format ""
expect_offered "padded tabbed csv json" tallyvox-cli find --format ""
expect_offered "text json csv" tallyvox-cli summary --format ""
expect_offered "letter a4 legal" tallyvox-cli affidavit --page-size ""
expect_offered "landscape portrait" tallyvox-cli report --orientation = ""  # bash splits --opt=value at =
expect_offered "today yesterday" tallyvox-cli find --date ""
expect_offered "home-folder" tallyvox-cli report --home h
expect_offered "home-folder" tallyvox-cli demo --home = h
expect_offered "verify" tallyvox-cli archive ""
[ -z "$(offered tallyvox-cli report --station K)" ] || fail "a station name is offered files"

[ "$failures" -eq 0 ] && echo "completion: all offered" || exit 1
