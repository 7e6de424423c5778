"""The facilities page tried as a new owner would, walked by name
(scripts/screenshot-facilities runs it with PROGRAM=1, once for each look).

demo.owner skips the setup tour, switches to Torino from the gym switcher by
the title (0-checklist-torino), opens "Sale e strutture" of the checklist:
the page with its tour (1-tour-1 … 1-tour-3); next week, "Sala corsi A"
(2-course-room); Tuesday 08:00–10:00 selected with a right-button drag
(3-selection) and closed with a reason (4-close-dialog); Thursday
09:00–11:00 suspended for a week (5-suspend-dialog); Tuesday 08:00 reopened
(6-reopen-selection); an empty hour, Saturday 07:00, given an opening window
(7-add-window, 8-torino-edited). Back on the dashboard, Milano from the
switcher and "Strutture" of the side bar (9-milano); next week's Monday
09:00 Pilates in the course room: the hour's sheet (10-hour-sheet), its
lesson menu (11-lesson-menu), moved to 17:30 (12-move-dialog,
13-lesson-moved); "Adesso dentro" of the weights room (14-inside); then the
page at 1000x760 (15-milano-1000x760) scrolled to its calendar
(16-milano-1000x760-calendar). Each step waits on the accessibility tree or
the backend's request log.

    facilities_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER
"""

import re
import subprocess

import atspi_walk

from atspi_walk import (card_of, find, find_all, gone, key, nearest, press, run, scroll_until, sign_in, skip_tour,
                        standing, step, text_of, type_into, wait_for)
from pointer_walk import middle, move_to

TORINO_ROOM = "/api/owner/facilities/g2-fac-corsi-a"
SELECTED = re.compile(r"fasc[ei] selezionat[ae]$")


class Shots:
    def __init__(self, p):
        self.p = p

    def __call__(self, name, node=None):
        """The picture NAME.png, once the card in front (or the whole window) stands still."""
        if node is not None:
            self.p.still(card_of(node), "%s to be still" % name)
        else:
            standing(self.p, "%s in its place" % name)
        self.p.shot(name + ".png")
        step(name)


