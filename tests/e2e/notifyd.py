#!/usr/bin/python3
"""A minimal desktop notification service on the session bus that DBUS_SESSION_BUS_ADDRESS names:
owns org.freedesktop.Notifications, prints 'READY' once it does, then 'NOTIFY <json>' with
[app name, summary, body] for each notification. Ends when its standard input closes or after
120 s."""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.last = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        print("NOTIFY " + json.dumps([str(app), str(summary), str(body)]), flush=True)
        self.last += 1
        return self.last

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ["e2e", "skinclock", "1", "1.2"]

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, identifier):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Notifications(bus)
    name = dbus.service.BusName(NAME, bus)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP,
                      lambda *_: loop.quit() if not sys.stdin.readline() else True)
    GLib.timeout_add_seconds(120, loop.quit)
    print("READY", flush=True)
    loop.run()
    del service, name


if __name__ == "__main__":
    main()
