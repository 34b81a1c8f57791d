#!/usr/bin/env python3
"""Writes small HyperCard stacks for the importer's tests.

    python3 hcwriter.py FOLDER CASE...

writes FOLDER/CASE.stack for each case (one run: Python starts slowly).

Each case is a stack built from its blocks (STAK, MAST, LIST, PAGE, CARD,
BKGD, BMAP, FTBL, STBL, TAIL) in the newer layout, some of them damaged on
purpose. "macbinary" and "binhex" write the "cards" stack in those
wrappings.
"""
import struct
import sys


def block(kind, ident, body, size=None):
    """A block: length, type, id and 4 filler bytes, then the body (which
    is placed at offset 16; fields are given at block offsets)."""
    data = bytearray(16) + bytearray(body)
    if size is not None and len(data) < size:
        data += bytearray(size - len(data))
    while len(data) % 4:
        data.append(0)
    struct.pack_into(">I4si", data, 0, len(data), kind.encode(), ident)
    return bytes(data)


def poke(buf, offset, fmt, *values):
    need = offset + struct.calcsize(fmt)
    if len(buf) < need:
        buf += bytearray(need - len(buf))
    struct.pack_into(fmt, buf, offset, *values)


def stak(width=512, height=342, script=b""):
    b = bytearray(1536 - 16)
    full = bytearray(16) + b
    poke(full, 16, ">I", 10)
    full[108] = 2
    poke(full, 440, ">HH", height, width)
    full += script + b"\0"
    return block("STAK", -1, full[16:], size=2048)


def part(ident, kind, rect, flags_a=0, flags_b=0, style=0, name=b"",
         script=b"", font=0, size=12, textstyle=0, lineheight=16, align=0,
         titlewidth=0, icon=0):
    body = bytearray(30)
    top, left, bottom, right = rect
    struct.pack_into(">HHBBhhhhBBHhhhHBBH", body, 0, 0, ident, kind, flags_a,
                     top, left, bottom, right, flags_b, style, titlewidth,
                     icon, align, font, size, textstyle, 0, lineheight)
    body += name + b"\0"
    if script:
        body += b"\0" + script + b"\0"
    if len(body) % 2:
        body.append(0)
    struct.pack_into(">H", body, 0, len(body))
    return bytes(body)


def button(ident, rect, name, style=8, **kw):
    return part(ident, 1, rect, name=name, style=style, **kw)


def field(ident, rect, name, style=2, **kw):
    return part(ident, 2, rect, name=name, style=style, **kw)


def contents(partid, text, runs=None, length=None):
    """A contents record; runs are (offset, style number) pairs. length
    forces the stored length (a damaged record)."""
    text = text.replace(b"\n", b"\r")
    if runs:
        area = struct.pack(">H", 0x8000 | (2 + 4 * len(runs)))
        for off, st in runs:
            area += struct.pack(">HH", off, st)
        payload = area + text
    else:
        payload = b"\0" + text
    n = len(payload) if length is None else length
    rec = struct.pack(">hH", partid, n) + payload
    if len(rec) % 2:
        rec += b"\0"
    return rec


def layer(kind, ident, parts=(), conts=(), name=b"", script=b"",
          bitmap=0, flags=0, background=0, partcount=None, contcount=None):
    start = 54 if kind == "CARD" else 50
    full = bytearray(start)
    poke(full, 16, ">i", bitmap)
    full[20] = flags
    if kind == "CARD":
        poke(full, 36, ">i", background)
        poke(full, 40, ">H", len(parts) if partcount is None else partcount)
        poke(full, 48, ">H", len(conts) if contcount is None else contcount)
    else:
        poke(full, 36, ">H", len(parts) if partcount is None else partcount)
        poke(full, 44, ">H", len(conts) if contcount is None else contcount)
    for p in parts:
        full += p
    for c in conts:
        full += c
    full += name + b"\0" + script + b"\0"
    return block(kind, ident, full[16:])


def bmap(ident, picture_rect, data, mask_rect=(0, 0, 0, 0), mask=b""):
    full = bytearray(64)
    poke(full, 32, ">hhhh", *mask_rect)
    poke(full, 40, ">hhhh", *picture_rect)
    poke(full, 56, ">II", len(mask), len(data))
    full += mask + data
    return block("BMAP", ident, full[16:])


