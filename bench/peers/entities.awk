# Cuts a whole DXF drawing down to its entity section behind one comment
# pair: "999 entities", "0 SECTION", "2 ENTITIES", the entities, "0 ENDSEC",
# "0 EOF".
#   awk -f bench/peers/entities.awk drawing.dxf | dxfints
BEGIN { print "999"; print "entities" }
NR % 2 { code = $0; next }
{ value = $0; sub(/\r$/, "", value); c = code; gsub(/[ \t\r]/, "", c) }
c == "2" && value == "ENTITIES" { on = 1; print "0"; print "SECTION" }
on { print code; print $0 }
on && c == "0" && value == "ENDSEC" { print "0"; print "EOF"; exit }
