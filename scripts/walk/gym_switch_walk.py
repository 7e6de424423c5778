"""An owner's gym switch and back, walked by name in the real program
(scripts/screenshot-gym-switch runs it against the demo backend):

demo.owner signs in at Movara Fitness Milano, opens the gym switcher from
the dashboard's title, goes to Torino, opens it again there (the same two
gyms: the main gym is Milano) and comes back to Milano, where the conversations are
those of the sign-in: on a wide window the sidebar's quick messages, on
every window the messages' badge.

    gym_switch_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT LOOK
"""

import re

from atspi_walk import WalkError, find, find_all, gone, press, run, sign_in, skip_tour, step, wait_for

MILANO = re.compile(r"^Movara Fitness Milano")
TORINO = re.compile(r"^Movara Fitness Torino")
INTRO = re.compile(r"^Ogni palestra ha clienti")
SWITCH = re.compile(r"/api/owner/gyms/[^ /]+/switch")


def gym_rows(p):
    """The names of the switcher's gyms, in order."""
    intro = find(p.app, "label", INTRO, "the gym switcher")
    sheet = intro.parent
    return [n.name for n in find_all(sheet, "label", re.compile(r"^Movara Fitness"))]


def open_switcher(p, title):
    press(find(p.app, "push button", title, "the dashboard's gym title", 20))
    return gym_rows(p)


def switch_to(p, name, what):
    switches = p.request_count("POST", SWITCH)
    press(find(p.app, "push button", re.compile("^" + re.escape(name) + ", Tocca per aprire"), what))
    p.wait_request("POST", SWITCH, 200, what + " switched", switches + 1)
    gone(p.app, "label", INTRO, "the switcher to close")


def quick_messages(p):
    return sorted(n.name.split(",")[0] for n in find_all(p.app, "push button", re.compile(r"^(Luca Romano|Marco Bianchi)")))


def walk(p, size, look):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    tag = "%s-%s" % (size, look)
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    if find_all(p.app, "push button", "Salta per ora"):
        skip_tour(p)
    wide = width > 1024
    at_sign_in = quick_messages(p) if wide else None
    if wide and not at_sign_in:
        raise WalkError("no quick messages at the sign-in")

    step("the switcher from Milano")
    gyms = open_switcher(p, MILANO)
    if gyms != ["Movara Fitness Milano", "Movara Fitness Torino"]:
        raise WalkError("Milano's switcher lists %s" % gyms)
    p.shot("switcher-from-milano-%s.png" % tag)
    switch_to(p, "Movara Fitness Torino", "Torino")

    step("the switcher from Torino: the same two, Milano (the main gym) once")
    find(p.app, "push button", TORINO, "Torino's title")
    gyms = open_switcher(p, TORINO)
    if gyms != ["Movara Fitness Milano", "Movara Fitness Torino"]:
        raise WalkError("Torino's switcher lists %s" % gyms)
    p.shot("switcher-from-torino-%s.png" % tag)
    switch_to(p, "Movara Fitness Milano", "back to Milano")

    step("Milano again, as at the sign-in")
    find(p.app, "push button", MILANO, "Milano's title")
    if wide:
        wait_for(lambda: quick_messages(p) == at_sign_in, "the quick messages of the sign-in (%s)" % at_sign_in)
    p.shot("back-in-milano-%s.png" % tag)


if __name__ == "__main__":
    run(walk)
