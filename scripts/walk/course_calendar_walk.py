"""The courses calendar of the owner and of the trainer, walked by name
(scripts/screenshot-course-calendar runs it, one program for each account).

owner: "Corsi" of the side bar (owner-00-week), the waiting course from its
banner (01-pending), approved (02-approved); next week in edit mode,
scrolled to the evening (03-edit-mode); Thursday's Functional training
dragged onto Friday at the same hour (04-dragged), the staged change with
the page scrolled back up (05-staged); "Fine" and the reach of the change
(06-wizard), "Anche le date future", "Avanti": until when, a month
preselected (07-wizard-reach); "Applica": one request (08-applied), the
evening (09-applied-evening), then the week at 1000x700 (10-compact-1000x700).
trainer: next week scrolled to the evening (trainer-00-next-week), a tap on
Tuesday's Functional training: the hour's sheet (01-time-slot), its lesson
with the people booked (02-lesson), "Gestisci corso (tutte le occorrenze)"
(03-course), "Inizia Lezione": the live class with its music card
(04-live-class), the countdown running (05-live-running), then the class
at 1000x700 (06-live-compact-1000x700). Each step waits on the
accessibility tree or the backend's request log.

    course_calendar_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE
"""

import re

from atspi_walk import (WalkError, bring_into_view, card_of, find, find_all, gone, press, run, scroll_until, sign_in,
                        skip_tour, standing, step, wait_for)
from pointer_walk import drag, middle

PERIOD = re.compile(r"^\d+ .*\d{4}$")


class Shots:
    def __init__(self, p, role):
        self.p = p
        self.role = role

    def __call__(self, name, node=None):
        """The picture ROLE-NAME.png, once the card in front (or the whole window) stands still."""
        if node is not None:
            self.p.still(card_of(node), "%s to be still" % name)
        else:
            standing(self.p, "%s in its place" % name)
        self.p.shot("%s-%s.png" % (self.role, name))
        step("%s-%s" % (self.role, name))


def lesson(p, pattern, what):
    """The lesson's pill in the week: the week's hours are turned until it is in view."""
    grid = find(p.app, "table", None, "the week")
    pill = scroll_until(grid, lambda: next(iter(find_all(p.app, "push button", pattern)), None), what, up=False)
    bring_into_view(pill, what + " in view")
    return find(p.app, "push button", pattern, what)


def next_week(p):
    """"Successivo" and the week's title changed."""
    title = find(p.app, "label", PERIOD, "the week's title")
    shown = title.name
    press(find(p.app, "push button", "Successivo", "the next week"))
    wait_for(lambda: any(n.name != shown for n in find_all(p.app, "label", PERIOD)), "the next week's title")


def open_courses(p, role):
    # The side bar's, leftmost of the "Corsi" the console shows.
    find(p.app, "push button", "Corsi", "Corsi in the side bar")
    press(min(find_all(p.app, "push button", "Corsi"), key=lambda n: middle(n)[0]))
    p.wait_log(r"\[Router\] at /%s/courses" % role, "the courses calendar")
    find(p.app, "table", None, "the week")


