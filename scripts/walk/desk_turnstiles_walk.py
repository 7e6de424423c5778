"""The desk opens the gym's turnstiles by hand, walked by name in the real program
(scripts/e2e-desk-turnstiles runs it).

demo.staff signs in, opens "Check-in manuale" from the workspace's header
(the gates are read) and presses "Apri tornello" by each of the three demo
gates: the courses-room door only acknowledges the command, the locker gate
is offline (the controller's refusal, 409) and the entrance opens. Each press
is checked in the backend's request log; then the sheet is closed with
Escape and opened again.

    desk_turnstiles_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT
"""

import re

from atspi_walk import WalkError, find, find_all, gone, key, nearest, press, run, sign_in, step, wait_for

OPEN = "/api/kiosk/turnstiles/open"
# Each gate, the answer of the backend and the outcome line the sheet shows under it.
GATES = [("Porta sala corsi", 200, re.compile(r"^Comando inviato, il varco non ha confermato")),
         ("Varco spogliatoi", 409, re.compile(r"^Varco spogliatoi è offline")),
         ("Tornello ingresso", 200, re.compile(r"Tornello aperto|aperto", re.I))]
CHECK_IN = re.compile(r"^Check-in")


def open_sheet(p):
    reads = p.request_count("GET", "/api/kiosk/turnstiles", 200)
    press(find(p.app, "push button", CHECK_IN, "the header's Check-in manuale"))
    p.wait_request("GET", "/api/kiosk/turnstiles", 200, "the turnstiles read", reads + 1)
    return find(p.app, "push button", "Apri tornello", "the gates' Apri tornello")


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.staff", "staff/members", "the desk's workspace")
    step("Check-in manuale: the gates")
    open_sheet(p)
    wait_for(lambda: len(find_all(p.app, "push button", "Apri tornello")) >= 3, "three gates")
    p.shot("%s-1-check-in-sheet.png" % size)
    for gate, status, outcome in GATES:
        step("Apri tornello: %s (%d)" % (gate, status))
        label = find(p.app, None, re.compile("^" + re.escape(gate)), gate)
        button = nearest(label, "push button", "Apri tornello")
        if button is None:
            raise WalkError("no Apri tornello by %s" % gate)
        before = p.request_count("POST", OPEN, status)
        press(button)
        p.wait_request("POST", OPEN, status, "%s asked to open" % gate, before + 1)
        find(p.app, "label", outcome, "the outcome under %s" % gate)
        p.shot("%s-2-%s.png" % (size, gate.replace(" ", "-").lower()))
    if p.request_count("POST", OPEN, 200) != 2 or p.request_count("POST", OPEN, 409) != 1:
        raise WalkError("three openings were expected, one refused")
    step("closed with Escape and opened again")
    key("Escape")
    gone(p.app, "push button", "Apri tornello", "the sheet to close")
    open_sheet(p)
    p.shot("%s-3-opened-again.png" % size)
    step("%s: the three demo gates opened from the manual check-in sheet" % size)


if __name__ == "__main__":
    run(walk)
