"""The spaces screen ("Gli spazi di …") in the real program, walked by name
(scripts/screenshot-spaces runs it with PROGRAM=1, once for each look and
account).

owner   demo.owner skips the welcome tour (0-console); on a 1000x760 window
        the account menu (1-account-menu) leads to the developer page
        (2-developer) and its "Spazi (prova)": the member view at that width
        (3-spaces-1000x760), the workspace at 1440x900
        (4-spaces-owner-1440x900). The pool and its rules in "Panoramica"
        (5-pool-overview); its rule "Solo coi piani scelti" off, "Solo
        corsi" on in "Piani" (6-pool-plans), the rule on again
        (7-pool-restricted); in "Orari" a Saturday added with "Aggiungi
        orario" (8-hours-dialog, 9-hours-saturday); "Corsi"
        (10-pool-courses); the list hidden and shown again (11-list-closed,
        12-list-open); at 1000x760 a padel court's place page from the
        member view (13-place-page-1000x760).
client  demo.client skips the home tour, opens the settings' "Sviluppatore"
        (c1-settings-developer), the developer page (c2-developer-page) and
        its "Spazi (prova)": the member view (c3-member-view), the simulated
        plan (c4-simulated: the sauna opens); the course room's place page
        (c5-place-book; the boxing room), its "Corsi" (c6-place-courses) and "Piani"
        (c7-place-plans); back, the member view at 1000x760
        (c8-member-view-1000x760).

Each step waits on the accessibility tree, the program's log or the
backend's request log.

    spaces_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WALK
"""

import re

from atspi_walk import (WalkError, card_of, find, gone, is_checked, is_selected, press, run, sign_in,
                        skip_tour, standing, step, wait_for)

POOL = "/api/owner/facilities/g1-fac-piscina"
SPACES = re.compile(r"/api/(?:owner|client)/[^ ]*facilit[^ ]*")


class Shots:
    def __init__(self, p):
        self.p = p

    def __call__(self, name, node=None):
        """NAME.png, once the window's controls stand in their places (and the card in front of node is drawn still)."""
        standing(self.p, name + " in its place")
        if node is not None:
            self.p.still(card_of(node), name + " drawn")
        self.p.shot(name + ".png")
        step(name)


def tab(p, name):
    return find(p.app, "page tab", name, "the tab " + name)


def turn_to(p, name):
    press(tab(p, name))
    wait_for(lambda: is_selected(tab(p, name)), "the tab %s chosen" % name)


def spaces_from_developer_page(p):
    press(find(p.app, "push button", re.compile(r"^Spazi \(prova\)"), "the developer page's Spazi (prova)"))
    p.wait_request("GET", SPACES, 200, "the spaces read")


def member_view(p):
    """A place of the member view (both gyms have the padel court)."""
    return find(p.app, "push button", re.compile(r"^Campo padel 1, Padel, "), "the member view's Campo padel 1")


def flip(p, switch, on, what):
    """Turns a switch of the pool (switch() finds it: the tab is made again
    after a change) to `on` and waits for the backend to take the change."""
    if is_checked(switch()) == on:
        raise WalkError("%s is %s already" % (what, "on" if on else "off"))
    changes = p.request_count("PUT", POOL, 200)
    press(switch())
    p.wait_request("PUT", POOL, 200, what, changes + 1)
    wait_for(lambda: is_checked(switch()) == on, what + " shown")


def switch(p, name):
    return lambda: find(p.app, "check box", name, "the switch " + name)


