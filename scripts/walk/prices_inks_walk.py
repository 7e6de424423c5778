"""Prices, status inks and the owner's composers in the real program, walked
by name (scripts/screenshot-prices-inks runs it).

    prices_inks_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER ROLE

ROLE "owner": demo.owner skips the welcome tour, opens "Crea" (the compose
sheet) and its "Promo / Evento" (the banner composer, closed again with
Escape), then the settings' "Pagamenti" page with the payments tiles. ROLE "staff":
demo.staff opens "Documenti" and its "Abbonamenti" tab (the subscription
tiles). Each at 1440x900 and at 1000x700.
"""

import re

import pyatspi

from atspi_walk import WalkError, click, find, find_all, gone, key, press, run, sign_in, skip_tour, step, wait_for


def settled(node, what):
    """Waits until the node's place reads the same twice in a row (an opening animation done)."""
    last = [None]

    def same():
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        now = (box.x, box.y, box.width, box.height)
        steady = now == last[0]
        last[0] = now
        return steady

    wait_for(same, what + " to settle")


def owner(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    step("the compose sheet at %s" % size)
    press(find(p.app, "push button", "Crea", "the Crea entry"))
    option = find(p.app, "label", "Promo / Evento", "the compose sheet")
    settled(option, "the compose sheet")
    p.shot("owner-compose-sheet-%s.png" % size)
    step("the banner composer at %s" % size)
    click(option)
    publish = find(p.app, "push button", re.compile(r"Pubblica"), "the banner composer")
    settled(publish, "the banner composer")
    p.shot("owner-banner-composer-%s.png" % size)
    key("Escape")
    gone(p.app, "push button", re.compile(r"Pubblica"), "the banner composer to close")
    step("the payments tiles at %s" % size)
    press(find(p.app, "push button", re.compile(r"^Impostazioni"), "the settings entry"))
    press(find(p.app, None, re.compile(r"^Pagamenti"), "the Pagamenti page"))
    p.wait_request("GET", "/api/owner/payouts", 200, "the payments read")
    settled(find(p.app, "label", "TOTALE RICAVI", "the payments tiles"), "the payments tiles")
    p.shot("owner-payments-%s.png" % size)
    key("Escape")


def staff(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    step("Documenti at %s" % size)
    press(find(p.app, "push button", re.compile(r"^Documenti"), "the Documenti entry"))
    click(find(p.app, None, re.compile(r"^Abbonamenti$"), "the Abbonamenti tab"))
    p.wait_request("GET", re.compile(r"/api/.*subscriptions.*"), 200, "the subscriptions read")
    settled(find(p.app, "push button", re.compile(r"^Documenti"), "the Documenti entry"), "the page")
    p.shot("staff-subscriptions-%s.png" % size)


def walk(p, role):
    p.resize(1440, 900)
    if role == "owner":
        sign_in(p, "demo.owner", "owner", "the owner's console")
        skip_tour(p)
        for size in ("1440x900", "1000x700"):
            owner(p, size)
    else:
        sign_in(p, "demo.staff", "staff", "the desk")
        for size in ("1440x900", "1000x700"):
            staff(p, size)


if __name__ == "__main__":
    run(walk)
