"""The conversion as a user would write it in Python: pairs, the three
leading pairs, the two skipped pairs of each record, the values, the triple
count."""
import sys


def value(text):
    try:
        return int(float(text))
    except ValueError:
        return 0


def main():
    lines = iter(sys.stdin.buffer)
    write = sys.stdout.buffer.write
    try:
        for _ in range(3):
            next(lines), next(lines)
        next(lines)
        v = next(lines).rstrip(b"\r\n")
        while v != b"ENDSEC":
            for _ in range(2):
                next(lines), next(lines)
            values = []
            try:
                code, v = next(lines), next(lines)
                while code.strip() != b"0":
                    values.append(value(v))
                    code, v = next(lines), next(lines)
            finally:
                if values:
                    write(b"%d%s,\r\n" % (len(values) // 3, b"".join(b", %d" % x for x in values)))
            v = v.rstrip(b"\r\n")
    except StopIteration:
        pass


main()
