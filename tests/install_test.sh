#!/usr/bin/env bash
# cmake --install with a prefix and DESTDIR puts the program and its man
# page in place, and the installed program converts the example.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1 build=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /opt/dxfints > /dev/null
test -x "$dest/opt/dxfints/bin/dxfints"
test -f "$dest/opt/dxfints/share/man/man1/dxfints.1"
test -f "$dest/opt/dxfints/share/doc/dxfints/copyright"
test -f "$dest/opt/dxfints/share/doc/dxfints/examples/entities.awk"
"$dest/opt/dxfints/bin/dxfints" < "$src/examples/shapes.dxf" | cmp - "$src/examples/shapes.expected"
echo "installed under DESTDIR: bin/dxfints, share/man/man1/dxfints.1; it converts the example"