def fonts(entries):
    body = bytearray(8)
    struct.pack_into(">I", body, 0, len(entries))
    for ident, fname in entries:
        rec = struct.pack(">H", ident) + fname + b"\0"
        if len(rec) % 2:
            rec += b"\0"
        body += rec
    return block("FTBL", 1, body)


def styles(entries, count=None):
    """Entries: (number, font id or -1, style word or -1, size or -1)."""
    body = bytearray(8)
    struct.pack_into(">I", body, 0, len(entries) if count is None else count)
    for number, font, word, size in entries:
        e = bytearray(24)
        struct.pack_into(">IIHHhhh", e, 0, number, 1, 0, 0, font, word, size)
        body += e
    return block("STBL", 1, body)


def listblock(pages, entrysize=8, count=None):
    body = bytearray(32)
    struct.pack_into(">IIIHH", body, 0, len(pages) if count is None else count,
                     0x800, 0, entrysize, 2)
    for ident, n in pages:
        body += struct.pack(">iH", ident, n)
    return block("LIST", 7, body)


def page(ident, cards, entrysize=8):
    body = bytearray(8)
    for card_id, marked in cards:
        e = bytearray(entrysize)
        struct.pack_into(">i", e, 0, card_id)
        e[4] = 0x10 if marked else 0
        body += e
    return block("PAGE", ident, body)


def stack(blocks, script=b"", width=512, height=342):
    return (stak(width, height, script) + block("MAST", -1, b"")
            + b"".join(blocks) + block("TAIL", -1, b"\x0eNu \x8ar det slut"))


