#!/usr/bin/env bash
# cmake --install with a prefix and DESTDIR puts both programs, their
# man pages (compressed) and the changelog in place, and the installed
# programs cut and convert the example.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1 build=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /opt/dxfints > /dev/null
for program in dxfints dxfsection; do
  test -x "$dest/opt/dxfints/bin/$program"
  test -f "$dest/opt/dxfints/share/man/man1/$program.1.gz"
done
test -f "$dest/opt/dxfints/share/doc/dxfints/copyright"
test -f "$dest/opt/dxfints/share/doc/dxfints/changelog.gz"
test -f "$dest/opt/dxfints/share/doc/dxfints/examples/shapes-whole.dxf"
bin=$dest/opt/dxfints/bin
"$bin/dxfints" < "$src/examples/shapes.dxf" | cmp - "$src/examples/shapes.expected"
"$bin/dxfsection" < "$src/examples/shapes-whole.dxf" | "$bin/dxfints" | cmp - "$src/examples/shapes.expected"
echo "installed under DESTDIR: bin/dxfints, bin/dxfsection and their man pages; they cut and convert the example"
