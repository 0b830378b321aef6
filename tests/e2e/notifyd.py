#!/usr/bin/python3
"""A minimal desktop notification service on the session bus that DBUS_SESSION_BUS_ADDRESS names:
owns org.freedesktop.Notifications, prints 'READY' once it does, then 'NOTIFY <json>' with
[app name, summary, body] for each notification. Ends when its standard input closes or after
120 s."""

import json

import dbus
import dbus.service

import busservice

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
    busservice.serve(lambda bus: (Notifications(bus), dbus.service.BusName(NAME, bus)))


if __name__ == "__main__":
    main()
