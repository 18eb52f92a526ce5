#!/usr/bin/env bash
# Builds every release file from this tree, each in a build folder of its
# own under build/dist, and gathers them with their SHA256SUMS in one folder
# (build/dist/files unless named):
#
#   scripts/release.sh [OUT_DIR]
#
# The files are the same, bit for bit, whichever folder the tree is in and
# whenever they are built: the time stored in them is SOURCE_DATE_EPOCH,
# taken from the last commit's date when the environment does not set it;
# the build folders' paths are mapped away by the compilers
# (-ffile-prefix-map, see CMakeLists.txt); the Windows linker writes no
# time; the archives (.deb, zips) store that time, root as owner and their
# entries sorted; gzip stores no name or time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-build/dist/files}

scripts/deps.sh test

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git -c safe.directory="$root" log -1 --format=%ct) || {
        echo "release.sh: no SOURCE_DATE_EPOCH and no git history to take it from" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH
# What else may reach the files: the time zone of a date written out, the
# locale of a sort, and the modes files are made with.
export TZ=UTC LC_ALL=C.UTF-8
umask 022

# ccache as scripts/test.sh uses it (paths relative to this folder); a
# release test that must compile everything sets CCACHE_DISABLE.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

dist=build/dist
linux=$dist/linux windows=$dist/windows web=$dist/web
release=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVANTREL2_BENCHMARKS=OFF)

cmake -S . -B "$linux" "${release[@]}"
cmake --build "$linux"
rm -rf "$linux/package"
cpack -G DEB --config "$linux/CPackConfig.cmake" -B "$linux/package"

cmake -S . -B "$windows" "${release[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build "$windows"
rm -rf "$windows/package"
cpack -G ZIP --config "$windows/CPackConfig.cmake" -B "$windows/package"

# As scripts/web.sh builds it: Debian's Emscripten finds its modules among
# Debian's, and ccache wraps the clang that Emscripten's compiler runs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
EM_COMPILER_WRAPPER=$(command -v ccache)
export EM_COMPILER_WRAPPER
emcmake cmake -S . -B "$web" "${release[@]}" -DCMAKE_CXX_COMPILER_LAUNCHER=
cmake --build "$web"
rm -rf "$web/package"
cpack -G ZIP --config "$web/CPackConfig.cmake" -B "$web/package"

# The release files, one a line, each as the build that made it names it.
files=(
    "$linux"/package/vantrel2_*.deb
    "$windows"/package/vantrel2-*-win64.zip
    "$windows"/vantrel2-*-setup.exe
    "$web"/vantrel2.html
    "$web"/package/vantrel2-*-web.zip
)

rm -rf "$out"
mkdir -p "$out"
for file in "${files[@]}"; do
    [[ -f $file ]] || {
        echo "release.sh: $file was not made" >&2
        exit 1
    }
    cp "$file" "$out/"
done
# CPack stores a zip's entries in the order the file system lists them and
# with their files' times: sorted by name, at SOURCE_DATE_EPOCH, with plain
# modes, they are the same on any machine.
for zip in "$out"/*.zip; do
    strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" "$zip"
done
(cd "$out" && sha256sum -- * >SHA256SUMS.tmp && mv SHA256SUMS.tmp SHA256SUMS)
echo "Release files in $out (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
cat "$out/SHA256SUMS"
