#!/usr/bin/python3
"""A small client of the XDND protocol (version 5) for the window tests.

  xdndpeer.py drop [--in WINDOW] X,Y [X,Y ...] [--text TEXT] [--files PATH ...]
              [--png FILE] [--types N] [--silent] [--trickle] [--leave]
      drags from a window of its own over the points of the screen (the
      last is where it drops), to the window under them that takes drops:
      prints the target's status for each point, the types it was asked
      for, and the end of the drop. --types adds N made-up types (the list
      then goes in XdndTypeList); --silent never answers a request for the
      data; --trickle sends it in pieces (INCR) of one byte a second without
      end; --leave leaves at the last point instead of dropping.
  xdndpeer.py junk [--in WINDOW] X,Y
      sends the window under the point messages of the protocol out of
      order or malformed, then leaves.
  xdndpeer.py accept X Y WIDTH HEIGHT [--mute]
      shows a window that takes drops there, prints "ready", then the
      types a drag brings and what it drops (text/uri-list or UTF-8
      text), and ends; with --mute it never answers the drag's positions.
  The points are the screen's, or the window's with --in.
"""
import select
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

d = display.Display()
root = d.screen().root


def atom(name):
    return d.intern_atom(name)


def name(a):
    return d.get_atom_name(a) if a else "None"


def say(*words):
    print(*words, flush=True)


def nextevent(until):
    """The next event, or None once the time is past."""
    while True:
        if d.pending_events():
            return d.next_event()
        left = until - time.time()
        if left <= 0:
            return None
        select.select([d], [], [], min(left, 0.1))


def message(to, kind, values, about=None, fmt=32):
    values = (list(values) + [0] * 5)[:5]
    e = event.ClientMessage(window=about or to, client_type=atom(kind),
                            data=(fmt, values if fmt == 32 else
                                  bytes(20)))
    d.send_event(to, e, event_mask=0)
    d.flush()


def aware(w):
    try:
        p = w.get_full_property(atom("XdndAware"), X.AnyPropertyType)
    except Exception:
        return None
    return p.value[0] if p and len(p.value) else None


def target_at(x, y):
    """The window under the point that takes drops, as a real source finds it."""
    parent = root
    for _ in range(16):
        r = parent.translate_coords(root, x, y)
        child = r.child
        if not child:
            return None
        child = d.create_resource_object("window", child.id)
        if aware(child):
            return child
        parent = child
    return None


origin = [0, 0]


def point(text):
    x, y = text.split(",")
    return int(x) + origin[0], int(y) + origin[1]


def within(args):
    """--in WINDOW makes the points the window's own."""
    if len(args) > 1 and args[0] == "--in":
        w = d.create_resource_object("window", int(args[1], 0))
        r = root.translate_coords(w, 0, 0)
        origin[0], origin[1] = r.x, r.y
        return args[2:]
    return args


