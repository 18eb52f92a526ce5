# Sourced by a script that wants its steps timed: `step NAME CMD...` runs
# CMD and keeps how long it took; when the script ends, however it ends, the
# steps are printed with their times, the one that failed last.
#   source scripts/steps.sh
#   step "the release build and its tests" run_suite build/release
steps_done=()
steps_current=
steps_current_start=0
steps_script_start=$SECONDS

step() {
    steps_current=$1
    steps_current_start=$SECONDS
    shift
    "$@"
    steps_done+=("$(printf '%6d s  %s' $((SECONDS - steps_current_start)) "$steps_current")")
    steps_current=
}

print_steps() {
    local status=$?
    {
        echo "--- ${0##*/}: steps and their times"
        ((${#steps_done[@]} == 0)) || printf '%s\n' "${steps_done[@]}"
        if [[ -n $steps_current ]]; then
            printf '%6d s  %s (failed)\n' $((SECONDS - steps_current_start)) "$steps_current"
        fi
        printf '%6d s  in all\n' $((SECONDS - steps_script_start))
    } >&2
    return "$status"
}
trap print_steps EXIT
