"""Binary DXF drawings for binary_drawings_test.sh, made with ezdxf, and
the pair-by-pair comparison of two ASCII DXF texts.

  binary_saves.py save DRAWING FOLDER
      Loads DRAWING and saves it twice, as FOLDER/asc.dxf (ASCII) and
      FOLDER/bin.dxf (binary), in the DXF version it was loaded as. A
      drawing ezdxf loads as a document (readfile, else recover.readfile) is
      saved by the document; one it cannot load is saved pair by pair by
      ezdxf's tag writers, its comments left out, as a binary drawing holds
      none. Writes one line: the DXF version, the form of the binary group
      codes ("1-byte" or "2-byte"), and how it was saved ("document",
      "recovered" or "tags"). Exits 3, with the reason on that line, when
      the drawing cannot be saved either way.

  binary_saves.py types FOLDER
      Writes FOLDER/types-r12.dxf and FOLDER/types-r2010.dxf, ASCII
      drawings whose extended data (and, in R2010, an XRECORD) hold a value
      of each binary type: strings, doubles, 16-, 32- and 64-bit integers,
      booleans and binary chunks, at the ends of their ranges. Each binary
      value is kept to 127 bytes, as ezdxf writes a longer one as one pair
      in ASCII but as chunks of 127 bytes in a binary drawing.

  binary_saves.py shapes FOLDER
      Writes the small drawings of tests/data: the shapes of
      examples/shapes-whole.dxf as a new R12 drawing (a closed POLYLINE for
      the LWPOLYLINE) and as a new R2010 one, each saved as
      shapes-VERSION.bin.dxf and its ASCII twin shapes-VERSION.asc.dxf.

  binary_saves.py codes HEADER
      Reads the table of group-code ranges and their value types from
      HEADER (dxfsection/value_types.h, its rows "{FROM, TO,
      ValueType::TYPE},") and holds every code that has a type there to
      the type ezdxf's binary reader gives it. Writes each code that
      differs and exits 1; or writes the number of codes and exits 0.

  binary_saves.py compare A B
      Reads two ASCII DXF texts as pairs of lines and holds them to each
      other: the group codes as integers, the values as text, or as numbers
      when both read as numbers. Writes the first pair that differs, with
      its index counted from 0, and exits 1; or writes the number of pairs
      and exits 0.

Every save is made with ezdxf's fixed metadata, so that two saves of a
drawing hold the same values where ezdxf would write the time and a fresh
GUID.
"""
import os
import sys

# The title of a binary drawing: 18 characters of which the last 11 are
# " Binary DXF", then CR, LF, byte 26 and NUL. Its first seven bytes are
# the writer's to choose; the drawings checked in have "Drawing" there.
TITLE_TAIL = b" Binary DXF\r\n\x1a\x00"
TITLE_SIZE = 22


def retitle(path):
    """Puts "Drawing" in the free part of a binary drawing's title."""
    with open(path, "r+b") as f:
        f.write(b"Drawing")


def code_form(path):
    """The form of a binary drawing's group codes, read from its first
    pair, 0 SECTION: one byte 00 then the S, or two bytes 00 00."""
    with open(path, "rb") as f:
        head = f.read(TITLE_SIZE + 2)
    if head[7:TITLE_SIZE] != TITLE_TAIL:
        return "not-binary"
    return "2-byte" if head[TITLE_SIZE + 1] == 0 else "1-byte"


def ascii_pairs(data):
    """The pairs of an ASCII DXF text as (code text, value) byte strings,
    each line without its line end, up to and with 0 EOF."""
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    lines = [line[:-1] if line.endswith(b"\r") else line for line in lines]
    pairs = []
    for i in range(0, len(lines) - 1, 2):
        pairs.append((lines[i], lines[i + 1]))
        if lines[i].strip() == b"0" and lines[i + 1] == b"EOF":
            break
    return pairs


def fixed_metadata():
    import ezdxf

    ezdxf.options.write_fixed_meta_data_for_testing = True


def save_document(doc, folder):
    doc.saveas(os.path.join(folder, "asc.dxf"))
    doc.saveas(os.path.join(folder, "bin.dxf"), fmt="bin")


