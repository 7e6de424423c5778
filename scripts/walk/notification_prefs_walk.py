"""Notification preferences, walked by name in the real program (scripts/e2e-notification-prefs runs it).

demo.owner signs in, skips the welcome tour and opens "Notifiche" (the list
is read); "Preferenze notifiche" opens the sheet (the preferences and the
owner's gyms are read, two gyms, none muted, by the program's log); Movara
Fitness Torino is switched off (PUT /api/notifications/gyms/<id> answered
200); Escape closes the sheet and the list reloads; opened again, Torino is
muted; switched on again. Every step waits on the accessibility tree, the
program's log or the backend's request log.

    notification_prefs_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT
"""

import re

from atspi_walk import WalkError, find, gone, is_checked, key, press, run, sign_in, skip_tour, step, wait_for

GYM = re.compile(r"/api/notifications/gyms/[^ /]+")
TORINO = re.compile(r"^Movara Fitness Torino")
LOADED = "[NotificationPrefs] loaded"


def loads(p):
    return [line for line in p.log_text().splitlines() if LOADED in line]


def open_sheet(p, before):
    press(find(p.app, "push button", "Preferenze notifiche", "the list's Preferenze notifiche"))
    wait_for(lambda: len(loads(p)) > before, "the preferences sheet loaded")
    return find(p.app, "check box", TORINO, "Torino's switch")


def switch(p, torino, on, what):
    puts = p.request_count("PUT", GYM, 200)
    press(torino)
    p.wait_request("PUT", GYM, 200, what, puts + 1)
    wait_for(lambda: is_checked(find(p.app, "check box", TORINO)) == on, what + " on the switch")


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    skip_tour(p)

    step("Notifiche: the list")
    lists = p.request_count("GET", "/api/notifications", 200)
    press(find(p.app, "push button", re.compile(r"^Notifiche(, \d+)?$"), "Notifiche"))
    p.wait_request("GET", "/api/notifications", 200, "the notifications list read", lists + 1)
    p.shot("%s-1-notifications.png" % size)

    step("Preferenze notifiche: two gyms, none muted")
    torino = open_sheet(p, 0)
    p.wait_request("GET", "/api/notifications/preferences", 200, "the preferences read")
    p.wait_request("GET", "/api/notifications/gyms", 200, "the owner's gyms read")
    if "gate on, 2 gyms, muted: none" not in loads(p)[-1]:
        raise WalkError("the sheet did not show two gyms, none muted: %s" % loads(p)[-1])
    if not is_checked(torino):
        raise WalkError("Torino is already off")
    p.shot("%s-2-preferences.png" % size)

    step("Torino off")
    switch(p, torino, False, "muting Torino saved")
    p.shot("%s-3-torino-muted.png" % size)

    step("the sheet closed with Escape: the list reloads; opened again, Torino is muted")
    lists = p.request_count("GET", "/api/notifications", 200)
    key("Escape")
    gone(p.app, "check box", TORINO, "the sheet to close")
    p.wait_request("GET", "/api/notifications", 200, "the list reloaded", lists + 1)
    torino = open_sheet(p, 1)
    if "muted: Movara Fitness Torino" not in loads(p)[-1]:
        raise WalkError("Torino is not muted on reopening: %s" % loads(p)[-1])
    if is_checked(torino):
        raise WalkError("Torino's switch reads on although it is muted")
    p.shot("%s-4-reopened.png" % size)

    step("Torino on again")
    switch(p, torino, True, "switching Torino back on saved")
    p.shot("%s-5-torino-on.png" % size)
    step("%s: Torino muted, found muted on reopening, switched on again" % size)


if __name__ == "__main__":
    run(walk)
