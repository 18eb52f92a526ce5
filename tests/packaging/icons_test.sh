#!/usr/bin/env bash
# The icons made from the art: the .ico holds exactly the three images, each
# the art pixel for pixel as icotool decodes it; every hicolor PNG is the art
# scaled by whole pixels; make_icons refuses what it cannot make exactly.
#
#   icons_test.sh MAKE_ICONS ICON_BUILD_DIR ART_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
make_icons=$1 built=$2 art=$3
need icotool python3

expected_list='--icon --index=1 --width=32 --height=32 --bit-depth=1 --palette-size=2
--icon --index=2 --width=32 --height=32 --bit-depth=4 --palette-size=16
--icon --index=3 --width=16 --height=16 --bit-depth=4 --palette-size=16'
list=$(icotool -l "$built/vantrel2.ico")
[[ $list == "$expected_list" ]] || fail "icotool -l lists"$'\n'"$list"$'\n'"instead of"$'\n'"$expected_list"

# icotool writes image N as vantrel2_N_WxHxBITS.png.
icotool -x -o "$scratch" "$built/vantrel2.ico"
while read -r image art_file; do
    python3 "$here/png_matches_art.py" "$art/$art_file" "$scratch/$image" ||
        fail "$image of vantrel2.ico is not $art_file"
done <<'TABLE'
vantrel2_1_32x32x1.png vantrel2-32-mono.xpm
vantrel2_2_32x32x4.png vantrel2-32.xpm
vantrel2_3_16x16x4.png vantrel2-16.xpm
TABLE

for size in "${kHicolorSizes[@]}"; do
    python3 "$here/png_matches_art.py" "$art/$(art_for_size "$size")" \
        "$built/hicolor/${size}x$size/apps/$kAppId.png" || fail "the ${size}x$size icon is not the art"
done

# What make_icons must refuse rather than approximate: name, arguments, and
# the words its message must hold.
printf '/* XPM */\n"4 2 2 1",\n". c None",\n"r c #FF0000",\n"....",\n"rr"\n' >"$scratch/short-row.xpm"
printf '/* XPM */\n"2 1 2 1",\n". c None",\n"o c #FF8000",\n"o."\n' >"$scratch/orange.xpm"
while IFS='|' read -r name args message; do
    # shellcheck disable=SC2086 # args is a word list by design
    if output=$("$make_icons" ${args//@ART@/$art} 2>&1); then
        fail "$name: make_icons succeeded"
    elif [[ $output != *"$message"* ]]; then
        fail "$name: message '$output' does not say '$message'"
    fi
    [[ ! -e $scratch/out ]] || fail "$name: make_icons wrote a file"
    rm -f "$scratch/out"
done <<TABLE
size not a whole multiple|png $scratch/out 40 @ART@/vantrel2-32.xpm|not a whole multiple
colour art as a 1-bit image|ico $scratch/out 1 @ART@/vantrel2-32.xpm|outside the 2-colour icon palette
colour outside the 16 colours|ico $scratch/out 4 $scratch/orange.xpm|outside the 16-colour icon palette
row shorter than the width|png $scratch/out 4 $scratch/short-row.xpm|not 4 pixels wide
bit depth an icon cannot hold|ico $scratch/out 8 @ART@/vantrel2-16.xpm|BITS must be 1 or 4
missing art|png $scratch/out 16 $scratch/none.xpm|cannot open
TABLE

finish