def owner(p, shot):
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(1440, 900)
    skip_tour(p)
    shot("0-console")

    step("the developer page from the compact console's account menu")
    p.resize(1000, 760)
    press(find(p.app, "push button", "Account", "the top bar's Account"))
    entry = find(p.app, "menu item", "Sviluppatore", "the menu's Sviluppatore")
    shot("1-account-menu")
    press(entry)
    find(p.app, "push button", re.compile(r"^Spazi \(prova\)"), "the developer page")
    shot("2-developer")
    spaces_from_developer_page(p)
    member_view(p)
    shot("3-spaces-1000x760")
    p.resize(1440, 900)
    find(p.app, "push button", "Nuovo spazio", "the owner's workspace")
    shot("4-spaces-owner-1440x900")

    step("the pool's rules, then its plans")
    press(find(p.app, "push button", re.compile(r"^Piscina semiolimpionica, Piscina, "), "the pool in the list"))
    wait_for(lambda: is_selected(tab(p, "Panoramica")), "the pool's Panoramica")
    rule = switch(p, "Solo coi piani scelti")
    rule()
    shot("5-pool-overview")
    flip(p, rule, False, "the rule off")
    turn_to(p, "Piani")
    flip(p, switch(p, "Solo corsi"), True, "Solo corsi on")
    shot("6-pool-plans")
    turn_to(p, "Panoramica")
    flip(p, rule, True, "the rule on again")
    shot("7-pool-restricted")

    step("a Saturday in the pool's hours")
    turn_to(p, "Orari")
    press(find(p.app, "push button", "Aggiungi orario", "the hours' Aggiungi orario"))
    title = find(p.app, "label", "Aggiungi orario", "the hours dialog")
    card = card_of(title)
    saturday = find(card, "push button", "Sab", "the dialog's Sab")
    press(saturday)
    add = find(card, "push button", "Aggiungi", "the dialog's Aggiungi")
    wait_for(lambda: "Press" in [add.queryAction().getName(i) for i in range(add.queryAction().nActions)],
             "Aggiungi offered once a day is chosen")
    shot("8-hours-dialog", title)
    writes = p.request_count("POST", POOL + "/availability", 200)
    press(add)
    p.wait_request("POST", POOL + "/availability", 200, "Saturday's hours saved", writes + 1)
    gone(p.app, "label", "Aggiungi orario", "the hours dialog to close")
    # Its notice comes and goes first: the pictures that follow show the page alone.
    find(p.app, "label", "Orario aggiunto", "the hours' notice")
    gone(p.app, "label", "Orario aggiunto", "the hours' notice to go")
    shot("9-hours-saturday")

    turn_to(p, "Corsi")
    find(p.app, "push button", "Crea corso", "the pool's courses")
    shot("10-pool-courses")
    press(find(p.app, "push button", "Nascondi", "the list's Nascondi"))
    show = find(p.app, "push button", "Mostra spazi", "the list folded away")
    shot("11-list-closed")
    press(show)
    find(p.app, "push button", "Nuovo spazio", "the list shown again")
    gone(p.app, "push button", "Mostra spazi", "Mostra spazi to go")
    shot("12-list-open")

    step("a padel court's place page at 1000x760")
    p.resize(1000, 760)
    press(find(p.app, "push button", re.compile(r"^Campo padel 1, "), "the member view's Campo padel 1"))
    wait_for(lambda: is_selected(tab(p, "Prenota")), "the place page's Prenota")
    shot("13-place-page-1000x760")


def client(p, shot):
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.resize(1440, 900)
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    press(find(p.app, "push button", "Salta", "the tour's Salta"))
    gone(p.app, "push button", "Salta", "the tour to close")

    step("the settings' Sviluppatore, the developer page")
    press(find(p.app, "push button", "Impostazioni", "the account's gear"))
    press(find(p.app, "push button", "Sviluppatore", "the settings' Sviluppatore"))
    page = find(p.app, "push button", re.compile(r"^Pagina sviluppatore"), "the settings' developer pane")
    shot("c1-settings-developer")
    press(page)
    find(p.app, "push button", re.compile(r"^Spazi \(prova\)"), "the developer page")
    shot("c2-developer-page")
    spaces_from_developer_page(p)
    p.wait_request("GET", "/api/client/gym/course-lessons", 200, "the lessons read")
    member_view(p)
    shot("c3-member-view")

    simulate = switch(p, "Simula: ho il piano della struttura")
    press(simulate())
    # The view is made again with the plan: its switch is found anew.
    wait_for(lambda: is_checked(simulate()), "the plan simulated")
    find(p.app, "push button", re.compile(r"^Sauna finlandese, Sauna, (?!Serve)"), "the sauna open with the plan")
    shot("c4-simulated")

    step("the course room's place page")
    press(find(p.app, "push button", re.compile(r"^Sala boxe, "), "the member view's Sala boxe"))
    wait_for(lambda: is_selected(tab(p, "Prenota")), "the place page's Prenota")
    shot("c5-place-book")
    turn_to(p, "Corsi")
    shot("c6-place-courses")
    turn_to(p, "Piani")
    shot("c7-place-plans")
    press(find(p.app, "push button", "Indietro", "the place page's Indietro"))
    gone(p.app, "page tab", "Prenota", "the place page to close")
    member_view(p)
    p.resize(1000, 760)
    member_view(p)
    shot("c8-member-view-1000x760")


def walk(p, which):
    shot = Shots(p)
    if which == "owner":
        owner(p, shot)
    elif which == "client":
        client(p, shot)
    else:
        raise WalkError("no walk %r" % which)
    step("spaces walked as " + which)


if __name__ == "__main__":
    run(walk)
