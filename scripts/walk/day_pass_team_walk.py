"""The day pass at the desk and the team agenda, walked by name
(scripts/screenshot-day-pass-team runs it, one program for each account).

staff: at 1440x900 the desk (staff-1), "Registra" → "Giornaliero" (staff-2),
the former visitor "Ricciardi" found (staff-3), her data used and "Avanti"
to the waiver (staff-4), "Firma ora" with its phone code (staff-5), the
waiver signed from the phone (staff-6), "Avanti", "POS" (staff-7),
"Registra ingresso" with its result (staff-8), the entrance turnstile
opened (staff-9), the result at 1000x700 (staff-10).
owner: the setup tour skipped, "Agenda team" of the side bar (owner-1), the
professional "Davide Marino" alone (owner-2), Friday's 11:00 tapped: the
booking sheet (owner-3), the client searched (owner-4) and chosen (owner-5),
"Prenota" and the new meeting in the week (owner-6), then the agenda at
1000x700 (owner-7). Each step waits on the accessibility tree or the
backend's request log.

    day_pass_team_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE
"""

import re

from atspi_walk import (bring_into_view, card_of, find, find_all, gone, key, nearest, press, run, sign_in, skip_tour,
                        standing, step, type_into, wait_for)


class Shots:
    def __init__(self, p, prefix):
        self.p = p
        self.prefix = prefix
        self.n = 0

    def __call__(self, what, node=None):
        """The next picture, once the card in front (or the whole window) stands still."""
        if node is not None:
            self.p.still(card_of(node), "%s to be still" % what)
        else:
            standing(self.p, "%s in its place" % what)
        self.n += 1
        self.p.shot("%s-%d.png" % (self.prefix, self.n))
        step("%s-%d: %s" % (self.prefix, self.n, what))


def staff(p, shot):
    find(p.app, "push button", "Registra", "the desk's Registra")
    shot("the desk")
    press(find(p.app, "push button", "Registra", "the desk's Registra"))
    configs = p.request_count("GET", "/api/staff/day-pass/config", 200)
    press(find(p.app, "push button", "Giornaliero", "the day pass kind"))
    p.wait_request("GET", "/api/staff/day-pass/config", 200, "the day-pass configuration", configs + 1)
    search = find(p.app, "text", "Già venuto/a? Cerca per cognome o telefono", "the former visitors' search")
    shot("the day pass", search)
    type_into(search, "Ricciardi")
    key("Return")
    use = find(p.app, "push button", "Usa i dati", "the former visitor found")
    find(p.app, "label", "Ricciardi Emma", "her name in the results")
    shot("the former visitor", use)
    press(use)
    surname = find(p.app, "text", "Cognome *", "the surname field")
    find(p.app, "text", "Nome *", "the name field")
    press(find(card_of(surname), "push button", "Avanti", "the data's Avanti"))
    sign = find(p.app, "push button", "Firma ora", "the waiver's Firma ora")
    shot("the waiver", sign)
    press(sign)
    waiting = find(p.app, "label", re.compile(r"^In attesa della firma di Ricciardi Emma"), "the phone's code")
    shot("the phone's code")  # its spinner turns: the places stand still, not the pixels
    # The demo phone signs on its third poll; the code closes by itself.
    signed = find(p.app, "label", "Firmata da Ricciardi Emma", "the waiver signed from the phone")
    shot("the waiver signed", signed)
    press(find(card_of(signed), "push button", "Avanti", "the waiver's Avanti"))
    pos = find(p.app, "push button", "POS", "the POS way to pay")
    press(pos)
    record = find(p.app, "push button", "Registra ingresso", "Registra ingresso")
    shot("the summary, paid by POS", record)
    passes = p.request_count("POST", "/api/staff/day-pass", 200)
    press(record)
    p.wait_request("POST", "/api/staff/day-pass", 200, "the day pass recorded", passes + 1)
    result = find(p.app, "label", re.compile(r"^Emma Ricciardi entra oggi .*POS bancario"), "the result paid by POS")
    shot("the entry recorded", result)
    opens = p.request_count("POST", "/api/kiosk/turnstiles/open", 200)
    press(nearest(find(p.app, "label", "Tornello ingresso", "the entrance turnstile"), "push button", "Apri tornello"))
    p.wait_request("POST", "/api/kiosk/turnstiles/open", 200, "the turnstile opened", opens + 1)
    opened = find(p.app, "label", "Tornello aperto", "the turnstile's notice")
    shot("the turnstile opened", opened)
    p.resize(1000, 700)
    shot("the result at 1000x700", find(p.app, "label", "Tornello aperto"))


def owner(p, shot):
    skip_tour(p)
    press(find(p.app, "push button", "Agenda team", "Agenda team in the side bar"))
    find(p.app, "table cell", re.compile(r"^venerdì .*, 11:00$"), "Friday's 11:00")
    shot("the team agenda")
    press(find(p.app, "push button", "Davide Marino", "the professional's chip"))
    # The week shows Davide's meetings alone: no other name before them.
    wait_for(lambda: not find_all(p.app, "push button", re.compile(r"^Giulia · ")), "only Davide's meetings")
    shot("Davide Marino alone")
    press(find(p.app, "table cell", re.compile(r"^venerdì .*, 11:00$"), "Friday's 11:00"))
    title = find(p.app, "label", "Prenota incontro", "the booking sheet")
    find(p.app, "push button", "11:00", "the free hour offered")
    shot("the booking sheet", title)
    clients = p.request_count("GET", "/api/team/calendar/clients", 200)
    type_into(find(card_of(title), "text", "Cliente", "the client's search"), "Colombo")
    p.wait_request("GET", "/api/team/calendar/clients", 200, "the clients found", clients + 1)
    anna = find(p.app, "push button", re.compile(r"^Anna Colombo, "), "the client found")
    shot("the client searched", title)
    press(anna)
    find(p.app, "push button", "Cambia cliente", "the client chosen")
    shot("the client chosen", title)
    books = p.request_count("POST", "/api/team/calendar/book", 200)
    press(find(card_of(title), "push button", "Prenota", "the sheet's Prenota"))
    p.wait_request("POST", "/api/team/calendar/book", 200, "the meeting booked", books + 1)
    gone(p.app, "label", "Prenota incontro", "the booking sheet to close")
    booked = re.compile(r", venerdì .*, 11:00 – 12:00, Anna Colombo$")
    find(p.app, "push button", booked, "the new meeting")
    shot("the meeting in the week")
    p.resize(1000, 700)
    # The narrower week lays its meetings out again: asked afresh.
    bring_into_view(find(p.app, "push button", booked, "the new meeting at 1000x700"), "the new meeting in view")
    shot("the agenda at 1000x700")


def walk(p, role):
    p.resize(1200, 800)
    sign_in(p, "demo." + role, role, "the home of demo." + role)
    p.resize(1440, 900)
    shot = Shots(p, role)
    (staff if role == "staff" else owner)(p, shot)
    step("%s walked" % role)


if __name__ == "__main__":
    run(walk)
