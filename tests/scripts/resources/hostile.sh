# Sidecars whose maps share their parts are refused with the fork's error
# at once instead of multiplying what they hold: types that share one
# reference list, references that all take the same big data block, and
# AppleDouble entries that all point at one block. A fork of the same
# shape without sharing reads as usual.
cd "$DZ_TEST_WORK" || exit 2
for f in shared lists data entries good; do printf 'x' > "$f.txt"; done
python3 - <<'PY'
import struct

def fork(types, data):
    # types: [(type, [(id, dataoffset)], list offset or None)]
    head = 256
    datasec = data
    typelist = struct.pack('>H', len(types) - 1)
    refs = b''
    listat = 2 + 8 * len(types)
    entries = []
    for t, rs, at in types:
        off = listat + len(refs) if at is None else at
        typelist += t + struct.pack('>HH', len(rs) - 1, off)
        if at is None:
            for i, d in rs:
                refs += struct.pack('>hHB', i, 0xFFFF, 0) + d.to_bytes(3, 'big') + b'\0' * 4
    mapbody = typelist + refs
    mp = b'\0' * 24 + struct.pack('>HH', 28, 28 + len(mapbody)) + mapbody
    mapoff = head + len(datasec)
    hdr = struct.pack('>IIII', head, mapoff, len(datasec), len(mp))
    mp = hdr + mp[16:]
    return hdr + b'\0' * (head - 16) + datasec + mp

def sidecar(name, entries):
    off = 26 + 12 * len(entries)
    out = struct.pack('>II16sH', 0x51607, 0x20000, b'Mac OS X        ', len(entries))
    body = b''
    for i, d, at in entries:
        o = off + len(body) if at is None else at
        out += struct.pack('>III', i, o, len(d))
        if at is None:
            body += d
    open('._' + name, 'wb').write(out + body)

one = struct.pack('>I', 4) + b'abcd'
# 1,000 types sharing one list of 1,000 references
refs = [(i, 0) for i in range(1000)]
types = [(b'T%03d' % t, refs, None if t == 0 else 2 + 8 * 1000) for t in range(1000)]
sidecar('shared.txt', [(2, fork(types, one), None)])
# two types whose lists overlap by one reference
sidecar('lists.txt', [(2, fork([(b'AAAA', [(1, 0), (2, 0)], None),
                                 (b'BBBB', [(3, 0)], 2 + 8 * 2 + 12)], one), None)])
# 2,000 references to one block of 64 KB
big = struct.pack('>I', 65536) + b'z' * 65536
sidecar('data.txt', [(2, fork([(b'DATA', [(i, 0) for i in range(2000)], None)], big), None)])
# 1,000 entries over one block of 64 KB
block = fork([(b'TEXT', [(1, 0)], None)], one) + b'\0' * 65536
sidecar('entries.txt', [(2, block, None)] + [(9, block, 26 + 12 * 1000)] * 999)
# the same shape without sharing
sidecar('good.txt', [(2, fork([(b'AAAA', [(1, 0)], None), (b'BBBB', [(2, 8)], None)],
                              one + struct.pack('>I', 3) + b'xyz'), None)])
PY
cat > s.dz <<'DZ'
on startUp
  repeat for each item f in "shared,lists,data,entries,good"
    put f & ":" && replaceText(getResources(f & ".txt"), return, ";") & "|" & the result
  end repeat
end startUp
DZ
timeout 60 dz s.dz
