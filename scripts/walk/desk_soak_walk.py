"""The reception desk used all day, in a loop, walked by name (scripts/soak-desk
runs it against the demo backend with the large gym).

Signs in as demo.staff on a 1200x800 window, widens it to 1440x900 and, until
the given hours have passed, goes round: a live check-in (and every seventh
round a refusal) pushed as the turnstile pushes them (scripts/desk-event); a
check-in by search at the register ("rossi", the first result's Check-in);
the first member of the list opened and closed; their card, full record
and payments list opened and closed; the window below the
breakpoint (1000x700) and back. Every step waits on the accessibility tree or
the backend's request log. Prints the program's resident memory at the start
and every EVERY seconds, then the growth after the first hour. With SHOTS
"1" the window is kept in OUT_FOLDER after each step of the first round.
With MOVARA_SOAK_ROUNDS=N set, N rounds are walked whatever HOURS says and
the memory is told after every MOVARA_SOAK_EVERY_ROUNDS rounds instead.

    desk_soak_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER HOURS EVERY DESK_EVENT SHOTS
"""

import os
import re
import subprocess
import time

from atspi_walk import (WalkError, find, find_all, gone, key, nearest, press, rss_mb, run, standing, tab_to, type_into,
                        wait_for)
from desk_walk import member_lines, sign_in

NAMES = ("Giulia Ferrari", "Marco Russo", "Sara Esposito", "Luca Conti", "Elena Marino")
QUICK_SEARCH = "Cerca cliente per check-in…"
MEMBER_READ = re.compile(r"/api/staff/member/[^ /?]+")
# The payments list reads the gym's book and narrows it to the member (the backend has no route for one member's payments).
PAYMENTS_READ = re.compile(r"/api/owner/payouts")


