# The conversion as a user would write it in awk: pairs, the three leading
# pairs, the two skipped pairs of each record, the values, the triple count.
{ sub(/\r$/, "") }
NR % 2 == 1 { code = $0; next }
{
    pair++
    if (pair <= 3) next
    if (pair == 4) { if ($0 == "ENDSEC") exit; skip = 2; n = 0; text = ""; next }
    if (skip > 0) { skip--; next }
    if (code ~ /^[ \t]*0[ \t]*$/) {
        printf "%d%s,\r\n", int(n / 3), text
        skip = 2; n = 0; text = ""
        if ($0 == "ENDSEC") exit
        next
    }
    text = text ", " int($0)
    n++
}
END { if (n > 0) printf "%d%s,\r\n", int(n / 3), text }
