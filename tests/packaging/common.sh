# shellcheck shell=bash disable=SC2154
# Shared by the packaging tests: sourced, not run. The sourcing script sets
# here to its own folder.
set -euo pipefail

# Exit code that CTest reports as a skipped test (SKIP_RETURN_CODE).
readonly kSkip=77
readonly kHicolorSizes=(16 32 48 64 128 256)
# The reverse-DNS id that names the desktop entry, metainfo and icons.
readonly kAppId=org.vantrel2.vantrel2
readonly kMetainfo=$kAppId.metainfo.xml

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Skips the test, with the reason, when a tool that deps.sh installs is absent.
need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"
            exit "$kSkip"
        fi
    done
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# The art an installed hicolor icon of SIZE must show: sizes that 32 divides
# come from the 32 x 32 art, the others from the 16 x 16 one.
art_for_size() {
    if (($1 % 32 == 0)); then echo vantrel2-32.xpm; else echo vantrel2-16.xpm; fi
}

# What appstreamcli may say of the metainfo, as "severity tag [hint]", with
# why it cannot be helped. Anything else it says, down to an info, fails.
readonly kAcceptedAppstream=(
    # The project has no homepage to name.
    'warning url-homepage-missing'
    # AppStream before 1.0 does not know <developer>, which 1.0 asks for in
    # place of the <developer_name> it now deprecates.
    'info unknown-tag developer'
)

accepted_by_appstream() {
    local accepted
    for accepted in "${kAcceptedAppstream[@]}"; do
        [[ $1 == "$accepted" ]] && return 0
    done
    return 1
}

