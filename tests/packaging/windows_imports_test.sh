#!/usr/bin/env bash
# The linked vantrel2.exe starts on Windows 7 SP1: its headers ask for no
# later Windows, and it imports no function that a later Windows added.
# Windows resolves every import before the program's first line runs, so one
# such import stops the program at the loader's "entry point not found" on
# the older versions; what they lack is looked up at run time instead.
#
#   windows_imports_test.sh EXE
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
exe=$1
need python3

# Windows 7 is 6.1.
readonly kOldest=(6 1)

# Functions of the system DLLs that came after Windows 7 SP1, by the version
# that brought them.
readonly kSinceWindows8=(
    GetSystemTimePreciseAsFileTime CreateFile2 GetCurrentThreadStackLimits
    GetOverlappedResultEx PrefetchVirtualMemory GetThreadInformation SetThreadInformation
    GetProcessMitigationPolicy SetProcessMitigationPolicy GetFirmwareType
    WaitOnAddress WakeByAddressSingle WakeByAddressAll
    GetPointerType GetPointerInfo EnableMouseInPointer IsMouseInPointerEnabled
    InitializeTouchInjection InjectTouchInput
    # On Windows 7 only with an update that not every machine has.
    SetDefaultDllDirectories AddDllDirectory RemoveDllDirectory
)
readonly kSinceWindows81=(
    GetDpiForMonitor GetProcessDpiAwareness SetProcessDpiAwareness GetScaleFactorForMonitor
    LogicalToPhysicalPointForPerMonitorDPI PhysicalToLogicalPointForPerMonitorDPI
)
readonly kSinceWindows10=(
    GetDpiForWindow GetDpiForSystem GetSystemDpiForProcess
    AdjustWindowRectExForDpi SystemParametersInfoForDpi GetSystemMetricsForDpi
    EnableNonClientDpiScaling SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext
    GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext GetAwarenessFromDpiAwarenessContext
    GetDpiFromDpiAwarenessContext AreDpiAwarenessContextsEqual IsValidDpiAwarenessContext
    SetThreadDpiHostingBehavior SetDialogDpiChangeBehavior SetDialogControlDpiChangeBehavior
    OpenThemeDataForDpi SetThreadDescription GetThreadDescription VirtualAlloc2 MapViewOfFile3
)
# DLLs that Windows 7 does not have at all.
readonly kNotOnWindows7=(shcore.dll d2d1_3.dll dcomp.dll)

# Read from the file itself, not from a tool's listing, whose layout changes
# between versions.
read_back=$(python3 "$here/pe_imports.py" "$exe") || { fail "cannot read $exe"; finish; }

# The versions the loader compares with the system's: above 6.1, Windows 7
# refuses the program.
at_most_oldest() {
    local name=$1 version major minor
    version=$(sed -n "s/^$name-version //p" <<<"$read_back")
    IFS=. read -r major minor <<<"$version"
    [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || {
        fail "no $name version in the headers"
        return
    }
    if ((major > kOldest[0] || (major == kOldest[0] && minor > kOldest[1]))); then
        fail "$name version $major.$minor is above Windows 7's ${kOldest[0]}.${kOldest[1]}"
    fi
}
at_most_oldest os
at_most_oldest subsystem

# "dll: Function" for every import by name.
imports=$(grep -E '^[^ :]+: [^#]' <<<"$read_back" || true)
[[ -n $imports ]] || fail "no imports read from $exe"

later() {
    local since=$1 function
    shift
    for function in "$@"; do
        if grep -q -E ": ${function}(A|W)?$" <<<"$imports"; then
            fail "imports $function, which Windows has only since $since"
        fi
    done
}
later "8" "${kSinceWindows8[@]}"
later "8.1" "${kSinceWindows81[@]}"
later "10" "${kSinceWindows10[@]}"

# Uniscribe's functions live in usp10.dll; later Windows forward some from
# gdi32.dll too, and a link that takes them from there fails on Windows 7.
while read -r misplaced; do
    fail "imports $misplaced, which Windows 7 has in usp10.dll only"
done < <(grep -E '^[^:]+: Script[A-Z]' <<<"$imports" | grep -v '^usp10\.dll:')

for dll in "${kNotOnWindows7[@]}" 'api-ms-win-'; do
    if grep -q -F "$dll" <<<"$(cut -d: -f1 <<<"$imports")"; then
        fail "imports from ${dll}..., which Windows 7 does not have"
    fi
done

finish