def drop(args):
    args = within(args)
    points, text, files, extra, silent, leave = [], None, [], 0, False, False
    trickle, png = False, None
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--text":
            text = args[i + 1]
            i += 1
        elif a == "--files":
            i += 1
            while i < len(args) and not args[i].startswith("--"):
                files.append(args[i])
                i += 1
            continue
        elif a == "--png":
            png = args[i + 1]
            i += 1
        elif a == "--types":
            extra = int(args[i + 1])
            i += 1
        elif a == "--silent":
            silent = True
        elif a == "--trickle":
            trickle = True
        elif a == "--leave":
            leave = True
        else:
            points.append(point(a))
        i += 1
    src = root.create_window(-20, -20, 1, 1, 0, X.CopyFromParent,
                             X.InputOnly, X.CopyFromParent,
                             override_redirect=True)
    types, data = [], {}
    if text is not None:
        for t in ("text/plain;charset=utf-8", "UTF8_STRING"):
            types.append(atom(t))
            data[atom(t)] = text.encode()
    if png is not None:
        types.append(atom("image/png"))
        with open(png, "rb") as f:
            data[atom("image/png")] = f.read()
    if files:
        uris = "".join("file://" + p.replace("%", "%25").replace(" ", "%20")
                       + "\r\n" for p in files)
        types.append(atom("text/uri-list"))
        data[atom("text/uri-list")] = uris.encode()
    # Made-up atoms, never interned: a list the target cannot name.
    types += [0x3fff0000 + n for n in range(extra)]
    more = len(types) > 3
    if more:
        src.change_property(atom("XdndTypeList"), Xatom.ATOM, 32, types)
    src.set_selection_owner(atom("XdndSelection"), X.CurrentTime)
    target = target_at(*points[0])
    if target is None:
        say("no target")
        return 1
    version = min(aware(target), 5)
    first = [0, 0, 0] if more else (types + [0, 0, 0])[:3]
    message(target, "XdndEnter", [src.id, (version << 24) | int(more)] + first)

    # Transfers in pieces: (requestor, property) -> when the next piece
    # goes, None until the last one was taken.
    pieces = {}

    def serve(e):
        if e.type == X.PropertyNotify and e.state == X.PropertyDelete:
            for (req, prop) in pieces:
                if req.id == e.window.id and prop == e.atom:
                    pieces[(req, prop)] = time.time() + 1.0
            return
        if e.type != X.SelectionRequest:
            return
        say("asked", name(e.target))
        if silent:
            return
        prop = e.property or e.target
        ok = e.target in data
        if ok and trickle:
            e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            e.requestor.change_property(prop, atom("INCR"), 32, [100000])
            pieces[(e.requestor, prop)] = None
        elif ok:
            e.requestor.change_property(prop, e.target, 8, data[e.target])
        e.requestor.send_event(event.SelectionNotify(
            time=e.time, requestor=e.requestor, selection=e.selection,
            target=e.target, property=prop if ok else X.NONE))
        d.flush()

    # What came while waiting, told when the wait gives up.
    seen = []

    def await_reply(kind, seconds):
        until = time.time() + seconds
        del seen[:]
        while True:
            due = [w for w in pieces.values() if w is not None]
            e = nextevent(min([until] + due))
            for (req, prop), when in list(pieces.items()):
                if when is not None and time.time() >= when:
                    req.change_property(prop, atom("UTF8_STRING"), 8, b"x")
                    pieces[(req, prop)] = None
                    d.flush()
            if e is None:
                if time.time() >= until:
                    return None
                continue
            serve(e)
            seen.append(name(e.client_type) if e.type == X.ClientMessage
                        else "event %d" % e.type)
            if e.type == X.ClientMessage and e.client_type == atom(kind):
                return e.data[1]

    for x, y in points:
        message(target, "XdndPosition",
                [src.id, 0, (x << 16) | y, X.CurrentTime,
                 atom("XdndActionCopy")])
        status = await_reply("XdndStatus", 60)
        if status is None:
            say("no status; came meanwhile:", *seen)
            return 1
        say("status accept=%d action=%s" % (status[1] & 1, name(status[4])))
    if leave:
        message(target, "XdndLeave", [src.id])
        # The data are still asked for a while after a leave by nobody.
        await_reply("XdndFinished", 0.5)
        say("left")
        return 0
    message(target, "XdndDrop", [src.id, 0, X.CurrentTime])
    finished = await_reply("XdndFinished", 60)
    if finished is None:
        say("no finish; came meanwhile:", *seen)
        return 1
    say("finished accept=%d action=%s" % (finished[1] & 1,
                                          name(finished[2])))
    return 0