def select_hours(first, last, steps=6):
    """A drag with the right button from one hour of the week onto another, in the middle of each: what
    selects the hours between them."""
    x1, y1 = middle(first)
    x2, y2 = middle(last)
    move_to(x1, y1)
    subprocess.run(["xdotool", "mousedown", "3"], check=True)
    try:
        for s in range(1, steps + 1):
            move_to(x1 + (x2 - x1) * s // steps, y1 + (y2 - y1) * s // steps)
    finally:
        subprocess.run(["xdotool", "mouseup", "3"], check=True)


def hour(p, day, start, what):
    """The hour of the week's day (its "HH:00 – …" button) in the chosen facility."""
    return find(p.app, "push button", re.compile(r"^[^,]+, %s .*, %s – " % (day, start)), what)


def selected(p, hours, what):
    """Waits until the selection bar counts `hours` hours."""
    bar = find(p.app, "label", SELECTED, what)
    wait_for(lambda: any(n.name.startswith("%d " % hours) for n in find_all(p.app, "label", SELECTED)), what)
    return bar


def next_week(p):
    title = find(p.app, "label", re.compile(r"^\d+ .*\d{4}$"), "the week's title")
    shown = title.name
    press(find(p.app, "push button", "Successivo", "the next week"))
    wait_for(lambda: any(n.name != shown for n in find_all(p.app, "label", re.compile(r"^\d+ .*\d{4}$"))),
             "the next week's title")


def switch_gym(p, current, target):
    press(find(p.app, "push button", re.compile(r"^%s$" % current), "the dashboard's gym title"))
    switches = p.request_count("POST", re.compile(r"/api/owner/gyms/[^ /]+/switch"), 200)
    press(find(p.app, "push button", re.compile(r"^%s, Tocca per aprire$" % target), target + " in the switcher"))
    p.wait_request("POST", re.compile(r"/api/owner/gyms/[^ /]+/switch"), 200, target + " entered", switches + 1)
    find(p.app, "push button", re.compile(r"^%s$" % target), target + "'s title")


def torino(p, shot):
    switch_gym(p, "Movara Fitness Milano", "Movara Fitness Torino")
    rooms = find(p.app, "label", "Sale e strutture", "the checklist's Sale e strutture")
    shot("0-checklist-torino")
    calendars = p.request_count("GET", "/api/owner/facilities-calendar", 200)
    press(nearest(rooms, "push button", "Configura"))
    p.wait_request("GET", "/api/owner/facilities-calendar", 200, "the facilities page", calendars + 1)
    for n, go in ((1, "Avanti"), (2, "Avanti"), (3, "Fine")):
        find(p.app, "label", "Passo %d di 3" % n, "the tour's step %d" % n)
        shot("1-tour-%d" % n)
        press(find(p.app, "push button", go, "the tour's " + go))
    gone(p.app, "label", re.compile(r"^Passo \d di 3$"), "the tour to close")

    next_week(p)
    press(find(p.app, "push button", re.compile(r"^Sala corsi A · Corsi, "), "the course room"))
    find(p.app, "label", re.compile(r"^Tocca una cella per dettagli, chiusure"), "the course room chosen")
    tuesday = hour(p, "martedì", "08:00", "Tuesday's 08:00")
    shot("2-course-room")

    select_hours(tuesday, hour(p, "martedì", "09:00", "Tuesday's 09:00"))
    bar = selected(p, 2, "Tuesday's two hours selected")
    shot("3-selection")
    press(nearest(bar, "push button", "Chiudi"))
    reason = find(p.app, "text", "Motivo (opzionale, visibile a te)", "the closing's reason")
    type_into(reason, "Manutenzione")
    wait_for(lambda: text_of(reason) == "Manutenzione", "the reason typed")
    shot("4-close-dialog", reason)
    bulk = p.request_count("POST", TORINO_ROOM + "/closures/bulk", 200)
    press(find(card_of(reason), "push button", "Chiudi fasce", "Chiudi fasce"))
    p.wait_request("POST", TORINO_ROOM + "/closures/bulk", 200, "the hours closed", bulk + 1)
    wait_for(lambda: find_all(p.app, "push button", re.compile(r"^Chiuso, martedì .*, 09:00 – ")), "Tuesday closed")

    select_hours(hour(p, "giovedì", "09:00", "Thursday's 09:00"), hour(p, "giovedì", "10:00", "Thursday's 10:00"))
    bar = selected(p, 2, "Thursday's two hours selected")
    press(nearest(bar, "push button", "Sospendi…"))
    title = find(p.app, "label", "Sospensione temporanea", "the suspension")
    find(p.app, "push button", re.compile(r"^Fino al "), "the suspension's end")
    shot("5-suspend-dialog", title)
    press(find(card_of(title), "push button", "Sospendi", "the suspension's Sospendi"))
    p.wait_request("POST", TORINO_ROOM + "/closures/bulk", 200, "the hours suspended", bulk + 2)
    wait_for(lambda: find_all(p.app, "push button", re.compile(r"^Chiuso, giovedì .*, 10:00 – ")), "Thursday suspended")

    closed = hour(p, "martedì", "08:00", "Tuesday's closed 08:00")
    select_hours(closed, closed, steps=2)
    bar = selected(p, 1, "Tuesday's 08:00 selected")
    reopen = nearest(bar, "push button", "Riapri")
    shot("6-reopen-selection")
    press(reopen)
    title = find(p.app, "label", "Riapri fasce", "the reopening")
    reopens = p.request_count("POST", TORINO_ROOM + "/closures/reopen", 200)
    press(find(card_of(title), "push button", "Riapri", "the reopening's Riapri"))
    p.wait_request("POST", TORINO_ROOM + "/closures/reopen", 200, "the hour reopened", reopens + 1)
    gone(p.app, "label", "Riapri fasce", "the reopening to close")

    press(find(p.app, "table cell", re.compile(r"^sabato .*, 07:00$"), "Saturday's empty 07:00"))
    title = find(p.app, "label", "Aggiungi orario", "the opening window")
    find(p.app, "text", "Dalle", "the window's start")
    shot("7-add-window", title)
    windows = p.request_count("POST", TORINO_ROOM + "/availability", 200)
    press(find(card_of(title), "push button", "Aggiungi", "the window's Aggiungi"))
    p.wait_request("POST", TORINO_ROOM + "/availability", 200, "the window added", windows + 1)
    gone(p.app, "label", "Aggiungi orario", "the dialog to close")
    find(p.app, "push button", re.compile(r"^[^,]+, sabato .*, 07:00 – "), "Saturday's new hour")
    shot("8-torino-edited")


def milano(p, shot):
    press(find(p.app, "push button", "Indietro", "back to the dashboard"))
    switch_gym(p, "Movara Fitness Torino", "Movara Fitness Milano")
    press(find(p.app, "push button", "Strutture", "Strutture in the side bar"))
    p.wait_log(r"\[Router\] at /owner/facilities", "the facilities page")
    find(p.app, "push button", re.compile(r"^Piscina semiolimpionica, "), "Milano's facilities")
    shot("9-milano")

    next_week(p)
    press(find(p.app, "push button", re.compile(r"^Sala corsi A · Corsi, "), "the course room"))
    find(p.app, "label", re.compile(r"^Tocca una cella per dettagli, chiusure"), "the course room chosen")
    press(find(p.app, "push button", re.compile(r"^[^,]+, lunedì .*, 09:00 – 10:00, Pilates"), "Monday's 09:00 Pilates"))
    actions = find(p.app, "push button", "Azioni lezione", "the hour's sheet")
    shot("10-hour-sheet", actions)
    press(actions)
    move = find(p.app, "menu item", "Sposta", "the lesson menu")
    shot("11-lesson-menu")
    press(move)
    title = find(p.app, "label", "Sposta lezione", "the move dialog")
    time = find(card_of(title), "text", "Ora", "the lesson's time")
    type_into(time, "1730")
    wait_for(lambda: text_of(time) == "17:30", "17:30 typed")
    shot("12-move-dialog", title)
    moves = p.request_count("PATCH", re.compile(r"/api/schedule/lessons/[0-9]+"), 200)
    press(find(card_of(title), "push button", "Sposta", "the dialog's Sposta"))
    p.wait_request("PATCH", re.compile(r"/api/schedule/lessons/[0-9]+"), 200, "the lesson moved", moves + 1)
    gone(p.app, "label", "Sposta lezione", "the move dialog to close")
    wait_for(lambda: not find_all(p.app, "push button", re.compile(r"^[^,]+, lunedì .*, 09:00 – 10:00, Pilates")),
             "Monday's 09:00 without the lesson")
    shot("13-lesson-moved")

    inside = p.request_count("GET", "/api/owner/facilities/g1-fac-pesi/inside", 200)
    press(nearest(find(p.app, "label", "Sala pesi", "the weights room's card"), "push button", re.compile(r"^Adesso dentro")))
    p.wait_request("GET", "/api/owner/facilities/g1-fac-pesi/inside", 200, "who is inside", inside + 1)
    title = find(p.app, "label", "Dentro adesso · Sala pesi", "the inside sheet")
    shot("14-inside", title)
    key("Escape")
    gone(p.app, "label", "Dentro adesso · Sala pesi", "the inside sheet to close")

    p.resize(1000, 760)
    find(p.app, "label", "Occupazione Strutture", "the page at 1000x760")
    shot("15-milano-1000x760")
    heading = find(p.app, "label", "Occupazione Strutture", "the calendar's heading")
    top = atspi_walk._box(p.frame)[1]
    scroll_until(p.frame, lambda: atspi_walk._box(heading)[1] <= top + 120, "the calendar in view", up=False)
    shot("16-milano-1000x760-calendar")


def walk(p):
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(1440, 900)
    skip_tour(p)
    shot = Shots(p)
    torino(p, shot)
    milano(p, shot)
    step("facilities walked")


if __name__ == "__main__":
    run(walk)
