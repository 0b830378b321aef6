#!/usr/bin/python3
"""A minimal XEmbed notification area for the tests: owns _NET_SYSTEM_TRAY_S0, docks each icon
that asks into one window at the top-left of the screen, and prints 'DOCKED <window> <x> <y>'
with the icon's centre in screen pixels. Ends when its standard input closes or after 120 s."""

import select
import sys
import time

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event

ICON = 24
# Docked icons are children of the window of this name.
TRAY_NAME = "skinclock-e2e-tray"


def main():
    d = xdisplay.Display()
    screen = d.screen()
    root = screen.root
    host = root.create_window(0, 0, ICON * 8, ICON, 0, screen.root_depth, X.InputOutput,
                              X.CopyFromParent, background_pixel=screen.white_pixel,
                              override_redirect=True, event_mask=X.SubstructureNotifyMask)
    host.set_wm_name(TRAY_NAME)
    host.map()
    selection = d.intern_atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen())
    opcode = d.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
    xembed = d.intern_atom("_XEMBED")
    host.change_property(d.intern_atom("_NET_SYSTEM_TRAY_ORIENTATION"), Xatom.CARDINAL,
                         32, [0])
    host.set_selection_owner(selection, X.CurrentTime)
    root.send_event(event.ClientMessage(window=root, client_type=d.intern_atom("MANAGER"),
                                        data=(32, [X.CurrentTime, selection, host.id, 0, 0])),
                    event_mask=X.StructureNotifyMask)
    d.flush()
    print("READY", flush=True)
    docked = 0
    end = time.time() + 120
    while time.time() < end:
        ready, _, _ = select.select([d.fileno(), sys.stdin], [], [], 0.2)
        if sys.stdin in ready and not sys.stdin.readline():
            return
        while d.pending_events():
            e = d.next_event()
            if e.type != X.ClientMessage or e.client_type != opcode:
                continue
            data = e.data[1]
            if data[1] != 0:  # only SYSTEM_TRAY_REQUEST_DOCK
                continue
            icon = d.create_resource_object("window", data[2])
            x = docked * ICON
            icon.reparent(host, x, 0)
            icon.configure(width=ICON, height=ICON)
            icon.map()
            icon.send_event(event.ClientMessage(window=icon, client_type=xembed,
                                                data=(32, [X.CurrentTime, 0, 0, host.id, 0])))
            d.flush()
            docked += 1
            print("DOCKED %d %d %d" % (icon.id, x + ICON // 2, ICON // 2), flush=True)


if __name__ == "__main__":
    main()
