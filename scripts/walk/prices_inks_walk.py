"""Prices, status inks and the owner's composers in the real program, walked
by name (scripts/screenshot-prices-inks runs it).

    prices_inks_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER ROLE WIDTHxHEIGHT

ROLE "owner": demo.owner skips the welcome tour; on a wide window the
settings' "Pagamenti" page with the payments tiles, then "Crea" and its
menu's "Post" (the post composer) and "Promo / Evento" (the banner
composer), each closed again with its "Chiudi"; on a compact one only the
banner composer, the one choice of its "Crea" sheet. ROLE "staff":
demo.staff opens "Documenti" and its "Abbonamenti" tab (the subscription
tiles). At the size given.
"""

import re
import pyatspi

from atspi_walk import WalkError, card_of, click, find, find_all, gone, key, nearest, press, run, sign_in, skip_tour, step, wait_for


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


def composer_from_crea(p, entry, marker, name, size):
    """Opens "Crea" and picks its menu's entry; the composer is pictured once it is drawn."""
    press(find(p.app, "push button", "Crea", "the Crea entry"))
    # A menu beside "Crea" on a wide window, a sheet of choices on a compact one.
    press(find(p.app, None, entry, "Crea's %s" % entry.pattern))
    gone(p.app, None, entry, "Crea's choices to close")
    role, label = marker
    shown = find(p.app, role, label, "the %s" % name)
    p.still(card_of(shown), "the %s drawn" % name)
    p.shot("owner-%s-%s.png" % (name, size))
    # Its own close (on a wide window the banner composer is a page, which Escape does not leave).
    close = nearest(shown, "push button", "Chiudi")
    if close is None:
        raise WalkError("the %s has no Chiudi" % name)
    press(close)
    gone(p.app, role, label, "the %s to close" % name)


POST = (re.compile(r"^Post, "), ("label", "Nuovo Post"))
BANNER = (re.compile(r"^Promo / Evento, "), ("push button", "Pubblica offerta"))


def owner(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    if width < 1200:
        # The compact console has no sidebar: its settings are not one press
        # away; its "Crea" offers the banner only (posts come from Community).
        step("the banner composer at %s" % size)
        composer_from_crea(p, *BANNER, "banner-composer", size)
        return
    step("the payments tiles at %s" % size)
    press(find(p.app, "push button", re.compile(r"^Impostazioni"), "the settings entry"))
    # The settings' own entry: the last "Pagamenti" (the dashboard under the settings has its own).
    wait_for(lambda: find_all(p.app, None, re.compile(r"^Pagamenti$")), "the Pagamenti entry")
    click(find_all(p.app, None, re.compile(r"^Pagamenti$"))[-1])
    settled(find(p.app, "label", "TOTALE RICAVI", "the payments tiles"), "the payments tiles")
    p.shot("owner-payments-%s.png" % size)
    key("Escape")
    gone(p.app, "label", "TOTALE RICAVI", "the settings to close")
    step("the post composer at %s" % size)
    composer_from_crea(p, *POST, "post-composer", size)
    step("the banner composer at %s" % size)
    composer_from_crea(p, *BANNER, "banner-composer", size)


def staff(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    step("Documenti at %s" % size)
    press(find(p.app, "push button", re.compile(r"^Documenti"), "the Documenti entry"))
    click(find(p.app, None, re.compile(r"^Abbonamenti$"), "the Abbonamenti tab"))
    find(p.app, "label", "Stato dei contratti e rinnovi", "the subscriptions page")
    # Its tiles are painted rows the accessibility tree does not list: the
    # picture waits for their read and for the page to be drawn.
    p.wait_request("GET", "/api/staff/subscription-buckets", 200, "the subscription tiles read")
    p.still(p.frame, "the subscriptions page drawn")
    p.shot("staff-subscriptions-%s.png" % size)


def walk(p, role, size):
    p.resize(*(int(v) for v in size.split("x")))
    if role == "owner":
        sign_in(p, "demo.owner", "owner", "the owner's console")
        skip_tour(p)
        owner(p, size)
    else:
        sign_in(p, "demo.staff", "staff", "the desk")
        staff(p, size)


if __name__ == "__main__":
    run(walk)