def junk(args):
    args = within(args)
    x, y = point(args[0])
    target = target_at(x, y)
    if target is None:
        say("no target")
        return 1
    src = root.create_window(-20, -20, 1, 1, 0, X.CopyFromParent,
                             X.InputOnly, X.CopyFromParent,
                             override_redirect=True)
    pos = (x << 16) | y
    # Positions and a drop of a drag never entered, a message of 8-bit
    # data, an enter of an old version and one whose source is no window,
    # an enter whose type list is not a list of atoms.
    message(target, "XdndPosition", [src.id, 0, pos, 0, 0])
    message(target, "XdndDrop", [src.id, 0, 0])
    message(target, "XdndEnter", [src.id, 5 << 24], fmt=8)
    message(target, "XdndEnter", [src.id, 2 << 24, Xatom.STRING])
    message(target, "XdndPosition", [src.id, 0, pos, 0, 0])
    message(target, "XdndEnter", [0, 5 << 24, atom("UTF8_STRING")])
    message(target, "XdndPosition", [0, 0, pos, 0, 0])
    src.change_property(atom("XdndTypeList"), Xatom.STRING, 8, b"not atoms")
    message(target, "XdndEnter", [src.id, (5 << 24) | 1])
    message(target, "XdndPosition", [src.id, 0, pos, 0, 0])
    message(target, "XdndStatus", [src.id, 1, 0, 0, 0])
    message(target, "XdndFinished", [src.id, 1, 0, 0, 0])
    message(target, "XdndLeave", [src.id])
    # The refused drop is answered at once. The last enter's position may
    # be answered too, or not when the leave reaches the target first (a
    # loaded engine), so only the drop's answer is told.
    until = time.time() + 60
    answers = []
    while "XdndFinished" not in answers:
        e = nextevent(until)
        if e is None:
            say("no answer")
            break
        if e.type == X.ClientMessage:
            answers.append(name(e.client_type))
    say("answers", " ".join(a for a in answers if a == "XdndFinished"))
    return 0


def accept(args):
    x, y, w, h = (int(a) for a in args[:4])
    mute = "--mute" in args[4:]
    win = root.create_window(x, y, w, h, 0, X.CopyFromParent,
                             X.InputOutput, X.CopyFromParent,
                             override_redirect=True,
                             event_mask=X.PropertyChangeMask)
    win.change_property(atom("XdndAware"), Xatom.ATOM, 32, [5])
    win.map()
    d.sync()
    say("ready")
    until = time.time() + 120
    source, types, entered = None, [], False
    while True:
        e = nextevent(until)
        if e is None:
            say("timed out")
            return 1
        if e.type != X.ClientMessage:
            continue
        kind = name(e.client_type)
        values = e.data[1]
        if kind == "XdndEnter":
            source = d.create_resource_object("window", values[0])
            types = [t for t in values[2:5] if t]
            if values[1] & 1:
                p = source.get_full_property(atom("XdndTypeList"), Xatom.ATOM)
                types = list(p.value) if p else []
            say("enter version=%d" % ((values[1] >> 24) & 255),
                " ".join(name(t) for t in types))
        elif kind == "XdndPosition":
            if not entered:
                say("position")
                entered = True
            if not mute:
                message(source, "XdndStatus",
                        [win.id, 3, 0, 0, atom("XdndActionCopy")])
        elif kind == "XdndLeave":
            say("leave")
            return 0
        elif kind == "XdndDrop":
            want = None
            for t in ("text/uri-list", "text/plain;charset=utf-8"):
                if atom(t) in types:
                    want = t
                    break
            win.convert_selection(atom("XdndSelection"), atom(want),
                                  atom("PEER_DATA"), values[2])
            d.flush()
            got = None
            while got is None:
                r = nextevent(until)
                if r is None:
                    say("no data")
                    return 1
                if r.type == X.SelectionNotify:
                    got = r
            p = win.get_full_property(atom("PEER_DATA"), X.AnyPropertyType)
            value = p.value if p else b""
            if isinstance(value, str):
                value = value.encode("latin-1")
            say("drop %s:" % want,
                value.decode("utf-8", "replace").replace("\r\n", "|"))
            message(source, "XdndFinished",
                    [win.id, 1, atom("XdndActionCopy")])
            return 0


if __name__ == "__main__":
    verbs = {"drop": drop, "junk": junk, "accept": accept}
    sys.exit(verbs[sys.argv[1]](sys.argv[2:]))
