#!/usr/bin/env bash
# cmake --install with a prefix and DESTDIR, under umask 077, puts the
# three programs, their man pages (compressed), the changelog, the copyright and
# the examples in place, and nothing else: the lintian override is the
# package's alone. The directories it makes are 0755, whatever the umask,
# and one that was there before keeps its mode. The installed programs cut
# and convert the example, dxf2ints in one process (under
# DXFINTS_EMULATOR, when it is set).
#   install_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1 build=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
mkdir -m 0750 "$dest/opt"
(umask 077 && DESTDIR=$dest cmake --install "$build" --prefix /opt/dxfints > /dev/null)
for program in dxfints dxfsection dxf2ints; do
  test -x "$dest/opt/dxfints/bin/$program"
  test -f "$dest/opt/dxfints/share/man/man1/$program.1.gz"
done
test -f "$dest/opt/dxfints/share/doc/dxfints/copyright"
test -f "$dest/opt/dxfints/share/doc/dxfints/changelog.gz"
test -f "$dest/opt/dxfints/share/doc/dxfints/examples/shapes-whole.dxf"
files=$(cd "$dest/opt/dxfints" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./bin/dxf2ints ./bin/dxfints ./bin/dxfsection ./share/doc/dxfints/changelog.gz ./share/doc/dxfints/copyright \
./share/doc/dxfints/examples/shapes-whole.dxf ./share/doc/dxfints/examples/shapes.dxf \
./share/doc/dxfints/examples/shapes.expected ./share/man/man1/dxf2ints.1.gz ./share/man/man1/dxfints.1.gz \
./share/man/man1/dxfsection.1.gz " ] ||
  { echo "installed: $files"; exit 1; }
odd=$(find "$dest/opt/dxfints" -type d ! -perm 0755)
[ -z "$odd" ] || { echo "directories not 0755 under umask 077:"; ls -ld $odd; exit 1; }
[ "$(stat -c %a "$dest/opt")" = 750 ] || { echo "opt, there before, became $(stat -c %a "$dest/opt")"; exit 1; }
. "$(dirname "$0")/lib.sh"
dxfints=$(runnable "$dest/opt/dxfints/bin/dxfints" "$dest/emulated")
dxfsection=$(runnable "$dest/opt/dxfints/bin/dxfsection" "$dest/emulated")
dxf2ints=$(runnable "$dest/opt/dxfints/bin/dxf2ints" "$dest/emulated")
"$dxfints" < "$src/examples/shapes.dxf" | cmp - "$src/examples/shapes.expected"
"$dxfsection" < "$src/examples/shapes-whole.dxf" | "$dxfints" | cmp - "$src/examples/shapes.expected"
"$dxf2ints" < "$src/examples/shapes-whole.dxf" | cmp - "$src/examples/shapes.expected"
echo "installed under DESTDIR with umask 077: bin/dxf2ints, bin/dxfints, bin/dxfsection, their man pages and docs, directories 0755; they cut and convert the example"