def owner(p, shot):
    find(p.app, "push button", re.compile(r"^Spinning del mattino, "), "the week's lessons")
    shot("00-week")
    press(find(p.app, "push button", re.compile(r"^1 corso da approvare: .*, Vedi$"), "the waiting course's banner"))
    title = find(p.app, "label", "Corsi da approvare", "the courses waiting for approval")
    find(p.app, "label", "Boxe fit", "the waiting course")
    shot("01-pending", title)
    approve = re.compile(r"/api/owner/courses/[^ /]+/approve")
    press(find(card_of(title), "push button", "Approva", "Approva"))
    p.wait_request("POST", approve, 200, "the course approved")
    gone(p.app, "label", "Corsi da approvare", "the sheet to close")
    gone(p.app, "push button", re.compile(r"da approvare"), "the banner to go")
    shot("02-approved")

    next_week(p)
    press(find(p.app, "push button", "Modifica", "the edit mode"))
    find(p.app, "label", re.compile(r"^Modalità modifica"), "the edit mode's banner")
    moving = lesson(p, re.compile(r"^Functional training, giovedì "), "Thursday's Functional training")
    shot("03-edit-mode")
    # Friday is the next column: the drop goes at the same height, in the middle of Friday's hour cell.
    friday = find(p.app, "table cell", re.compile(r"^venerdì .*, 18:00$"), "Friday's evening")
    drag(moving, (middle(friday)[0], middle(moving)[1]))
    find(p.app, "label", re.compile(r"^1 modifica in sospeso"), "the staged move")
    find(p.app, "push button", re.compile(r"^Functional training, venerdì "), "the lesson on Friday")
    shot("04-dragged")
    done = find(p.app, "push button", "Fine", "the edit mode's Fine")
    bring_into_view(done, "Fine in view")
    shot("05-staged")
    press(done)
    question = find(p.app, "label", "Confermare le modifiche?", "the reach of the change")
    shot("06-wizard", question)
    press(find(card_of(question), "push button", "Anche le date future", "Anche le date future"))
    press(find(card_of(question), "push button", "Avanti", "the wizard's Avanti"))
    until = find(p.app, "label", "Fino a quando?", "until when")
    find(p.app, "label", re.compile(r"^Modifiche applicate fino al "), "the preselected month")
    shot("07-wizard-reach", until)
    applies = p.request_count("POST", "/api/schedule/lessons/apply-edits", 200)
    press(find(card_of(until), "push button", "Applica", "Applica"))
    p.wait_request("POST", "/api/schedule/lessons/apply-edits", 200, "the change applied", applies + 1)
    gone(p.app, "label", "Fino a quando?", "the wizard to close")
    find(p.app, "push button", "Modifica", "the edit mode ended")
    if p.request_count("POST", "/api/schedule/lessons/apply-edits", 200) != applies + 1:
        raise WalkError("more than one request for the change")
    shot("08-applied")
    lesson(p, re.compile(r"^Functional training, venerdì "), "Friday's Functional training")
    shot("09-applied-evening")
    p.resize(1000, 700)
    find(p.app, "table", None, "the narrower week")
    shot("10-compact-1000x700")


def trainer(p, shot):
    next_week(p)
    tuesday = lesson(p, re.compile(r"^Functional training, martedì "), "Tuesday's Functional training")
    shot("00-next-week")
    press(tuesday)
    caption = find(p.app, "label", "LEZIONI A QUEST'ORA", "the hour's sheet")
    shot("01-time-slot", caption)
    press(find(card_of(caption), "push button", re.compile(r"^Functional training 18:30"), "the hour's lesson"))
    people = find(p.app, "label", "PARTECIPANTI", "the lesson's people")
    find(p.app, "label", "attiva", "the people booked")
    shot("02-lesson", people)
    press(find(p.app, "push button", "Gestisci corso (tutte le occorrenze)", "the course's sheet"))
    start = find(p.app, "push button", "Inizia Lezione", "Inizia Lezione")
    shot("03-course", start)
    press(start)
    find(p.app, "push button", "Fine Lezione", "the live class")
    # The music card comes a few seconds after the class opens.
    find(p.app, "push button", "Apri in Spotify", "the live class's music card")
    shot("04-live-class")
    press(find(p.app, "push button", "Avvia", "the countdown's Avvia"))
    find(p.app, "push button", "Pausa", "the countdown running")
    clock = re.compile(r"^\d\d:\d\d$")
    wait_for(lambda: any(n.name not in ("05:00", "") for n in find_all(p.app, "filler", clock)), "a second gone")
    shot("05-live-running")
    p.resize(1000, 700)
    find(p.app, "push button", "Fine Lezione", "the live class at 1000x700")
    shot("06-live-compact-1000x700")


def walk(p, role):
    p.resize(1200, 800)
    sign_in(p, "demo." + role, role, "the console of demo." + role)
    p.resize(1440, 900)
    if role == "owner":
        skip_tour(p)
    open_courses(p, role)
    (owner if role == "owner" else trainer)(p, Shots(p, role))
    step("%s walked" % role)


if __name__ == "__main__":
    run(walk)
