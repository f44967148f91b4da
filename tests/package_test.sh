#!/usr/bin/env bash
# cpack -G DEB makes dxfints_<version>_<arch>.deb, for the architecture
# the programs are built for, holding the three programs, their man pages
# and the changelog compressed, the copyright and the lintian overrides,
# depending on the C library of a version. lintian has nothing to say
# of it, and hardening-check finds its programs hardened. Its directories
# are 0755 and its files 0644 or, the programs, 0755. The same tree built
# again in a fresh folder under umask 077, neither build given
# SOURCE_DATE_EPOCH, packs to the same bytes. The packaged programs cut and
# convert the example (under DXFINTS_EMULATOR, when it is set: a cross
# build's packaged programs run there).
#
# A check whose tool is missing (lintian; hardening-check, from devscripts)
# is skipped, and the run then exits 77, except with CI=true, where it
# fails. A sanitized build has no FORTIFY, which gets in the sanitizers'
# way, and is not held to it.
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION [sanitized]
set -u
src=$1 build=$2 version=$3 sanitized=${4:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$(dirname "$0")/lib.sh"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; } # VARIABLE: as BUILD_DIR has it
# The package is for the machine the programs were built for, as their ELF
# header names it, whichever machine builds it.
machine=$(readelf -h "$build/dxfints" | sed -n 's/^ *Machine: *//p')
class=$(readelf -h "$build/dxfints" | sed -n 's/^ *Class: *//p')
case "$machine/$class" in
  "Advanced Micro Devices X86-64/ELF64") arch=amd64 ;;
  "Intel 80386/ELF32") arch=i386 ;;
  "AArch64/ELF64") arch=arm64 ;;
  "IBM S/390/ELF64") arch=s390x ;;
  *) echo "FAIL: no Debian architecture known here for the programs' machine, $machine ($class)"; exit 1 ;;
esac

pack() { # BUILD_DIR OUT_DIR: cpack's package from BUILD_DIR, in OUT_DIR
  env -u SOURCE_DATE_EPOCH cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" > "$2.log" 2>&1 ||
    { cat "$2.log"; bad "cpack failed in $1"; return 1; }
  [ -f "$2/dxfints_${version}_$arch.deb" ] || { bad "no dxfints_${version}_$arch.deb:"; ls "$2"; return 1; }
}
(umask 022 && pack "$build" "$out/one") || exit 1
deb=$out/one/dxfints_${version}_$arch.deb

listing=$(dpkg-deb -c "$deb")
echo "$listing"
for path in ./usr/bin/dxfints ./usr/bin/dxfsection ./usr/bin/dxf2ints \
  ./usr/share/man/man1/dxfints.1.gz ./usr/share/man/man1/dxfsection.1.gz ./usr/share/man/man1/dxf2ints.1.gz \
  ./usr/share/doc/dxfints/copyright ./usr/share/doc/dxfints/changelog.gz ./usr/share/lintian/overrides/dxfints; do
  grep -q " $path\$" <<<"$listing" || bad "$path is not in the package"
done
modes() { # DEB: each member whose mode is not the one its kind should have
  dpkg-deb -c "$1" | awk '$1 != ($6 ~ /\/$/ ? "drwxr-xr-x" : $6 ~ /^\.\/usr\/bin\// ? "-rwxr-xr-x" : "-rw-r--r--")'
}
odd=$(modes "$deb")
[ -z "$odd" ] || bad "members with the wrong mode:"$'\n'"$odd"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || bad "Architecture is [$(dpkg-deb -f "$deb" Architecture)], not $arch"
# On the C library of a version, named as the package's own architecture
# has it: libc6, not libc6:arm64.
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *"libc6 (>= "*) ;; *) bad "Depends is [$depends]" ;; esac
[[ ! $depends =~ [a-z0-9+.-]:[a-z] ]] || bad "Depends names a package by its architecture: [$depends]"
dpkg-deb -x "$deb" "$out/root"
doc=$out/root/usr/share/doc/dxfints
for page in dxfints dxfsection dxf2ints; do
  zcat "$out/root/usr/share/man/man1/$page.1.gz" | cmp -s - "$src/man/$page.1" || bad "$page.1.gz is not man/$page.1"
done
zcat "$doc/changelog.gz" | cmp -s - "$src/packaging/changelog" || bad "changelog.gz is not packaging/changelog"
# The project's version comes out of project() alone; the changelog has to
# follow it by hand.
latest=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)
[ "$latest" = "$version" ] || bad "packaging/changelog's latest entry is $latest, the package $version"
# A tree without its history stamps the package with the latest entry's
# date, which is then no later than the commit the tree is: an entry is
# dated when it is written, and committed after. Not asked of an entry
# that is not committed yet.
if git -C "$src" rev-parse --verify -q HEAD > /dev/null && git -C "$src" diff --quiet HEAD -- packaging/changelog; then
  dated=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Timestamp) committed=$(git -C "$src" log -1 --format=%ct)
  [ "$dated" -le "$committed" ] ||
    bad "packaging/changelog's latest entry is dated $(date -u -d "@$dated"), after the last commit, $(date -u -d "@$committed")"
