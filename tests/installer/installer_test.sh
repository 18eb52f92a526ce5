#!/usr/bin/env bash
# The Windows installer under Wine, each case in a fresh prefix of its own:
# a copy of one made once with Wine's defaults and a single change, the face
# that the installer's Chinese dialogs ask for (宋体, which every Chinese
# Windows has) mapped to the installed AR PL UMing CN. Each case has its own
# wineserver (its own prefix) and its own Xvfb display, so it disturbs no
# other test of the run.
#
#   installer_test.sh prefix WORK                 make WORK/template, once
#   installer_test.sh CASE WORK SETUP CHECK VARIANTS
#
# CASE: silent, upgrade, running, all_users or page. SETUP is the built
# vantrel2-<version>-setup.exe (vantrel2.exe and LICENSE.txt lie beside it),
# CHECK installer_check.exe, VARIANTS the folder of the older and newer
# installers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

(($# >= 2)) || {
    sed -n '9,15s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
case=$1
mkdir -p "$2"
work=$(cd "$2" && pwd)
template=$work/template

export WINEDEBUG=-all
# No Mono or Gecko installer dialog, no menu entries written to $HOME and no
# debugger on the display: what the Windows tests' wine.sh sets too.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d'
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

readonly kFace='宋体' kFaceFrom='AR PL UMing CN'
readonly kName='Vantrel2 发明助手'
readonly kCaption='Vantrel2-Korimbo配套软件-Zelvik'

die() {
    echo "installer_test.sh: $*" >&2
    exit 1
}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

recipe() {
    wine --version
    echo "$kFace|$kFaceFrom"
}

make_template() {
    if [[ -f $template/recipe && $(<"$template/recipe") == "$(recipe)" ]]; then
        return
    fi
    fc-list "$kFaceFrom" | grep -q . || die "no $kFaceFrom (scripts/deps.sh installs fonts-arphic-uming)"
    rm -rf "$template"
    mkdir -p "$template/home"
    local in_template=(env HOME="$template/home" WINEPREFIX="$template/prefix")
    "${in_template[@]}" wineboot -i </dev/null >"$template/wine.log" 2>&1 ||
        die "wineboot failed: $(cat "$template/wine.log")"
    # Each program starts with no server running: see hold below.
    "${in_template[@]}" wineserver -w
    "${in_template[@]}" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$kFace" /t REG_SZ \
        /d "$kFaceFrom" /f </dev/null >>"$template/wine.log" 2>&1 ||
        die "cannot map $kFace: $(cat "$template/wine.log")"
    # The registry reaches the disk when the server ends.
    "${in_template[@]}" wineserver -w
    recipe >"$template/recipe"
}

if [[ $case == prefix ]]; then
    exec 9>"$work/lock"
    flock 9
    make_template
    exit 0
fi

(($# == 5)) || die "usage: installer_test.sh CASE WORK SETUP CHECK VARIANTS"
setup=$3 check=$4 variants=$5
build=$(dirname "$setup")
[[ -f $template/recipe ]] || die "no prefix made (windows.installer_prefix makes it)"

# The fresh prefix, its home folder and its display.
dir=$(mktemp -d "$work/$case.XXXXXX")
xvfb=
holder=
finish() {
    end_server
    if [[ -n $xvfb ]]; then
        kill "$xvfb"
        wait "$xvfb" || true
    fi
    rm -rf "$dir"
}
trap finish EXIT
cp -a "$template/prefix" "$dir/prefix"
mkdir "$dir/home"
export WINEPREFIX=$dir/prefix HOME=$dir/home
# Wine leads the profile's Desktop and Documents to the home folder: this
# case's own.
while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    ln -sfn "$HOME${target#"$template/home"}" "$link"
done < <(find "$WINEPREFIX/drive_c/users" -type l -lname "$template/home*" -print0)

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
xvfb=$!
until grep -qs '^[0-9]\+$' "$dir/display"; do
    kill -0 "$xvfb" 2>/dev/null || die "Xvfb did not start: $(cat "$dir/xvfb.log")"
    sleep 0.05
done
DISPLAY=:$(<"$dir/display")
export DISPLAY
xprop -root >/dev/null || die "display $DISPLAY does not answer"

users=$WINEPREFIX/drive_c/users
profile=$(find "$users" -mindepth 1 -maxdepth 1 ! -name Public -print -quit)
user_dir="C:\\users\\$(basename "$profile")\\AppData\\Local\\Programs\\Vantrel2"
user_folder=$profile/AppData/Local/Programs/Vantrel2
user_menu=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
all_dir='C:\Program Files\Vantrel2'
all_folder=$WINEPREFIX/drive_c/Program\ Files/Vantrel2
all_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs

# Wine's server ends by itself a few seconds after its last program, and a
# program that connects in the moment it ends dies with "recvmsg: Connection
# reset by peer" (on a busy machine the next program may come that late).
# So from the case's start to each point where it waits for the server's
# end, one program of ours runs all along, installer_check hold, and the
# server cannot end. Every other program starts while it runs.
hold() {
    wine "$check" hold </dev/null >"$dir/held" 2>&1 &
    holder=$!
    until grep -qs '^held' "$dir/held"; do
        kill -0 "$holder" 2>/dev/null || die "installer_check hold ended: $(cat "$dir/held")"
        sleep 0.05
    done
}

# Waits for every program to end, and for the server's end, when the
# registry is on disk; then holds again.
settle() {
    local code=0
    wine "$check" release </dev/null >"$dir/release" 2>&1 || code=$?
    ((code == 0)) || die "installer_check release: exit code $code: $(cat "$dir/release")"
    wait "$holder" || die "installer_check hold failed: $(cat "$dir/held")"
    wineserver -w
    hold
}

# Ends every program and the server now.
end_server() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    if [[ -n $holder ]]; then
        wait "$holder" || true
        holder=
    fi
}

# Runs a Windows program and leaves its exit code in $status. Its output goes
# through a file: Wine's services, started by the first program, keep the
# program's descriptors open for as long as the server lives.
run() {
    status=0
    wine "$@" </dev/null >"$dir/output" 2>&1 || status=$?
    tr -d '\r' <"$dir/output"
}

# Runs an installer or uninstaller and waits for every process it started
# (the uninstaller runs from a copy of itself) and for the server's end.
run_and_settle() {
    run "$@"
    settle
}

expect_status() {
    ((status == $1)) || fail "$2: exit code $status, not $1"
}

state() {
    python3 "$here/prefix_state.py" "$WINEPREFIX" "$HOME"
}

# What is left of an uninstall but the uninstaller's copy of itself in the
# temporary folder, which NSIS leaves to be deleted at the next restart.
changes_since() {
    diff <(echo "$1") <(state | grep -v -e '/Temp/~nsu[0-9A-Fa-f]*\.tmp' -e 'PendingFileRenameOperations') || true
}

# Checks an install of one kind: its files, the very ones built; its Start
# menu shortcut; its uninstall entry with every value.
check_install() {
    local root=$1 folder=$2 windows_dir=$3 menu=$4 version=$5
    local files
    files=$(cd "$folder" && ls)
    [[ $files == $'LICENSE.txt\nTHIRD-PARTY-NOTICES.txt\nuninstall.exe\nvantrel2.exe' ]] ||
        fail "the folder holds"$'\n'"$files"
    if [[ $version == 1.03.0001 ]]; then
        cmp -s "$folder/vantrel2.exe" "$build/vantrel2.exe" || fail "the installed vantrel2.exe is not the one built"
        cmp -s "$folder/LICENSE.txt" "$build/LICENSE.txt" || fail "the installed LICENSE.txt is not the build's"
        cmp -s "$folder/THIRD-PARTY-NOTICES.txt" "$build/THIRD-PARTY-NOTICES.txt" ||
            fail "the installed THIRD-PARTY-NOTICES.txt is not the build's"
    fi
    local shortcut
    shortcut=$(run "$check" shortcut "$(winepath -w "$menu/$kName.lnk")")
    [[ $shortcut == "target=$windows_dir\\vantrel2.exe"$'\n'"icon=$windows_dir\\vantrel2.exe,0" ]] ||
        fail "the Start menu shortcut:"$'\n'"$shortcut"

    local kb
    kb=$(du -k --apparent-size -c "$folder"/* | tail -1 | cut -f1)
    local values expected
    values=$(run "$check" values "$root")
    local estimated
    estimated=$(sed -n 's/^EstimatedSize=dword://p' <<<"$values")
    ((estimated >= kb - 1 && estimated <= kb)) || fail "EstimatedSize $estimated KB, the folder holds $kb KB"
    values=$(grep -v -e '^EstimatedSize=' -e '^CreatedFolder=' <<<"$values")
    expected="DisplayIcon=sz:$windows_dir\\vantrel2.exe,0
DisplayName=sz:$kName
DisplayVersion=sz:$version
InstallLocation=sz:$windows_dir
NoModify=dword:1
NoRepair=dword:1
Publisher=sz:The Vantrel2 developers
QuietUninstallString=sz:\"$windows_dir\\uninstall.exe\" /S
UninstallString=sz:\"$windows_dir\\uninstall.exe\""
    [[ $values == "$expected" ]] || fail "the $root entry differs:"$'\n'"$(diff <(echo "$expected") <(echo "$values"))"
}

no_entry() {
    run "$check" values "$1" >/dev/null
    ((status != 0)) || fail "an uninstall entry under $1"
}

uninstall_quietly() {
    local values command
    values=$(run "$check" values "$1")
    command=$(sed -n 's/^QuietUninstallString=sz:"\(.*\)" \/S$/\1/p' <<<"$values")
    [[ -n $command ]] || {
        fail "no QuietUninstallString under $1"
        return
    }
    run_and_settle "$command" /S
    expect_status 0 "the silent uninstall"
}

hold

case $case in
silent)
    before=$(state)
    run_and_settle "$setup" /S
    expect_status 0 "the silent install"
    check_install HKCU "$user_folder" "$user_dir" "$user_menu" 1.03.0001
    no_entry HKLM
    [[ -z $(find "$HOME" "$users/Public/Desktop" -name '*.lnk') ]] || fail "a desktop shortcut nobody asked for"
    # The program starts from the shortcut's target and shows its window.
    started=$(run "$check" start "$(winepath -w "$user_menu/$kName.lnk")")
    [[ $started == "caption=$kCaption"$'\n'"exit=0" ]] || fail "started from the shortcut:"$'\n'"$started"
    uninstall_quietly HKCU
    left=$(changes_since "$before")
    [[ -z $left ]] || fail "the uninstall leaves, against the prefix before the install:"$'\n'"$left"
    # The uninstaller's temporary copy goes at the next restart.
    run_and_settle wineboot -r
    # The profile's Temp is Temp (Wine 8) or AppData/Local/Temp (Wine 10).
    [[ -z $(find "$users" -name 'Un*.exe') ]] || fail "the uninstaller's copy outlives a restart"
    ;;
upgrade)
    before=$(state)
    run_and_settle "$variants/vantrel2-1.03.0000-setup.exe" /S
    expect_status 0 "installing 1.03.0000"
    run_and_settle "$setup" /S
    expect_status 0 "1.03.0001 over 1.03.0000"
    check_install HKCU "$user_folder" "$user_dir" "$user_menu" 1.03.0001
    no_entry HKLM
    [[ $(find "$profile/AppData/Local/Programs" -mindepth 1 -maxdepth 1) == "$user_folder" ]] ||
        fail "more than one program folder"
    installed=$(state)
    run_and_settle "$variants/vantrel2-1.03.0000-setup.exe" /S
    expect_status 3 "1.03.0000 over 1.03.0001"
    changed=$(diff <(echo "$installed") <(state)) || fail "the older installer changed:"$'\n'"$changed"
    run_and_settle "$variants/vantrel2-1.03.0002-setup.exe" /S
    expect_status 0 "1.03.0002 over 1.03.0001"
    check_install HKCU "$user_folder" "$user_dir" "$user_menu" 1.03.0002
    uninstall_quietly HKCU
    left=$(changes_since "$before")
    [[ -z $left ]] || fail "the uninstall leaves:"$'\n'"$left"
    ;;
running)
    before=$(state)
    run_and_settle "$setup" /S
    expect_status 0 "the silent install"
    run "$check" launch "$user_dir\\vantrel2.exe"
    expect_status 0 "starting the installed program"
    installed=$(state)
    run "$setup" /S
    expect_status 4 "installing while the program runs"
    # In place (_?=), the uninstaller's own exit code.
    run "$user_folder/uninstall.exe" /S "_?=$user_dir"
    expect_status 4 "uninstalling while the program runs"
    changed=$(diff <(echo "$installed") <(state)) || fail "refusing, they changed:"$'\n'"$changed"
    run "$check" close
    expect_status 0 "closing the program"
    # One started from elsewhere (the zip's) is seen by its window.
    run "$check" launch "$(winepath -w "$build/vantrel2.exe")"
    run "$setup" /S
    expect_status 4 "installing while the zip's program runs"
    run "$check" close
    run_and_settle "$setup" /S
    expect_status 0 "installing once the program is closed"
    uninstall_quietly HKCU
    left=$(changes_since "$before")
    [[ -z $left ]] || fail "the uninstall leaves:"$'\n'"$left"
    ;;
all_users)
    before=$(state)
    run_and_settle "$setup" /S /AllUsers /Desktop
    expect_status 0 "the silent install for all users"
    check_install HKLM "$all_folder" "$all_dir" "$all_menu" 1.03.0001
    no_entry HKCU
    [[ -f $users/Public/Desktop/$kName.lnk ]] || fail "no desktop shortcut for all users"
    # One for the current user beside it: both stay, each with its entry.
    run_and_settle "$setup" /S
    expect_status 0 "the silent install for the current user beside it"
    check_install HKCU "$user_folder" "$user_dir" "$user_menu" 1.03.0001
    check_install HKLM "$all_folder" "$all_dir" "$all_menu" 1.03.0001
    uninstall_quietly HKCU
    check_install HKLM "$all_folder" "$all_dir" "$all_menu" 1.03.0001
    uninstall_quietly HKLM
    left=$(changes_since "$before")
    [[ -z $left ]] || fail "the uninstalls leave:"$'\n'"$left"
    ;;
page)
    # The first page, as a user sees it: the Cancel button's pixels show two
    # different characters (取消), not one box twice or nothing.
    wine "$setup" </dev/null >"$dir/setup.log" 2>&1 &
    run "$check" page "$kName 安装" "$(winepath -w "$work/installer-page.bmp")"
    expect_status 0 "Chinese on the installer's page (see $work/installer-page.bmp)"
    end_server
    # Without the mapping, Wine's defaults draw boxes, and the check sees it.
    hold
    run reg delete 'HKCU\Software\Wine\Fonts\Replacements' /v "$kFace" /f
    wine "$setup" </dev/null >"$dir/setup.log" 2>&1 &
    run "$check" page "$kName 安装" "$(winepath -w "$work/installer-page-without-face.bmp")"
    expect_status 1 "boxes on the page without $kFace"
    ;;
*) die "unknown case $case" ;;
esac

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
