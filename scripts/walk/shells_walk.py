"""Every role's shell, pictured in the real program (scripts/screenshot-shells
runs it once per demo account against the demo backend).

The account signs in through the sign-in page; the client's and the owner's
welcome tours are skipped; the window is pictured at 1440x900 and 1000x700
once its page stands still; for the owner and the client, "Notifiche" opens
the side panel at 1440x900 (pictured once the list is read), and its
"Chiudi" closes it. Every wait is on the accessibility tree, the program's log or the
backend's request log.

    shells_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER USER LANDING NAME
"""

import re

from atspi_walk import find, gone, nearest, press, run, sign_in, skip_tour, standing as still, step

TOURS = {"demo.client": ("\\[HomeTour\\] started", "Salta"), "demo.owner": (None, "Salta per ora")}


def walk(p, user, landing, name):
    p.resize(1440, 900)
    sign_in(p, user, re.escape(landing.lstrip("/")), "the home of %s" % user)
    if user in TOURS:
        started, skip = TOURS[user]
        if started:
            p.wait_log(started, "the home tour")
        skip_tour(p, skip)
    for size in ("1440x900", "1000x700"):
        width, height = (int(v) for v in size.split("x"))
        p.resize(width, height)
        still(p, "the shell at %s in its place" % size)
        p.shot("shell-%s-%s.png" % (name, size))
        step("shell-%s-%s" % (name, size))
        if size == "1440x900" and user in ("demo.owner", "demo.client"):
            lists = p.request_count("GET", "/api/notifications", 200)
            press(find(p.app, "push button", re.compile(r"^Notifiche(, \d+)?$"), "the side bar's Notifiche"))
            p.wait_request("GET", "/api/notifications", 200, "the notifications read", lists + 1)
            prefs = find(p.app, "push button", "Preferenze notifiche", "the side panel")
            still(p, "the side panel in its place")
            p.shot("panel-%s-%s.png" % (name, size))
            step("panel-%s-%s" % (name, size))
            press(nearest(prefs, "push button", "Chiudi"))
            gone(p.app, "push button", "Preferenze notifiche", "the side panel to close")


if __name__ == "__main__":
    run(walk)