# A picture: rows coded with 0x80 (a row of bytes) over a 64 x 16 rect.
def checker():
    rows = b""
    for y in range(16):
        rows += b"\x80" + (b"\xf0\x0f" if (y // 4) % 2 else b"\x0f\xf0") * 4
    return rows


def cards_stack(pagelist=None, extra=(), script=None):
    """Three cards in one background, the page blocks lying out of the
    list's order: the list names page 301 (cards 103, 101), then page 300
    (card 102), so the cards go 103, 101, 102."""
    fieldstyles = styles([(1, 3, 0x0100, 14), (2, -1, 0x0600, -1),
                          (3, 20, -1, 18)])
    bg = layer("BKGD", 50, name=b"Main", script=b"on openBackground\rend x",
               parts=[field(1, (40, 10, 60, 200), b"Title", style=2),
                      field(2, (70, 10, 90, 200), b"Shared", style=0,
                            flags_a=0x08),
                      button(3, (100, 10, 120, 120), b"Check", style=5,
                             flags_b=0x10)],
               conts=[contents(2, b"same on every card")])
    c101 = layer("CARD", 101, name=b"First", background=50,
                 script=b"on mouseUp\r  if 1 \xb2 2 then beep\rend mouseUp",
                 parts=[button(1, (10, 10, 30, 110), b"Go", style=8,
                               flags_b=0xC0),
                        field(2, (130, 10, 190, 300), b"Notes", style=7,
                              font=3, size=10)],
                 conts=[contents(-2, b"Plain bold\nitalic underline",
                                 runs=[(0, 1), (6, 1), (10, 2), (17, 3)]),
                        contents(1, b"Title one")])
    c102 = layer("CARD", 102, name=b"Second", background=50, flags=0x48,
                 conts=[contents(1, b"Title two"), contents(3, b"1")])
    c103 = layer("CARD", 103, background=50,
                 conts=[contents(1, b"Title three\nsecond line")])
    pages = pagelist if pagelist is not None else [
        listblock([(301, 2), (300, 1)]),
        page(300, [(102, True)]),
        page(301, [(103, False), (101, False)])]
    return stack([fonts([(3, b"Geneva"), (20, b"Courier")]), fieldstyles,
                  bg] + list(pages) + [c101, c102, c103] + list(extra),
                 script=b"on openStack\rend openStack" if script is None
                 else script)


def picture_stack(bmap_block):
    """One card showing a picture, three buttons and a styled field."""
    fieldstyles = styles([(1, 3, 0x0100, 18), (2, 3, 0x0200, 14),
                          (3, 3, 0x0400, 12)])
    bg = layer("BKGD", 60)
    card = layer("CARD", 201, background=60, bitmap=2238,
                 parts=[button(1, (280, 20, 300, 120), b"Standard", style=8, align=1,
                               flags_b=0x80),
                        button(2, (280, 140, 300, 240), b"Round", style=3, align=1,
                               flags_b=0x80),
                        button(3, (280, 260, 300, 360), b"Option", style=5, align=1,
                               flags_b=0x80),
                        field(4, (20, 300, 100, 500), b"Note", style=2,
                              font=3, size=12)],
                 conts=[contents(-4, b"Bold text\nItalic, underline",
                                 runs=[(0, 1), (10, 2), (18, 3)])])
    return stack([fonts([(3, b"Geneva")]), fieldstyles, bg,
                  listblock([(300, 1)]), page(300, [(201, False)]),
                  bmap_block, card])


def many_cards(count, pagelist):
    """count cards (ids 101 on) in one background, with the page blocks
    the function makes of their ids."""
    ids = [101 + i for i in range(count)]
    cards = [layer("CARD", i, background=50, name=b"c%d" % i) for i in ids]
    return stack([layer("BKGD", 50)] + pagelist(ids) + cards)


def values_stack():
    """A card with an outlined field and button, and a popup button whose
    contents are stored on the card."""
    fieldstyles = styles([(1, -1, 0x0800, -1)])
    card = layer("CARD", 101, background=50,
                 parts=[field(1, (10, 10, 29, 109), b"Outlined",
                              textstyle=0x08),
                        button(2, (40, 10, 59, 109), b"Hollow", style=8,
                               textstyle=0x08),
                        button(3, (70, 10, 89, 159), b"Choice", style=11,
                               titlewidth=40, icon=2)],
                 conts=[contents(-3, b"One\nTwo\nThree")])
    return stack([fieldstyles, layer("BKGD", 50), listblock([(300, 1)]),
                  page(300, [(101, False)]), card])


def macbinary(name, data):
    head = bytearray(128)
    head[1] = len(name)
    head[2:2 + len(name)] = name
    head[65:73] = b"STAKWILD"
    struct.pack_into(">II", head, 83, len(data), 0)
    pad = (-len(data)) % 128
    return bytes(head) + data + bytes(pad)


def binhex(name, data):
    header = bytes([len(name)]) + name + b"\0" + b"STAKWILD" + b"\0\0"
    header += struct.pack(">II", len(data), 0) + b"\0\0"
    raw = header + data + b"\0\0" + b"\0\0"
    rle = raw.replace(b"\x90", b"\x90\x00")
    alphabet = (b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefh"
                b"ijklmpqr")
    while len(rle) % 3:
        rle += b"\0"
    out = bytearray()
    for i in range(0, len(rle), 3):
        n = rle[i] << 16 | rle[i + 1] << 8 | rle[i + 2]
        out += bytes(alphabet[(n >> s) & 63] for s in (18, 12, 6, 0))
    lines = [bytes(out[i:i + 64]) for i in range(0, len(out), 64)]
    return (b"(This file must be converted with BinHex 4.0)\n:"
            + b"\n".join(lines) + b":\n")


# ---- The older layout (HyperCard 1) ---------------------------------------
# Block headers are 12 bytes (no filler), so the fields of cards,
# backgrounds and the list lie 4 bytes earlier; contents are plain texts
# ended by a 0 byte; there are no font or style tables.

def block1(kind, ident, full):
    data = bytearray(full)
    while len(data) % 4:
        data.append(0)
    struct.pack_into(">I4si", data, 0, len(data), kind.encode(), ident)
    return bytes(data)


def layer1(kind, ident, parts=(), conts=(), name=b"", script=b"",
           background=0):
    start = 50 if kind == "CARD" else 46
    full = bytearray(start)
    if kind == "CARD":
        poke(full, 32, ">iH", background, len(parts))
        poke(full, 44, ">H", len(conts))
    else:
        poke(full, 32, ">H", len(parts))
        poke(full, 40, ">H", len(conts))
    full = full[:start]
    for p in parts:
        full += p
    for partid, text in conts:
        full += struct.pack(">h", partid) + text.replace(b"\n", b"\r") + b"\0"
    full += name + b"\0" + script + b"\0"
    return block1(kind, ident, full)


def hc1_stack():
    head = bytearray(2048)
    poke(head, 16, ">I", 8)
    head[108] = 1
    head[1536:1536 + 14] = b"on openStack\r\0"
    stak = block1("STAK", -1, head)
    lst = bytearray(48)
    poke(lst, 12, ">I", 2)
    poke(lst, 24, ">H", 8)
    lst += struct.pack(">iHiH", 401, 1, 400, 1)
    pages = [block1("PAGE", 400, bytearray(24) + struct.pack(">iBxxx", 11, 0x10)),
             block1("PAGE", 401, bytearray(24) + struct.pack(">iBxxx", 12, 0))]
    bg = layer1("BKGD", 5, parts=[field(1, (10, 10, 30, 200), b"Name")],
                name=b"Old")
    c11 = layer1("CARD", 11, background=5, name=b"Eleven",
                 parts=[button(1, (50, 10, 70, 100), b"Press", style=3)],
                 conts=[(1, b"first card\nline two")])
    c12 = layer1("CARD", 12, background=5, conts=[(1, b"second card")])
    return (stak + block1("MAST", -1, bytearray(12)) + block1("LIST", 3, lst)
            + b"".join(pages) + bg + c11 + c12
            + block1("TAIL", -1, bytearray(12)))


def resource_fork(resources):
    """A resource fork of (type, id, name, data) in the classic layout."""
    types = []
    for kind, _, _, _ in resources:
        if kind not in types:
            types.append(kind)
    data = b""
    names = b""
    refs = {}
    for kind, ident, name, payload in resources:
        name_off = 0xFFFF
        if name:
            name_off = len(names)
            names += bytes([len(name)]) + name
        refs.setdefault(kind, []).append(
            struct.pack(">hHI", ident, name_off, len(data)) + b"\0" * 4)
        data += struct.pack(">I", len(payload)) + payload
    typelist = struct.pack(">H", len(types) - 1)
    reflists = b""
    offset = 2 + 8 * len(types)
    for kind in types:
        typelist += kind + struct.pack(">HH", len(refs[kind]) - 1,
                                       offset + len(reflists))
        reflists += b"".join(refs[kind])
    map_body = typelist + reflists
    name_list_off = 28 + len(map_body)
    rmap = (bytes(16) + bytes(4) + bytes(2) + bytes(2)
            + struct.pack(">HH", 28, name_list_off) + map_body + names)
    head = struct.pack(">IIII", 256, 256 + len(data), len(data), len(rmap))
    return head + bytes(240) + data + rmap


def sound():
    """A sampled sound of format 1: one buffer command pointing at a header
    of 8-bit samples, rate 22254 Hz at base note 72 (an octave up)."""
    samples = bytes([0x80, 0x90, 0x70, 0xFF, 0x00])
    head = struct.pack(">HHHIHHHI", 1, 1, 5, 0, 1, 0x8051, 0, 20)
    header = struct.pack(">IIIIIBB", 0, len(samples), 22254 << 16, 0, 0, 0,
                         72)
    return head + header + samples


def icons_stack():
    """The cards stack with a card of icon buttons, in MacBinary with a
    resource fork: two icons, a cursor and a sound."""
    smile = bytearray(128)
    for y in range(32):
        smile[y * 4] = 0xFF if y % 2 else 0x81
    cursor = bytes([0x80, 0x00] * 16) + bytes([0xC0, 0x00] * 16) + \
        struct.pack(">hh", 3, 5)
    fork = resource_fork([(b"ICON", 2000, b"Smile", bytes(smile)),
                          (b"ICON", 129, b"", bytes(128)),
                          (b"CURS", 128, b"Hand", cursor),
                          (b"snd ", 1, b"Beep", sound()),
                          (b"PICT", 300, b"Logo", bytes(16))])
    card = layer("CARD", 104, background=50, name=b"Icons",
                 parts=[button(1, (10, 10, 60, 60), b"Own", style=0,
                               icon=2000),
                        button(2, (10, 70, 60, 120), b"Builtin", style=0,
                               icon=1),
                        button(3, (10, 130, 60, 180), b"Unknown", style=0,
                               icon=5555)])
    data = cards_stack([listblock([(300, 1), (301, 3)]),
                        page(300, [(102, False)]),
                        page(301, [(103, False), (101, False),
                                   (104, False)])], extra=[card])
    head = bytearray(128)
    name = b"Icon Cards"
    head[1] = len(name)
    head[2:2 + len(name)] = name
    head[65:73] = b"STAKWILD"
    struct.pack_into(">II", head, 83, len(data), len(fork))
    return (bytes(head) + data + bytes((-len(data)) % 128) + fork
            + bytes((-len(fork)) % 128))


def main():
    for case in sys.argv[2:]:
        with open(sys.argv[1] + "/" + case + ".stack", "wb") as f:
            f.write(write(case))


def write(case):
    here = __file__.rsplit("/", 1)[0]
    data_dir = here + "/../../data/hypercard/"
    if case == "cards":
        data = cards_stack()
    elif case == "startup":
        data = cards_stack(script=b"on startUp\r  put the short name of this "
                           b"stack && the cardIDs of this stack\rend startUp\r"
                           b"on openCard\r  put the short id of this card\r"
                           b"end openCard")
    elif case == "hc1":
        data = hc1_stack()
    elif case == "icons":
        data = icons_stack()
    elif case == "damagedlist":
        # The list names a page that is not in the file: file order.
        data = cards_stack([listblock([(301, 2), (999, 1)]),
                            page(300, [(102, True)]),
                            page(301, [(103, False), (101, False)])])
    elif case == "nolist":
        data = cards_stack([])
    elif case == "picture":
        raw = open(data_dir + "BMAP_2238.raw", "rb").read()
        data = picture_stack(struct.pack(">I4si", len(raw) + 12, b"BMAP",
                                         2238) + raw)
    elif case == "macbinary":
        data = macbinary(b"Wrapped Cards", cards_stack())
    elif case == "binhex":
        data = binhex(b"Hexed Cards", cards_stack())
    # Damaged and hostile stacks.
    elif case == "blocklength":
        data = bytearray(cards_stack())
        at = data.index(b"CARD") - 4
        struct.pack_into(">I", data, at, 0x7FFFFFF0)
    elif case == "pageentry0":
        data = cards_stack([listblock([(300, 1)], entrysize=0),
                            page(300, [(101, False)])])
    elif case == "counts":
        data = stack([styles([], count=65535),
                      fonts([]).replace(b"\0\0\0\0\0\0\0\0", b"\0\0\xff\xff"
                                        b"\0\0\0\0", 1),
                      layer("BKGD", 50, partcount=65535, contcount=65535),
                      listblock([(300, 1)], count=65535),
                      page(300, [(101, False)]),
                      layer("CARD", 101, background=50, contcount=65535)])
    elif case == "bigpicture":
        data = stack([layer("BKGD", 50), listblock([(300, 1)]),
                      page(300, [(101, False)]),
                      bmap(9, (0, 0, 30000, 30000), b"\xa0\x81" * 4),
                      layer("CARD", 101, background=50, bitmap=9)])
    elif case == "runpast":
        data = stack([styles([(1, -1, 0x0100, -1)]), layer("BKGD", 50),
                      listblock([(300, 1)]), page(300, [(101, False)]),
                      layer("CARD", 101, background=50,
                            parts=[field(1, (10, 10, 40, 200), b"F")],
                            conts=[contents(-1, b"short",
                                            runs=[(2, 1), (400, 1)])])])
    elif case == "contentslength":
        data = stack([layer("BKGD", 50), listblock([(300, 1)]),
                      page(300, [(101, False)]),
                      layer("CARD", 101, background=50,
                            parts=[field(1, (10, 10, 40, 200), b"F")],
                            conts=[contents(-1, b"text", length=60000)])])
    elif case == "entrysizeffff":
        # Page entries too large to read: no card is listed.
        data = many_cards(6, lambda ids: [
            listblock([(300, len(ids))], entrysize=0xFFFF),
            page(300, [(i, False) for i in ids])])
    elif case == "samecard":
        # Every entry of the page names the first card.
        data = many_cards(36, lambda ids: [
            listblock([(300, len(ids))]),
            page(300, [(ids[0], i == 1) for i in range(len(ids))])])
    elif case == "someunlisted":
        # The list names cards 103 and 101 only.
        data = many_cards(4, lambda ids: [
            listblock([(300, 2)]), page(300, [(103, False), (101, True)])])
    elif case == "values":
        data = values_stack()
    elif case == "badopcode":
        data = stack([layer("BKGD", 50), listblock([(300, 1)]),
                      page(300, [(101, False)]),
                      bmap(9, (0, 0, 8, 32), b"\x82\x82\x87\x81"),
                      layer("CARD", 101, background=50, bitmap=9)])
    else:
        sys.exit("unknown case " + case)
    return bytes(data)


if __name__ == "__main__":
    main()
