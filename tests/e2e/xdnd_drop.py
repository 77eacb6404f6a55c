#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drops files on an X window as a file manager would, through XDND.

usage: xdnd_drop.py WINDOW X Y ITEM...
WINDOW is the target's top-level window, (X, Y) a point inside it. An ITEM
starting with / is a path, sent as a file:// URI; any other is sent as it is.
Prints "accepted" or "refused" and exits 0 or 1 accordingly; 2 when the
target broke off the exchange or took longer than 30 seconds at any step.
"""

import os
import select
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

WAIT = 30


def fail(message):
    print(f"xdnd_drop: {message}", file=sys.stderr)
    sys.exit(2)


def main():
    if len(sys.argv) < 5:
        fail("usage: xdnd_drop.py WINDOW X Y ITEM...")
    d = display.Display()
    atom = lambda name: d.intern_atom(name)
    uri_list = atom("text/uri-list")
    root = d.screen().root
    target = d.create_resource_object("window", int(sys.argv[1], 0))
    at = root.translate_coords(target, int(sys.argv[2]), int(sys.argv[3]))
    # Paths are bytes on disk; argv came through the file system encoding,
    # so fsencode gives back the very bytes, and a name that is not UTF-8
    # still reaches the target as the right %XX escapes.
    lines = []
    for item in sys.argv[4:]:
        raw = os.fsencode(item)
        if raw.startswith(b"/"):
            raw = b"file://" + urllib.parse.quote_from_bytes(raw, safe="/").encode()
        lines.append(raw + b"\r\n")
    data = b"".join(lines)

    # Never mapped: it only names the source and owns the selection.
    source = root.create_window(0, 0, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent,
                                event_mask=X.PropertyChangeMask)
    # The target asks for the data with the time we give it; a selection
    # owned from CurrentTime would lose to any request stamped earlier, so
    # take a real server time from a property change.
    source.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"xdnd_drop")
    now = wait_for(d, source, data, lambda e: e.type == X.PropertyNotify).time
    source.set_selection_owner(atom("XdndSelection"), now)

    def send(name, *values):
        values = list(values) + [0] * (4 - len(values))
        target.send_event(event.ClientMessage(window=target, client_type=atom(name),
                                              data=(32, [source.id] + values)))
        d.flush()

    def reply(name):
        return lambda e: e.type == X.ClientMessage and e.client_type == atom(name)

    send("XdndEnter", 5 << 24, uri_list)
    send("XdndPosition", 0, (at.x << 16) | at.y, now, atom("XdndActionCopy"))
    status = wait_for(d, source, data, reply("XdndStatus"))
    if not status.data[1][1] & 1:
        send("XdndLeave")
        print("refused")
        return 1
    send("XdndDrop", 0, now)
    finished = wait_for(d, source, data, reply("XdndFinished"))
    # A target may take the drop but then find nothing in it it wants.
    if not finished.data[1][1] & 1:
        print("refused")
        return 1
    print("accepted")
    return 0


def wait_for(d, source, data, wanted):
    """Returns the first event that `wanted` takes, answering requests for
    the drop's data meanwhile: a target may read it already while deciding
    whether to accept."""
    deadline = time.monotonic() + WAIT
    while True:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionRequest:
                answer(d, e, data)
            elif e.type == X.SelectionClear:
                fail("lost the drag selection")
            elif wanted(e):
                return e
        left = deadline - time.monotonic()
        if left <= 0:
            fail("the target did not answer within 30 s")
        select.select([d], [], [], left)


def answer(d, request, data):
    prop = request.property or request.target
    if request.target == d.intern_atom("text/uri-list"):
        request.requestor.change_property(prop, request.target, 8, data)
    else:
        prop = X.NONE
    request.requestor.send_event(event.SelectionNotify(
        time=request.time, requestor=request.requestor, selection=request.selection,
        target=request.target, property=prop))
    d.flush()


if __name__ == "__main__":
    sys.exit(main())
