#!/usr/bin/env bash
# cpack -G DEB makes dxfints_<version>_<arch>.deb holding both programs,
# their man pages and copyright, depending on the C library; the packaged
# programs cut and convert the example.
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -eu
src=$1 build=$2 version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" || { cat "$out/cpack.log"; exit 1; }
deb=$out/dxfints_${version}_$(dpkg --print-architecture).deb
test -f "$deb" || { echo "no $deb:"; ls "$out"; exit 1; }
listing=$(dpkg-deb -c "$deb")
echo "$listing"
for path in ./usr/bin/dxfints ./usr/bin/dxfsection ./usr/share/man/man1/dxfints.1 ./usr/share/man/man1/dxfsection.1 ./usr/share/doc/dxfints/copyright; do
  grep -q " $path\$" <<<"$listing" || { echo "FAIL: $path is not in the package"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) echo "FAIL: Depends is [$depends]"; exit 1 ;; esac
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/dxfints" < "$src/examples/shapes.dxf" | cmp - "$src/examples/shapes.expected"
"$out/root/usr/bin/dxfsection" < "$src/examples/shapes-whole.dxf" | "$out/root/usr/bin/dxfints" | cmp - "$src/examples/shapes.expected"
echo "package $(basename "$deb"), Depends: $depends"
