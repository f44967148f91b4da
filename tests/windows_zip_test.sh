#!/usr/bin/env bash
# cpack -G ZIP in a build for Windows makes dxfints-VERSION-win64.zip,
# whose members are, in this order and nothing else, the licence, the
# README, the changelog, each of the three programs and its manual page as
# text, in one
# folder of the ZIP's name. The texts are the tree's with CR LF line ends;
# the pages are plain ASCII, each line ending in CR LF, with their own
# header and date and no path of the build. Every member has the time of
# the tree's last commit (or, without the history, the changelog's latest
# date), as have the programs' PE headers, owner and group 0, and mode
# 0644 or, the programs, 0755. The programs import DLLs of Windows' own
# alone, and under Wine (DXFINTS_EMULATOR, or wine from PATH) convert and
# cut the example, alone and as the README's folder recipes for cmd.exe
# run them: dxf2ints *.dxf, which dxf2ints expands itself, and the loop of
# the two others, on names with a blank and beyond the ANSI code page. The same tree built and packed again in a fresh folder, under
# umask 077 and in another time zone, packs to the same bytes.
#
# A check whose tool is missing (unzip, which has zipinfo; the build's
# objdump; wine) is skipped, and the run then exits 77, except with
# CI=true, where it fails.
#   windows_zip_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
src=$1 build=$2 version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$(dirname "$0")/lib.sh"
export WINEDEBUG=${WINEDEBUG:--all}
if [ ${#emulator[@]} = 0 ] && command -v wine > /dev/null; then emulator=(wine); fi
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; } # VARIABLE: as BUILD_DIR has it
top=dxfints-$version-win64
zip=$top.zip

pack() { # BUILD_DIR OUT_DIR: cpack's ZIP from BUILD_DIR, in OUT_DIR
  env -u SOURCE_DATE_EPOCH cpack -G ZIP --config "$1/CPackConfig.cmake" -B "$2" > "$2.log" 2>&1 ||
    { cat "$2.log"; bad "cpack failed in $1"; return 1; }
  [ -f "$2/$zip" ] || { bad "no $zip:"; ls "$2"; return 1; }
}
(umask 022 && pack "$build" "$out/one") || exit 1
one=$out/one/$zip

# The time every member and program is given: as the package's
# configuration finds it when the builder gives none.
epoch=$(git -C "$src" log -1 --format=%ct 2> /dev/null)
[[ $epoch =~ ^[0-9]+$ ]] || epoch=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Timestamp 2> /dev/null)
[[ $epoch =~ ^[0-9]+$ ]] || epoch=

if command -v unzip > /dev/null; then
  listing=$(TZ=UTC0 zipinfo -T "$one" | sed '1,2d;$d')
  echo "$listing"
  want="-rw-r--r-- $top/LICENSE.txt
