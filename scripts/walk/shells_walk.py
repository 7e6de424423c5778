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

import pyatspi

from atspi_walk import WalkError, find, gone, nearest, nodes, press, run, sign_in, skip_tour, step, wait_for

TOURS = {"demo.client": ("\\[HomeTour\\] started", "Salta"), "demo.owner": (None, "Salta per ora")}


def still(p, what):
    """Waits until the showing controls of the window stand still for five looks in a row
    (a page that slides or grows in is pictured once in its place)."""
    seen = []

    def places():
        # The first levels of the tree only: a look stays quick on a page of long lists.
        out = set()
        level = [p.frame]
        for _ in range(6):
            below = []
            for n in level:
                try:
                    box = n.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                    out.add((n.getRoleName(), n.name, box.x, box.y, box.width, box.height))
                    below.extend(c for c in (n.getChildAtIndex(i) for i in range(min(n.childCount, 40))) if c is not None)
                except Exception:
                    continue
            level = below
        return frozenset(out)

    def standing():
        seen.append(places())
        return len(seen) >= 5 and seen[-1] and all(s == seen[-1] for s in seen[-5:])
    try:
        wait_for(standing, what)
    except WalkError:
        if len(seen) >= 2:
            moving = sorted(set(seen[-1]) ^ set(seen[-2]))
            raise WalkError("%s: still moving %s" % (what, moving[:6]))
        raise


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
            press(find(p.app, "push button", "Notifiche", "the side bar's Notifiche"))
            p.wait_request("GET", "/api/notifications", 200, "the notifications read", lists + 1)
            prefs = find(p.app, "push button", "Preferenze notifiche", "the side panel")
            still(p, "the side panel in its place")
            p.shot("panel-%s-%s.png" % (name, size))
            step("panel-%s-%s" % (name, size))
            press(nearest(prefs, "push button", "Chiudi"))
            gone(p.app, "push button", "Preferenze notifiche", "the side panel to close")


if __name__ == "__main__":
    run(walk)