# Every issue appstreamcli validate finds in a metainfo file, one a line, from
# its YAML report, which AppStream 0.16 and 1.0 write alike (0.16 writes
# nothing when it finds nothing).
appstream_issues() {
    local report status=0
    report=$(appstreamcli validate --no-net --format=yaml "$1" 2>&1) || status=$?
    if ! grep -q '^Passed:' <<<"$report"; then
        ((status == 0)) && [[ -z ${report//[[:space:]-]/} ]] && return
        echo "error appstreamcli-failed (status $status: $report)"
        return
    fi
    awk '/^- tag: /      { if (tag != "") print severity " " tag hint; tag = $3; severity = ""; hint = "" }
         /^  severity: / { severity = $2 }
         /^  hint: /     { hint = " " $2 }
         END             { if (tag != "") print severity " " tag hint }' <<<"$report"
}

# Checks an installed manual page PAGE (gzipped) of the tree below PREFIX:
# man formats it without a warning (as lintian asks), it has the sections
# that say what the program does, its options and its files, and every path
# its FILES section names (under /usr) is in the tree, as is every file the
# tree installs.
check_manual_page() {
    local prefix=$1 page=$2 text warnings
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about $page:"$'\n'"$warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
    # Section headings in the page's language: English, or Chinese.
    local heading found
    for heading in 'NAME|名称' 'SYNOPSIS|概述' 'DESCRIPTION|描述' 'OPTIONS|选项' 'FILES|文件'; do
        found=$(grep -cE "^($heading)\$" <<<"$text" || true)
        ((found == 1)) || fail "$page has no section $heading"
    done
    grep -qE '^ +vantrel2$' <<<"$text" || fail "the synopsis of $page is not vantrel2 alone, without options"
    local named path
    named=$(sed -n '/^\(FILES\|文件\)$/,/^[^ ]/p' <<<"$text" | grep -oE '/usr/[^ ，、（）]+' | sort -u)
    [[ -n $named ]] || fail "the FILES section of $page names no path"
    for path in $named; do
        # shellcheck disable=SC2086 # a glob (icons/hicolor/*/apps) on purpose
        compgen -G "$prefix${path#/usr}" >/dev/null || fail "$page names $path, which is not installed"
    done
    local installed
    for installed in bin/vantrel2 "share/applications/$kAppId.desktop" "share/metainfo/$kMetainfo" \
        "share/icons/hicolor/*/apps/$kAppId.png" share/doc/vantrel2/copyright; do
        grep -qxF "/usr/$installed" <<<"$named" || fail "$page does not name /usr/$installed"
    done
}

# Checks an installed tree below PREFIX (/usr or a temporary prefix): every
# file present, the desktop entry and metainfo valid, and what they name
# (program, icon, desktop entry) found in the same tree. ART_DIR holds the art.
check_tree() {
    local prefix=$1 art_dir=$2
    local desktop=$prefix/share/applications/$kAppId.desktop
    local metainfo=$prefix/share/metainfo/$kMetainfo

    [[ -x $prefix/bin/vantrel2 ]] || fail "no executable $prefix/bin/vantrel2"
    [[ -f $desktop ]] || fail "no desktop entry $desktop"
    [[ -f $metainfo ]] || fail "no metainfo $metainfo"
    local size icon
    for size in "${kHicolorSizes[@]}"; do
        icon=$prefix/share/icons/hicolor/${size}x$size/apps/$kAppId.png
        if [[ ! -f $icon ]]; then
            fail "no ${size}x$size icon $icon"
        elif ! python3 "$here/png_matches_art.py" "$art_dir/$(art_for_size "$size")" "$icon" >/dev/null; then
            fail "$icon does not show the art:" \
                "$(python3 "$here/png_matches_art.py" "$art_dir/$(art_for_size "$size")" "$icon")"
        fi
    done
    # The manual page in English and in Simplified Chinese, and the licence.
    local page
    for page in man/man1/vantrel2.1.gz man/zh_CN/man1/vantrel2.1.gz; do
        [[ -f $prefix/share/$page ]] || fail "no manual page $prefix/share/$page"
    done
    [[ -f $prefix/share/doc/vantrel2/copyright ]] || fail "no copyright file in $prefix/share/doc/vantrel2"
    for page in man/man1/vantrel2.1.gz man/zh_CN/man1/vantrel2.1.gz; do
        [[ -f $prefix/share/$page ]] && check_manual_page "$prefix" "$prefix/share/$page"
    done
    [[ -f $desktop && -f $metainfo ]] || return 0

    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    local issue unexpected=()
    while read -r issue; do
        accepted_by_appstream "$issue" || unexpected+=("$issue")
    done < <(appstream_issues "$metainfo")
    ((${#unexpected[@]} == 0)) || fail "appstreamcli finds in $metainfo: $(printf '\n  %s' "${unexpected[@]}")"

    entry() { sed -n "s/^$1=//p" "$desktop"; }
    [[ $(entry Name) == Vantrel2 ]] || fail "Name is '$(entry Name)', not Vantrel2"
    local key
    for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]'; do
        LC_ALL=C.UTF-8 grep -qP '\p{Han}' <<<"$(entry "$key")" || fail "no Chinese $key in the desktop entry"
    done
    local exec
    exec=$(entry Exec)
    exec=${exec%% *}
    [[ -n $exec && -x $prefix/bin/$exec ]] || fail "Exec '$exec' is not an installed program"
    local icon_name
    icon_name=$(entry Icon)
    for size in 16 32; do
        [[ -f $prefix/share/icons/hicolor/${size}x$size/apps/$icon_name.png ]] ||
            fail "Icon '$icon_name' has no ${size}x$size image"
    done
    grep -q '^Categories=.\+;' "$desktop" || fail "no Categories in the desktop entry"

    grep -q "<id>${kMetainfo%.metainfo.xml}</id>" "$metainfo" || fail "metainfo id does not match its file name"
    grep -q "<launchable type=\"desktop-id\">$kAppId.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch $kAppId.desktop"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo does not name the MIT licence"
    [[ $icon_name == "$kAppId" ]] || fail "Icon is '$icon_name', not the reverse-DNS id $kAppId"
    grep -q '<release version="1.03.0001"' "$metainfo" || fail "metainfo has no release 1.03.0001"
    LC_ALL=C.UTF-8 grep -zqP '(?s)<description>.*<p xml:lang="zh_CN">[^<]*\p{Han}' "$metainfo" ||
        fail "metainfo has no Simplified Chinese description"
}

# Checks the resources of vantrel2.exe as windres decompiles them (from the
# compiled .res, or from the linked program) into BACK_RC: the version record
# and the icon group exactly, a manifest, and every resource in Simplified
# Chinese.
check_decompiled_resources() {
    local back=$1 record group languages
    # The version record, blanks squeezed, from its first line to its last END.
    record=$(sed -n '/^1 VERSIONINFO/,/^END/p' "$back" | tr -s ' \t' ' ' | sed 's/^ //')
    local expected='1 VERSIONINFO
FILEVERSION 1, 3, 0, 1
PRODUCTVERSION 1, 3, 0, 1
FILEFLAGSMASK 0x3f
FILEOS 0x40004
FILETYPE 0x1
BEGIN
BLOCK "StringFileInfo"
BEGIN
BLOCK "080404B0"
BEGIN
VALUE "ProductName", "Vantrel2"
VALUE "InternalName", "Vantrel2"
VALUE "FileVersion", "1.03.0001"
VALUE "ProductVersion", "1.03.0001"
END
END
BLOCK "VarFileInfo"
BEGIN
VALUE "Translation", 0x804, 1200
END
END'
    [[ $record == "$expected" ]] ||
        fail "the version record differs:"$'\n'"$(diff <(echo "$expected") <(echo "$record"))"

    # One icon group of the three images: width, height, colours; planes, bits.
    group=$(sed -n '/RT_GROUP_ICON/,/^END/p' "$back" | grep -o '"[^"]*", 1, [0-9]*' || true)
    local expected_group='"\040\040\002\000", 1, 1
"\040\040\020\000", 1, 4
"\020\020\020\000", 1, 4'
    [[ $group == "$expected_group" ]] || fail "the icon group holds"$'\n'"$group"$'\n'"instead of"$'\n'"$expected_group"

    grep -q '^1 24 /\* RT_MANIFEST \*/' "$back" || fail "no manifest (resource 1 of RT_MANIFEST)"

    languages=$(grep '^LANGUAGE' "$back" | sort -u)
    [[ $languages == 'LANGUAGE 4, 2' ]] || fail "resources are not all Simplified Chinese (4, 2): $languages"
}