-rw-r--r-- $top/README.txt
-rw-r--r-- $top/changelog.txt
-rwxr-xr-x $top/dxf2ints.exe
-rw-r--r-- $top/dxf2ints.txt
-rwxr-xr-x $top/dxfints.exe
-rw-r--r-- $top/dxfints.txt
-rwxr-xr-x $top/dxfsection.exe
-rw-r--r-- $top/dxfsection.txt"
  [ "$(awk '{ print $1, $NF }' <<< "$listing")" = "$want" ] ||
    bad "the members, their order or their modes are not:"$'\n'"$want"
  if [ -n "$epoch" ]; then
    odd=$(awk -v t="$(TZ=UTC0 date -d "@$epoch" +%Y%m%d.%H%M%S)" '$(NF - 1) != t' <<< "$listing")
    [ -z "$odd" ] || bad "members not dated $(date -u -d "@$epoch"):"$'\n'"$odd"
  else
    left_out "the members' time" "as neither git nor dpkg-parsechangelog gives the tree's"
  fi
  owners=$(zipinfo -v "$one" | grep -A 1 'ID 0x7875' | grep -c '^ *01 04 00 00 00 00 04 00 00 00 00\.$')
  [ "$owners" = 9 ] || bad "$((9 - owners)) members are not owned by 0:0"
  unzip -q "$one" -d "$out/unzipped" || bad "unzip failed"
  dir=$out/unzipped/$top

  for text in README.md:README.txt LICENSE:LICENSE.txt packaging/changelog:changelog.txt; do
    sed 's/$/\r/' "$src/${text%%:*}" | cmp -s - "$dir/${text#*:}" || bad "${text#*:} is not ${text%%:*} with CR LF line ends"
  done
  for program in dxfints dxfsection dxf2ints; do
    page=$dir/$program.txt
    [ -s "$page" ] || { bad "$program.txt is empty"; continue; }
    odd=$(LC_ALL=C grep -c -v $'\r$' "$page")
    [ "$odd" = 0 ] || bad "$program.txt: $odd lines do not end in CR LF"
    odd=$(LC_ALL=C grep -n $'[^\r -~]' "$page" | cat -v | head -n 3)
    [ -z "$odd" ] || bad "$program.txt has more than printable ASCII (overstriking, escapes):"$'\n'"$odd"
    head -n 1 "$page" | grep -q "^${program^^}(1) .* ${program^^}(1)"$'\r$' || bad "$program.txt does not begin with the page's header"
    # The page's own date and version, from its .TH line, end it.
    dated=$(sed -n '1s/^\.TH [^"]*"\([^"]*\)".*/\1/p' "$src/man/$program.1")
    tail -n 1 "$page" | grep -qF "$program $version" || bad "$program.txt does not end with the page's version"
    tail -n 1 "$page" | grep -qF "$dated" || bad "$program.txt does not end with the page's date, $dated"
    named=$(sed -n '/^\.SH NAME/{n;s/\\-/-/g;p;q}' "$src/man/$program.1")
    grep -qF "$named" "$page" || bad "$program.txt does not name it as its page does: $named"
    ! grep -qF -e "$src" -e "$build" -e "$out" "$page" || bad "$program.txt names a path of the build"
  done

  objdump=$(cached CMAKE_OBJDUMP)
  if [ -n "$objdump" ] && command -v "$objdump" > /dev/null; then
    for program in dxfints dxfsection dxf2ints; do
      dlls=$("$objdump" -p "$dir/$program.exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
      echo "$program.exe imports: $(tr '\n' ' ' <<< "$dlls")"
      grep -qix kernel32.dll <<< "$dlls" || bad "$program.exe: no KERNEL32.dll among its imports (objdump -p): $dlls"
      odd=$(grep -viEx 'kernel32|msvcrt|advapi32|user32|ws2_32|shell32|ole32|oleaut32|ntdll|bcrypt|ucrtbase|api-ms-win-[a-z0-9-]+' \
        <<< "$(sed 's/\.dll$//I' <<< "$dlls")")
      [ -z "$odd" ] || bad "$program.exe needs DLLs that are not Windows' own: $odd"
      if [ -n "$epoch" ]; then
        stamp=$("$objdump" -p "$dir/$program.exe" | sed -n 's/^Time\/Date[[:space:]]*//p' | tr -s ' ')
        made=$(TZ=UTC0 date -d "@$epoch" '+%a %b %e %H:%M:%S %Y' | tr -s ' ')
        [ "$stamp" = "$made" ] || bad "$program.exe is dated $stamp in its PE header, not $made"
      fi
    done
  else
    without "the build's objdump (${objdump:-CMAKE_OBJDUMP})" "the programs' imports"
  fi

  if [ ${#emulator[@]} -gt 0 ]; then
    dxfints=$(runnable "$dir/dxfints.exe" "$out/emulated") dxfsection=$(runnable "$dir/dxfsection.exe" "$out/emulated")
    dxf2ints=$(runnable "$dir/dxf2ints.exe" "$out/emulated")
    "$dxfints" < "$src/examples/shapes.dxf" 2> "$out/wine.log" | cmp -s - "$src/examples/shapes.expected" ||
      { bad "the ZIP's dxfints.exe on examples/shapes.dxf"; cat "$out/wine.log"; }
    "$dxfsection" < "$src/examples/shapes-whole.dxf" 2> "$out/wine.log" | "$dxfints" 2>> "$out/wine.log" |
      cmp -s - "$src/examples/shapes.expected" || { bad "the ZIP's dxfsection.exe | dxfints.exe"; cat "$out/wine.log"; }
    "$dxf2ints" < "$src/examples/shapes-whole.dxf" 2> "$out/wine.log" | cmp -s - "$src/examples/shapes.expected" ||
      { bad "the ZIP's dxf2ints.exe on examples/shapes-whole.dxf"; cat "$out/wine.log"; }
    # The README's folder of drawings in cmd.exe, as a .bat file has it,
    # with the programs found on the path; a name with a blank too, and
    # for dxf2ints, which expands the wildcard itself, a name in scripts
    # that no ANSI code page has all of, and a .DXF in capitals.
    if [[ ${emulator[0]##*/} == wine* ]]; then
      winepath=$("${emulator[@]}" winepath -w "$dir" 2> /dev/null)
      mkdir "$out/drawings"
      cp "$src/examples/shapes-whole.dxf" "$out/drawings/one.dxf"
      cp "$src/examples/shapes-whole.dxf" "$out/drawings/two words.dxf"
      printf '%s\r\n' '@for %%f in (*.dxf) do (dxfsection < "%%f" | dxfints > "%%~nf.txt")' > "$out/drawings/convert.bat"
      (cd "$out/drawings" && WINEPATH=$winepath "${emulator[@]}" cmd /c convert.bat) \
        > "$out/cmd.log" 2>&1 || bad "cmd /c convert.bat failed"
      for name in one "two words"; do
        cmp -s "$out/drawings/$name.txt" "$src/examples/shapes.expected" ||
          { bad "the folder recipe in cmd.exe, for $name.dxf"; cat "$out/cmd.log"; }
      done
      mkdir "$out/whole"
      names=(one "two words" "план-図面-σχέδιο" CAPITALS)
      for name in "${names[@]}"; do cp "$src/examples/shapes-whole.dxf" "$out/whole/$name.dxf"; done
      mv "$out/whole/CAPITALS.dxf" "$out/whole/CAPITALS.DXF"
      printf '%s\r\n' '@dxf2ints *.dxf' > "$out/whole/convert.bat"
      (cd "$out/whole" && WINEPATH=$winepath "${emulator[@]}" cmd /c convert.bat) > "$out/cmd.log" 2>&1 ||
        { bad "cmd /c with dxf2ints *.dxf failed"; cat "$out/cmd.log"; }
      for name in "${names[@]}"; do
        cmp -s "$out/whole/$name.txt" "$src/examples/shapes.expected" ||
          { bad "dxf2ints *.dxf in cmd.exe, for $name"; cat "$out/cmd.log"; }
      done
      left=$(cd "$out/whole" && ls -A | grep -v '\.dxf$\|\.DXF$\|\.txt$\|^convert\.bat$')
      [ -z "$left" ] || bad "dxf2ints *.dxf in cmd.exe left: $left"
    else
      left_out "the folder recipe in cmd.exe" "as the emulator is not Wine"
    fi
  else
    without wine "the ZIP's programs"
  fi
else
  without unzip "the ZIP's members"
fi

# The same tree, configured as BUILD_DIR was, built and packed in a fresh
# folder with umask 077, in a time zone five hours east of UTC.
(
  umask 077
  export TZ=XYZ-5
  env -u SOURCE_DATE_EPOCH -u CXXFLAGS -u LDFLAGS cmake -S "$src" -B "$out/two-build" -G "$(cached CMAKE_GENERATOR)" \
    -DCMAKE_TOOLCHAIN_FILE="$(cached CMAKE_TOOLCHAIN_FILE)" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" -DDXFINTS_WERROR="$(cached DXFINTS_WERROR)" \
    > "$out/two-build.log" 2>&1 &&
    cmake --build "$out/two-build" --parallel 4 >> "$out/two-build.log" 2>&1 ||
    { cat "$out/two-build.log"; exit 1; }
  pack "$out/two-build" "$out/two"
) || bad "the second build failed"
two=$out/two/$zip
if [ -f "$two" ]; then
  if cmp -s "$one" "$two"; then
    echo "built twice, umask 022 and 077, in two time zones: sha256 $(sha256sum < "$one" | cut -d ' ' -f 1)"
  else
    bad "two builds of one tree differ"
    if command -v unzip > /dev/null; then diff <(zipinfo -v "$one") <(zipinfo -v "$two") | head -n 20; fi
    cmp -l "$one" "$two" | head -n 5
  fi
fi
finish