def desk_event(script, *args):
    subprocess.run([script, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def check_in_by_search(p):
    def typed():
        # A pushed check-in lays the register out again: a field that went away while it was typed into is found anew.
        type_into(find(p.app, "text", QUICK_SEARCH, "the register's quick search"), "rossi")
        return True
    wait_for(typed, "rossi typed into the register's quick search")

    def result():
        for button in find_all(p.app, "push button", "Check-in"):
            if find_all(button.parent, "label", re.compile(r"Rossi")):
                return button
        return None
    go = wait_for(result, "a search result for rossi with its Check-in")
    p.shot_once("1-search")
    before = p.request_count("POST", "/api/staff/checkin")
    press(go)
    p.wait_request("POST", "/api/staff/checkin", None, "the check-in sent", before + 1)
    p.shot_once("2-checked-in")
    key("Escape")


def member_card(p):
    line = wait_for(lambda: next(iter(member_lines(p.app)), None), "a member in the list")
    before = p.request_count("GET", MEMBER_READ, 200)
    if line.getRoleName() == "list item":
        tab_to(line.parent)  # the register: Tab reaches the list, Enter opens its current line
        key("Return")
    else:
        press(line)
    p.wait_request("GET", MEMBER_READ, 200, "the member's card read", before + 1)
    card = find(p.app, "push button", "Scheda completa", "the member's card")
    p.shot_once("3-card")
    close = nearest(card, "push button", "Chiudi")
    if close is None:
        raise WalkError("the member's card has no Chiudi")
    press(close)
    gone(p.app, "push button", "Scheda completa", "the card to close")
    p.shot_once("4-card-closed")


def record_and_payments(p):
    """The first member's card, their full record and its payments list, each closed again."""
    line = wait_for(lambda: next(iter(member_lines(p.app)), None), "a member in the list")
    before = p.request_count("GET", MEMBER_READ, 200)
    if line.getRoleName() == "list item":
        tab_to(line.parent)
        key("Return")
    else:
        press(line)
    p.wait_request("GET", MEMBER_READ, 200, "the member's card read", before + 1)
    press(find(p.app, "push button", "Scheda completa", "the member's card"))
    find(p.app, "push button", "Rinnova", "the member's record")
    p.shot_once("4b-record")
    paid = p.request_count("GET", PAYMENTS_READ, 200)
    press(find(p.app, "push button", "Pagamenti e scontrini", "the record's payments list"))
    p.wait_request("GET", PAYMENTS_READ, 200, "the member's payments read", paid + 1)
    title = find(p.app, "label", re.compile(r"^Pagamenti di "), "the payments list")
    p.shot_once("4c-payments")
    press(nearest(title, "push button", "Chiudi"))
    gone(p.app, "label", re.compile(r"^Pagamenti di "), "the payments list to close")
    press(nearest(find(p.app, "label", "Dettagli cliente", "the record"), "push button", "Chiudi"))
    gone(p.app, "label", "Dettagli cliente", "the record to close")
    press(nearest(find(p.app, "push button", "Scheda completa"), "push button", "Chiudi"))
    gone(p.app, "push button", "Scheda completa", "the card to close")


def compact_and_back(p):
    p.resize(1000, 700)
    standing(p, "the compact desk laid out")
    p.shot_once("5-compact")
    p.resize(1440, 900)
    find(p.app, "text", QUICK_SEARCH, "the wide register again")
    standing(p, "the wide desk laid out")


def walk(p, hours, every, script, shots):
    rounds = [0]
    p.shot_once = lambda name: p.shot(name + ".png") if shots == "1" and rounds[0] == 1 else None
    p.resize(1200, 800)
    sign_in(p)
    p.resize(1440, 900)
    find(p.app, "text", QUICK_SEARCH, "the register")
    standing(p, "the desk laid out")
    start = time.monotonic()
    end = start + float(hours) * 3600
    next_report = start
    first_hour = None
    print("[soak] minutes  resident MB  (anonymous MB)", flush=True)
    # MOVARA_SOAK_ROUNDS=N: N rounds whatever the hours, the memory told every MOVARA_SOAK_EVERY_ROUNDS rounds.
    max_rounds = int(os.environ.get("MOVARA_SOAK_ROUNDS", "0"))
    every_rounds = int(os.environ.get("MOVARA_SOAK_EVERY_ROUNDS", "0"))
    if max_rounds:
        end = float("inf")
        print("[soak] rounds  resident MB  (anonymous MB)", flush=True)
        print("[soak] %6d  %.1f  (%.1f)" % (0, rss_mb(p), rss_mb(p, "RssAnon")), flush=True)
    while time.monotonic() < end and (not max_rounds or rounds[0] < max_rounds):
        if p.process.poll() is not None:
            raise WalkError("the program ended (%s)" % p.process.returncode)
        now = time.monotonic()
        if max_rounds:
            if every_rounds and rounds[0] and rounds[0] % every_rounds == 0:
                print("[soak] %6d  %.1f  (%.1f)" % (rounds[0], rss_mb(p), rss_mb(p, "RssAnon")), flush=True)
        elif now >= next_report:
            minutes = int((now - start) // 60)
            mb = rss_mb(p)
            print("[soak] %7d  %.1f  (%.1f)" % (minutes, mb, rss_mb(p, "RssAnon")), flush=True)
            if first_hour is None and minutes >= 60:
                first_hour = mb
            next_report += float(every)
        rounds[0] += 1
        desk_event(script, "checkin", NAMES[rounds[0] % len(NAMES)])
        if rounds[0] % 7 == 0:
            desk_event(script, "denied")
        check_in_by_search(p)
        member_card(p)
        record_and_payments(p)
        compact_and_back(p)
    print("[soak] rounds: %d" % rounds[0], flush=True)
    last = rss_mb(p)
    print("[soak] %7d  %.1f  (%.1f) (end)" % (int((time.monotonic() - start) // 60), last, rss_mb(p, "RssAnon")), flush=True)
    if first_hour is not None:
        print("[soak] growth after the first hour: %.1f %%" % ((last - first_hour) * 100 / first_hour), flush=True)


if __name__ == "__main__":
    run(walk)