fi

if command -v lintian > /dev/null; then
  # Every tag, to the pedantic and experimental ones; root's warning about
  # running as root goes to standard error. Its scratch files go in a
  # folder of this test's own, which goes with the rest.
  mkdir "$out/lintian-tmp"
  tags=$(TMPDIR=$out/lintian-tmp lintian -I -E --pedantic "$deb" 2> "$out/lintian.err") || bad "lintian failed: $(cat "$out/lintian.err")"
  [ -z "$tags" ] || bad "lintian says:"$'\n'"$tags"
else
  without lintian "lintian on the package"
fi
if command -v hardening-check > /dev/null; then
  # Control-flow protection is marked only when every object linked has
  # it, and the C library's start files of some systems (Debian 12's) were
  # built without it: there no program can have it, and it is not asked for.
  compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
  start=$("$compiler" -print-file-name=Scrt1.o)
  flags=(--nocfprotection)
  if [ "$arch" = amd64 ] && readelf -n "$start" | grep -q 'x86 feature: IBT, SHSTK'; then flags=(); fi
  [ -z "$sanitized" ] || flags+=(--nofortify)
  hardening-check "${flags[@]}" "$out/root/usr/bin/dxfints" "$out/root/usr/bin/dxfsection" "$out/root/usr/bin/dxf2ints" ||
    bad "hardening-check ${flags[*]} finds the programs short of a hardening"
else
  without hardening-check "hardening-check on the programs"
fi

# The same tree, configured as BUILD_DIR was, built and packed in a fresh
# folder with umask 077.
(
  umask 077
  # A cross build's compiler is its toolchain file's, outside the cache.
  given=()
  [ -z "$(cached CMAKE_TOOLCHAIN_FILE)" ] || given+=(-DCMAKE_TOOLCHAIN_FILE="$(cached CMAKE_TOOLCHAIN_FILE)")
  [ -z "$(cached CMAKE_CXX_COMPILER)" ] || given+=(-DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)")
  env -u SOURCE_DATE_EPOCH -u CXXFLAGS -u LDFLAGS cmake -S "$src" -B "$out/two-build" -G "$(cached CMAKE_GENERATOR)" \
    "${given[@]}" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
    -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" \
    -DDXFINTS_SANITIZE="$(cached DXFINTS_SANITIZE)" -DDXFINTS_WERROR="$(cached DXFINTS_WERROR)" \
    -DDXFINTS_PORTABLE_KERNELS="$(cached DXFINTS_PORTABLE_KERNELS)" > "$out/two-build.log" 2>&1 &&
    cmake --build "$out/two-build" --parallel 4 >> "$out/two-build.log" 2>&1 ||
    { cat "$out/two-build.log"; exit 1; }
  pack "$out/two-build" "$out/two"
) || bad "the second build failed"
again=$out/two/dxfints_${version}_$arch.deb
if [ -f "$again" ]; then
  odd=$(modes "$again")
  [ -z "$odd" ] || bad "members packed under umask 077 with the wrong mode:"$'\n'"$odd"
  one=$(sha256sum < "$deb") two=$(sha256sum < "$again")
  if [ "$one" = "$two" ]; then
    echo "built twice, umask 022 and 077: sha256 ${one%% *}"
  else
    bad "two builds of one tree differ"
    diff <(ar tv "$deb"; dpkg-deb -c "$deb"; dpkg-deb -I "$deb") <(ar tv "$again"; dpkg-deb -c "$again"; dpkg-deb -I "$again")
    cmp -l "$deb" "$again" | head -n 5
  fi
fi

dxfints=$(runnable "$out/root/usr/bin/dxfints" "$out/emulated")
dxfsection=$(runnable "$out/root/usr/bin/dxfsection" "$out/emulated")
dxf2ints=$(runnable "$out/root/usr/bin/dxf2ints" "$out/emulated")
"$dxfints" < "$src/examples/shapes.dxf" | cmp -s - "$src/examples/shapes.expected" || bad "the packaged dxfints"
"$dxfsection" < "$src/examples/shapes-whole.dxf" | "$dxfints" | cmp -s - "$src/examples/shapes.expected" ||
  bad "the packaged dxfsection"
"$dxf2ints" < "$src/examples/shapes-whole.dxf" | cmp -s - "$src/examples/shapes.expected" || bad "the packaged dxf2ints"
[ $fail = 0 ] && echo "package $(basename "$deb"), Depends: $depends"
finish