def save_tags(drawing, folder):
    """Saves the pairs of DRAWING as they stand, comments left out: the
    ASCII save with each value as its text, the binary one with each value
    in the type ezdxf's binary writer gives its group code. Strings are
    taken as Latin-1, which maps every byte to itself both ways."""
    from ezdxf.lldxf.tagwriter import BinaryTagWriter, TagWriter
    from ezdxf.lldxf.types import BINARY_DATA, cast_tag_value

    with open(drawing, "rb") as f:
        pairs = ascii_pairs(f.read())
    tags = []
    for code_text, value in pairs:
        code = int(code_text)
        if code != 999:
            tags.append((code, value.decode("latin-1")))
    version = "AC1009"
    for (code, value), following in zip(tags, tags[1:]):
        if code == 9 and value == "$ACADVER":
            version = following[1].strip()
            break
    typed = []
    for code, value in tags:
        if code in BINARY_DATA:
            typed.append((code, bytes.fromhex(value)))
        else:
            typed.append((code, cast_tag_value(code, value)))
    with open(os.path.join(folder, "asc.dxf"), "w", encoding="latin-1", newline="") as f:
        writer = TagWriter(f, dxfversion=version)
        for code, value in tags:
            writer.write_tag2(code, value)
    with open(os.path.join(folder, "bin.dxf"), "wb") as f:
        writer = BinaryTagWriter(f, dxfversion=version, encoding="latin-1")
        writer.write_signature()
        for code, value in typed:
            writer.write_tag2(code, value)
    return version


def save(drawing, folder):
    import ezdxf
    from ezdxf import recover

    fixed_metadata()
    os.makedirs(folder, exist_ok=True)
    how = "document"
    why = ""
    try:
        try:
            doc = ezdxf.readfile(drawing)
        except Exception:
            doc, _ = recover.readfile(drawing)
            how = "recovered"
        save_document(doc, folder)
        version = doc.dxfversion
    except Exception as e:
        why = f"{type(e).__name__}: {e}".replace("\n", " ")
        how = "tags"
        try:
            version = save_tags(drawing, folder)
        except Exception as e2:
            print(f"left out: not as a document ({why}), nor pair by pair ({type(e2).__name__}: {e2})".replace("\n", " "))
            return 3
    print(f"{version} {code_form(os.path.join(folder, 'bin.dxf'))} {how}{' (' + why + ')' if why else ''}")
    return 0


def types(folder):
    import ezdxf

    fixed_metadata()
    os.makedirs(folder, exist_ok=True)
    for version in ("R12", "R2010"):
        doc = ezdxf.new(version)
        doc.appids.new("DXFINTS_TYPES")
        line = doc.modelspace().add_line((0, 0, 0), (1e-300, -2.5e300, 0.1))
        line.set_xdata(
            "DXFINTS_TYPES",
            [
                (1000, "text"),
                (1000, " leading and trailing spaces "),
                (1000, ""),
                (1002, "{"),
                (1003, "0"),
                (1004, bytes(range(127))),
                (1004, b"\xff\x00"),
                (1005, "FF"),
                (1010, (1.5, -0.0, 5e-324)),
                (1040, 0.1),
                (1041, 1e-20),
                (1042, -1.7976931348623157e308),
                (1070, -32768),
                (1070, 32767),
                (1071, -2147483648),
                (1071, 2147483647),
                (1002, "}"),
            ],
        )
        if version != "R12":
            record = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
            record.reset(
                [
                    (1, "string"),
                    (10, (1.0, 2.0, 3.0)),
                    (40, 2.2250738585072014e-308),
                    (60, -1),
                    (70, 32767),
                    (90, -2147483648),
                    (160, -(2**63)),
                    (160, 2**63 - 1),
                    (290, 1),
                    (291, 0),
                    (292, 2),
                    (299, 255),
                    (310, bytes(range(127, 254))),
                    (311, b"\x00"),
                    (420, 0x123456),
                    (440, -7),
                    (450, 2147483647),
                    (460, 1.25),
                    (1071, 7),
                ]
            )
            doc.rootdict["DXFINTS_TYPES"] = record
        doc.saveas(os.path.join(folder, f"types-{version.lower()}.dxf"))
    return 0


