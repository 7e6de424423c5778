"""Walks the places of the client's home where the layout was checked (scripts/screenshot-layout runs it).

A new client at one window size: the home tour's first two steps, the
notifications panel with its tabs, the course agenda's week reached through
"Prenota" > "Corso di Gruppo" (the home's "Corsi" on a narrow window) and
the day sheet of Thursday opened from one of its lessons. Controls are
found by name; each picture waits for its card to be drawn.

    layout_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT LOOK
"""

import re

from atspi_walk import card_of, find, find_all, gone, key, nodes, press, run, settled, sign_in, step, wait_for

THURSDAY_LESSON = re.compile(r"^[^,]+, giovedì \d+ \w+, \d\d:\d\d")


def texts(card):
    return [n.name for n in nodes(card) if n.getRoleName() == "label" and n.name]


def walk(p, size, look):
    width, height = (int(v) for v in size.split("x"))
    tag = "%s-%s" % (size, look)
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.resize(width, height)

    step("the home tour")
    tour = card_of(find(p.app, "push button", "Avanti", "the tour's card"))
    p.still(tour, "the tour's first step drawn")
    p.shot("tour-1-%s.png" % tag)
    first = texts(tour)
    press(find(p.app, "push button", "Avanti", "the tour's next button"))
    wait_for(lambda: texts(card_of(find(p.app, "push button", "Salta"))) != first, "the tour's second step")
    tour = card_of(find(p.app, "push button", "Salta", "the tour's card"))
    p.still(tour, "the tour's second step drawn")
    p.shot("tour-2-%s.png" % tag)
    press(find(p.app, "push button", "Salta", "the tour's card"))
    gone(p.app, "push button", "Avanti", "the tour to close")

    step("the notifications panel")
    # Named with their counts ("Notifiche, 3") while something is new.
    bell = wait_for(lambda: next(iter(find_all(p.app, None, re.compile(r"^Notifiche(, \d+)?$"))), None), "the notifications entry")
    messages = re.compile(r"^Messaggi(, \d+)?$")
    # The window may have a "Messaggi" of its own (the sidebar's): the panel's is one more.
    before = len(find_all(p.app, None, messages))
    press(bell)
    wait_for(lambda: len(find_all(p.app, None, messages)) > before, "the panel's tabs")
    tab = find_all(p.app, None, messages)[-1] if before else find(p.app, None, messages)
    # The panel is glass over the home, whose cards keep glowing beneath it:
    # the picture waits for its tabs to have slid in.
    settled(tab.parent, "the panel's tabs in place")
    p.shot("panel-%s.png" % tag)
    close = find_all(p.app, "push button", re.compile(r"^Chiudi"))
    if close:
        press(close[0])
    else:
        key("Escape")
    wait_for(lambda: len(find_all(p.app, None, messages)) == before, "the panel to close")

    step("the course week")
    if width >= 1200:
        # The sidebar's "Prenota", then the group course.
        press(wait_for(lambda: next(iter(find_all(p.app, None, "Prenota")), None), "the booking entry"))
        press(find(p.app, None, re.compile(r"^Corso di Gruppo"), "the course choice"))
    else:
        # The home's gym panel: "Corsi".
        press(find(p.app, "push button", "Corsi", "the gym panel's courses"))
    week = card_of(find(p.app, None, "Prenota un corso", "the course agenda"))
    lesson = find(p.app, "push button", THURSDAY_LESSON, "a lesson of Thursday")
    p.still(week, "the week drawn")
    p.shot("week-%s.png" % tag)

    step("a day's sheet")
    # A lesson of Thursday opens its day.
    press(lesson)
    day = card_of(find(p.app, None, re.compile(r"^Giovedì "), "the day's sheet"))
    p.still(day, "the day's sheet drawn")
    p.shot("day-%s.png" % tag)


if __name__ == "__main__":
    run(walk)
