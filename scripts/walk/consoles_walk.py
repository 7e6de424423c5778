"""The staff and owner consoles in the real program, by name
(scripts/screenshot-consoles runs it against the demo backend).

demo.staff: the desk at each size, then a check-in and a refusal pushed
through the demo's desk events (as the turnstile sends them), each
pictured once its notice is drawn still and waited out before the next.
demo.owner: at 1440x900 the tour's welcome sheet, closed with Escape; at
each size the dashboard, then the dashboard scrolled to the revenue zone
(opened first where the compact dashboard folds it).
Every wait is on the accessibility tree or the program's pixels.

    consoles_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE BACKEND_URL
"""

import json
import re
import urllib.request

from atspi_walk import (bring_into_view, card_of, find, find_all, gone, key, press, run, sign_in, standing, step,
                        wait_for)
import atspi_walk

SIZES = ((1440, 900), (1000, 700))


def event(url, frame):
    request = urllib.request.Request(url + "/dev/desk-event", data=json.dumps(frame).encode(), method="POST")
    request.add_header("Content-Type", "application/json")
    urllib.request.urlopen(request, timeout=30).close()


def shot(p, name):
    p.shot(name + ".png")
    step(name)


def notice(p, url, frame, caption, name, picture):
    """Sends the desk event, pictures its notice once drawn still, waits until it has gone."""
    def shown():
        for label in find_all(p.app, "label", caption):
            card = card_of(label)
            if find_all(card, "label", name):
                return label
        return None
    event(url, frame)
    label = wait_for(shown, "the %s notice of %s" % (caption, name))
    p.still(card_of(label), "the %s notice drawn" % caption)
    shot(p, picture)
    wait_for(lambda: not atspi_walk._showing(label), "the %s notice to go" % caption)


def staff(p, url):
    sign_in(p, "demo.staff", "staff/members", "the desk")
    for width, height in SIZES:
        size = "%dx%d" % (width, height)
        p.resize(width, height)
        standing(p, "the desk at %s in its place" % size)
        shot(p, "real-staff-" + size)
        notice(p, url, {"type": "client_checkin", "name": "Sara Conti", "guest_of": "Luca Moretti"}, "Check-in",
               re.compile("Sara Conti"), "real-staff-checkin-" + size)
        notice(p, url, {"type": "client_denied", "name": "Marco Russo", "reason": "subscription_expired"},
               "Accesso negato", re.compile("Marco Russo"), "real-staff-denied-" + size)


def owner(p):
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    for width, height in SIZES:
        size = "%dx%d" % (width, height)
        p.resize(width, height)
        if width == 1440:
            skip = find(p.app, "push button", "Salta per ora", "the tour's welcome sheet")
            p.still(card_of(skip), "the welcome sheet drawn")
            shot(p, "real-owner-welcome-" + size)
            key("Escape")
            gone(p.app, "push button", "Salta per ora", "the welcome sheet to close")
        title = find(p.app, "label", "DASHBOARD", "the dashboard's title") if width == 1440 else None
        standing(p, "the dashboard at %s in its place" % size)
        shot(p, "real-owner-" + size)
        # A compact dashboard may fold the zone: its header opens it.
        header = find(p.app, "push button", re.compile(r"^Operazioni, Ricavi e metriche aziendali"), "the revenue zone")
        bring_into_view(header, "the revenue zone's header in view")
        if not [n for n in find_all(p.app, "label", "Ricavi Mensili") if atspi_walk._box(n)[3] > 0]:
            press(header)
        revenue = wait_for(lambda: next(iter(n for n in find_all(p.app, "label", "Ricavi Mensili")
                                             if atspi_walk._box(n)[3] > 0), None), "the monthly revenue laid out")
        bring_into_view(revenue, "the monthly revenue in view")
        # A compact window's tab bar floats over the page's foot: the zone is scrolled up above it.
        tabs = [n for n in find_all(p.app, "push button", "Dashboard") if atspi_walk._box(n)[1] > height / 2]
        if tabs:
            above = lambda: atspi_walk._box(revenue)[1] + 200 <= atspi_walk._box(tabs[0])[1]
            atspi_walk.scroll_until(p.frame, above, "the monthly revenue above the tab bar", up=False)
        standing(p, "the revenue zone at %s in its place" % size)
        shot(p, "real-owner-revenue-" + size)
        top = title or find(p.app, "push button", re.compile(r"^Movara Fitness"), "the dashboard's gym title")
        bring_into_view(top, "the top of the dashboard")


def walk(p, role, url):
    p.resize(1200, 800)
    staff(p, url) if role == "staff" else owner(p)


if __name__ == "__main__":
    run(walk)