def shapes(folder):
    import ezdxf

    fixed_metadata()
    os.makedirs(folder, exist_ok=True)
    corners = [(-150, -100), (150, -100), (150, 100), (-150, 100)]
    for version in ("R12", "R2010"):
        doc = ezdxf.new(version)
        doc.layers.new("Walls", dxfattribs={"color": 1})
        doc.layers.new("Doors")
        doc.layers.new("Outline")
        msp = doc.modelspace()
        msp.add_line((0, 0, 0), (120.5, 80.25, 0), dxfattribs={"layer": "Walls", "color": 1})
        msp.add_circle((60, 40), 25.75, dxfattribs={"layer": "Walls", "color": 3})
        msp.add_arc((10, -5.5), 12, 0, 90, dxfattribs={"layer": "Doors", "color": 5})
        attribs = {"layer": "Outline", "color": 7}
        if version == "R12":
            msp.add_polyline2d(corners, close=True, dxfattribs=attribs)
        else:
            msp.add_lwpolyline(corners, close=True, dxfattribs=attribs)
        name = os.path.join(folder, f"shapes-{version.lower()}")
        doc.saveas(name + ".asc.dxf")
        doc.saveas(name + ".bin.dxf", fmt="bin")
        retitle(name + ".bin.dxf")
        print(f"{name}.bin.dxf: {doc.dxfversion}, {code_form(name + '.bin.dxf')} group codes")
    return 0


def number(value):
    try:
        return float(value)
    except ValueError:
        return None


def compare(a, b):
    with open(a, "rb") as f:
        pairs_a = ascii_pairs(f.read())
    with open(b, "rb") as f:
        pairs_b = ascii_pairs(f.read())
    for index, (pa, pb) in enumerate(zip(pairs_a, pairs_b)):
        try:
            same_code = int(pa[0]) == int(pb[0])
        except ValueError:
            same_code = False
        if same_code and pa[1] == pb[1]:
            continue
        if same_code:
            x, y = number(pa[1]), number(pb[1])
            if x is not None and y is not None and x == y:
                continue
        show = lambda p: f"[{p[0].decode('latin-1').strip()}] [{p[1].decode('latin-1')[:80]}]"
        print(f"pair {index}: {show(pa)}, not {show(pb)}")
        return 1
    if len(pairs_a) != len(pairs_b):
        print(f"{len(pairs_a)} pairs, not {len(pairs_b)}")
        return 1
    print(f"{len(pairs_a)} pairs")
    return 0


def ezdxf_type(code):
    """The value type that ezdxf's binary reader gives a group code,
    by the names of value_types.h: its sets of number codes and of binary
    chunks, and a string for every other code."""
    from ezdxf.lldxf import types as t

    for name, codes in (
        ("real", t.DOUBLE),
        ("int16", t.INT16),
        ("int32", t.INT32),
        ("int64", t.INT64),
        ("boolean", t.BYTES),
        ("chunk", t.BINARY_DATA),
    ):
        if code in codes:
            return name
    return "text"


def codes(header):
    """Holds the ranges of value_types.h to ezdxf's value types."""
    import re

    with open(header, encoding="utf-8") as f:
        rows = re.findall(r"\{(\d+), (\d+), ValueType::(\w+)\}", f.read())
    if not rows:
        print(f"no ranges in {header}")
        return 1
    checked = differ = 0
    for first, last, name in rows:
        for code in range(int(first), int(last) + 1):
            checked += 1
            if ezdxf_type(code) != name:
                differ += 1
                print(f"group code {code}: {name} in {header}, {ezdxf_type(code)} to ezdxf")
    if differ:
        return 1
    print(f"{checked} group codes of {len(rows)} ranges typed as ezdxf types them")
    return 0


def main(argv):
    commands = {
        "save": (save, 2),
        "types": (types, 1),
        "shapes": (shapes, 1),
        "codes": (codes, 1),
        "compare": (compare, 2),
    }
    if len(argv) < 2 or argv[1] not in commands or len(argv) != 2 + commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    return commands[argv[1]][0](*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
