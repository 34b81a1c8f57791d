# Resource forks in "._" sidecars: the engine writes a fork, lists, reads,
# copies and deletes its resources; a truncated or corrupted sidecar is
# refused with the fork's error and left exactly as it was; other entries
# of a sidecar (Finder info) survive a write.
cd "$DZ_TEST_WORK" || exit 2
printf 'data' > f.txt
cat > s.dz <<'DZ'
on startUp
  put getResources("f.txt") & "|" & the result
  get setResource("f.txt", "TEXT", 128, "greeting", "U", "hello" & numToChar(0) & "x")
  get setResource("f.txt", "TEXT", "", "other", "", "second")
  get setResource("f.txt", "snd ", "5", "", "lp", "abc")
  put getResources("f.txt")
  put "-- one type:" && getResources("f.txt", "snd ")
  put length(getResource("f.txt", "TEXT", "GREETING")) & "|" & the result
  put getResource("f.txt", "TEXT", "129xyz") & "|" & the result
  put getResource("f.txt", "TEXT", "nope") & "|" & the result
  -- an empty name keeps the replaced one's, no letters keep its attributes
  get setResource("f.txt", "TEXT", 128, "", "", "new")
  put getResources("f.txt", "TEXT")
  put deleteResource("f.txt", "TEXT", "greeting") & "|" & the result
  put deleteResource("f.txt", "TEXT", 128) & "|" & the result
  put copyResource("f.txt", "g.txt", "snd ", 5, 300) & "|" & the result
  get copyResource("f.txt", "g.txt", "", "")
  put getResources("g.txt")
  put getResources("missing.txt") & "|" & the result
  put length(url "resfile:f.txt") > 256
end startUp
DZ
dz s.dz
cp ._f.txt whole
head -c 300 whole > ._f.txt
printf 'not a sidecar at all' > ._g.txt
cat > bad.dz <<'DZ'
on startUp
  put getResources("f.txt") & "|" & the result
  get setResource("f.txt", "TEXT", 1, "", "", "x")
  put "set|" & the result
  get deleteResource("f.txt", "TEXT", 129)
  put "delete|" & the result
  put url "resfile:f.txt" & "|" & the result
  put getResources("g.txt") & "|" & the result
  put "fork" into url "resfile:g.txt"
  put "put url|" & the result
end startUp
DZ
dz bad.dz
head -c 300 whole | cmp - ._f.txt && echo "truncated sidecar kept"
[ "$(cat ._g.txt)" = 'not a sidecar at all' ] && echo "corrupted sidecar kept"
# a sidecar with Finder info (entry 9) and an empty fork
printf 'x' > h.txt
python3 - <<'PY'
import struct
finder = b'F' * 32
ents = [(9, finder), (2, b'')]
off = 26 + 12 * len(ents)
out = struct.pack('>II16sH', 0x51607, 0x20000, b'Mac OS X        ', len(ents))
for i, d in ents:
    out += struct.pack('>III', i, off, len(d)); off += len(d)
open('._h.txt', 'wb').write(out + b''.join(d for _, d in ents))
PY
printf 'on startUp\n  get setResource("h.txt", "STR ", 1, "s", "", "str")\n  put getResources("h.txt")\nend startUp\n' > h.dz
dz h.dz
python3 - <<'PY'
import struct
b = open('._h.txt', 'rb').read()
n = struct.unpack('>H', b[24:26])[0]
for k in range(n):
    i, o, l = struct.unpack('>III', b[26 + 12 * k:38 + 12 * k])
    print('entry', i, b[o:o + l] if i == 9 else l)
print(b[8:24])
PY
# a stack saved under a new name takes the resources of its old file along;
# saved under its own name it keeps them
cat > save.dz <<'DZ'
on startUp
  create stack "res"
  save stack "res" as "one.stk"
  get setResource("one.stk", "ICON", 128, "icon", "", "pixels")
  save stack "res" as "two.stk"
  put "save as:" && getResources("two.stk") & "|" & the result
  save stack "res"
  put "save:" && getResources("two.stk") & "|" & the result
  put "old file:" && getResources("one.stk")
end startUp
DZ
dz save.dz
