"""The client's gym-access code, pictured in the real program
(scripts/screenshot-qr-access runs it against the demo backend, whose demo
turnstile lets each code in a while after it was issued).

demo.client signs in at 1000x700 and skips the home tour; "Accesso" in the
narrow home's top bar opens "Accesso Palestra"; the window widens to
1440x900 with the code still open; the turnstile's verdict ("Accesso
concesso") is pictured, the dialog closes by itself; back at 1000x700 the
code is opened again and its verdict pictured. Every wait is on the
accessibility tree or the program's log.

    qr_access_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER
"""

import re

from atspi_walk import find, gone, press, run, sign_in, skip_tour, step, wait_for
from shells_walk import still

GRANTED = "gate verdict: granted"


def granted(p):
    return p.log_text().count(GRANTED)


def open_code(p):
    press(find(p.app, "push button", "Accesso", "the top bar's Accesso"))
    find(p.app, "label", "Accesso Palestra", "the access code")
    find(p.app, "label", "Scansiona al tornello per entrare", "the code to scan")


def verdict(p, before, size):
    wait_for(lambda: granted(p) > before, "the turnstile's verdict", 120)
    find(p.app, "label", "Accesso concesso", "the verdict on screen")
    still(p, "the verdict in its place")
    p.shot("qr-%s-granted.png" % size)
    step("qr-%s-granted" % size)
    gone(p.app, "label", "Accesso Palestra", "the code to close by itself")


def walk(p):
    p.resize(1000, 700)
    sign_in(p, "demo.client", "home", "the client's home")
    p.wait_log(r"\[HomeTour\] started", "the home tour")
    skip_tour(p, "Salta")
    before = granted(p)
    open_code(p)
    still(p, "the code in its place")
    p.shot("qr-1000x700-code.png")
    step("qr-1000x700-code")
    p.resize(1440, 900)
    find(p.app, "label", "Accesso Palestra", "the code still open at 1440x900")
    still(p, "the code in its place at 1440x900")
    p.shot("qr-1440x900-code.png")
    step("qr-1440x900-code")
    verdict(p, before, "1440x900")
    p.resize(1000, 700)
    before = granted(p)
    open_code(p)
    verdict(p, before, "1000x700")


if __name__ == "__main__":
    run(walk)
