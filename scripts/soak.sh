#!/usr/bin/env bash
# Runs the tests that drive a real window over and over, with every core
# kept busy, with no locale and with C.UTF-8, and counts how often each
# passes: a test that fails now and then shows here long before it turns CI
# red. Run it after scripts/test.sh, which makes the build folders; in the
# Debian 13 root, as `scripts/debian13.sh run scripts/soak.sh`.
#
#   scripts/soak.sh [RUNS [BUILD...]]
#
# RUNS defaults to 20; BUILD to every build folder that exists of
# build/release, build/sanitize, build/windows and build/web. SOAK_TESTS
# names the tests (a CTest regular expression) instead of the window-driving
# ones; SOAK_LOCALES the locales ("none C.UTF-8" unless set); SOAK_LOAD=0
# leaves the cores idle. CTest's own CTEST_PARALLEL_LEVEL runs the tests
# side by side, as scripts/test.sh does. The log of every failing run is
# kept in build/soak; the tally goes to build/soak/tally and to the output.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

runs=${1:-20}
shift $(($# > 0 ? 1 : 0))
builds=("$@")
if ((${#builds[@]} == 0)); then
    for build in build/release build/sanitize build/windows build/web; do
        [[ -f $build/CTestTestfile.cmake ]] && builds+=("$build")
    done
fi
((${#builds[@]} > 0)) || {
    echo "soak: no build folder; run scripts/test.sh first" >&2
    exit 2
}
# Qt on Xvfb, on Wayland and offscreen, the Win32 window under Wine, the page
# in the browsers, read over AT-SPI and by Orca.
tests=${SOAK_TESTS:-'^(desktop\.|qt_window_(test|cases)|windows\.(win32_window_(test|cases)|chinese_in_wine_defaults)|web\.(page|cases|atspi|orca))'}

# The sanitizer build's settings, as scripts/test.sh gives them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

load=()
stop_load() { ((${#load[@]} == 0)) || kill "${load[@]}" 2>/dev/null; }
trap stop_load EXIT
if [[ ${SOAK_LOAD:-1} != 0 ]]; then
    for ((core = 0; core < $(nproc); core++)); do
        bash -c 'while :; do :; done' &
        load+=($!)
    done
fi

out=build/soak
mkdir -p "$out"
: >"$out/tally.raw"
for build in "${builds[@]}"; do
    for locale in ${SOAK_LOCALES:-none C.UTF-8}; do
        for ((run = 1; run <= runs; run++)); do
            log=$out/$(basename "$build")-$locale-$run.log
            if [[ $locale == none ]]; then
                environment=(env -u LANG -u LC_ALL -u LANGUAGE)
            else
                environment=(env -u LC_ALL -u LANGUAGE LANG="$locale")
            fi
            "${environment[@]}" ctest --test-dir "$build" -R "$tests" --output-on-failure >"$log" 2>&1
            # CTest's lines: "  3/7 Test  #12: desktop.wayland ......   Passed    2.1 sec"
            sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) \.*[* ]*(Passed|Failed|\*\*\*.*|Not Run|Exception.*).*/\1 \2/p' "$log" |
                while read -r name result; do
                    [[ $result == Passed ]] && result=passed || result=failed
                    echo "$build $locale $name $result"
                done >>"$out/tally.raw"
            grep -qE 'Failed|\*\*\*' "$log" || rm -f "$log"
            echo "soak: $build, locale $locale, run $run of $runs"
        done
    done
done
stop_load
load=()

# One line per build, locale and test: passed of runs.
awk '{ key = $1 " " $2 " " $3; runs[key]++; if ($4 == "passed") passed[key]++ }
     END { for (key in runs) printf "%s %d/%d\n", key, passed[key], runs[key] }' \
    "$out/tally.raw" | sort | column -t | tee "$out/tally"
! grep -qv ' \([0-9]*\)/\1$' "$out/tally"
