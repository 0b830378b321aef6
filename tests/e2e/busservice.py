"""What the test's own D-Bus services share: a session bus connection and a main loop that says
READY once their names are owned, and ends when standard input closes or after 120 s."""

import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def serve(make):
    """Runs the service that `make(bus)` sets up; what it returns is kept until the end."""
    DBusGMainLoop(set_as_default=True)
    kept = make(dbus.SessionBus())
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP,
                      lambda *_: loop.quit() if not sys.stdin.readline() else True)
    GLib.timeout_add_seconds(120, loop.quit)
    print("READY", flush=True)
    loop.run()
    del kept
