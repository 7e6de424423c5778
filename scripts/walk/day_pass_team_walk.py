"""The day pass at the desk and the team agenda, walked by name
(scripts/screenshot-day-pass-team runs it, one program for each account).

staff: at 1440x900 the desk (staff-1), "Registra" → "Giornaliero" (staff-2),
the former visitor "Ricciardi" found (staff-3), her data used and "Avanti"
to the waiver (staff-4), "Firma ora" with its phone code (staff-5), the
waiver signed from the phone (staff-6), "Avanti", "POS" (staff-7),
"Registra ingresso" with its result (staff-8), the entrance turnstile
opened (staff-9), the result at 1000x700 (staff-10).
owner: the setup tour skipped, "Agenda team" of the side bar (owner-1), the
professional "Sara Colombo" alone (owner-2), a free hour of next week's
Friday tapped: the booking sheet (owner-3), the client searched (owner-4) and chosen (owner-5),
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
    find(p.app, "table cell", FRIDAY_CELL, "Friday's cells")
    shot("the team agenda")
    everyone = meeting_names(p)
    press(find(p.app, "push button", "Sara Colombo", "the professional's chip"))
    # The week shows Sara's meetings alone: fewer than everyone's.
    wait_for(lambda: meeting_names(p) != everyone, "only Sara's meetings")
    shot("Sara Colombo alone")
    # Next week's Friday is always ahead of today, whatever day the walk runs.
    this_friday = friday_of(p)
    press(find(p.app, "push button", "Successivo", "the next week"))
    wait_for(lambda: friday_of(p) not in (None, this_friday), "next week's Friday")
    friday = friday_of(p)
    hour = free_hour(p, friday)
    press(find(p.app, "table cell", re.compile(r"^venerdì %s, %02d:00$" % (re.escape(friday), hour)), "Friday's free hour"))
    title = find(p.app, "label", "Prenota incontro", "the booking sheet")
    find(p.app, "push button", "%02d:00" % hour, "the free hour offered")
    shot("the booking sheet", title)
    clients = p.request_count("GET", "/api/team/calendar/clients", 200)
    type_into(find(card_of(title), "text", "Cliente", "the client's search"), "Colombo")
    p.wait_request("GET", "/api/team/calendar/clients", 200, "the clients found", clients + 1)
    found = find(p.app, "push button", re.compile(r"^[^,]+ Colombo, "), "a client found")
    client = found.name.split(",")[0]
    shot("the client searched", title)
    press(found)
    find(p.app, "push button", "Cambia cliente", "the client chosen")
    shot("the client chosen", title)
    books = p.request_count("POST", "/api/team/calendar/book", 200)
    press(find(card_of(title), "push button", "Prenota", "the sheet's Prenota"))
    p.wait_request("POST", "/api/team/calendar/book", 200, "the meeting booked", books + 1)
    gone(p.app, "label", "Prenota incontro", "the booking sheet to close")
    booked = re.compile(r", venerdì %s, %02d:00 – %02d:00, %s$" % (re.escape(friday), hour, hour + 1, re.escape(client)))
    find(p.app, "push button", booked, "the new meeting")
    shot("the meeting in the week")
    p.resize(1000, 700)
    # The narrower week lays its meetings out again: asked afresh.
    bring_into_view(find(p.app, "push button", booked, "the new meeting at 1000x700"), "the new meeting in view")
    shot("the agenda at 1000x700")


FRIDAY_CELL = re.compile(r"^venerdì (\d+ \w+), \d\d:\d\d$")
MEETING = re.compile(r", (\w+ \d+ \w+), (\d\d):(\d\d) – (\d\d):(\d\d)(,|$)")


def meeting_names(p):
    return sorted(n.name for n in find_all(p.app, "push button", MEETING))


def friday_of(p):
    """The day and month of the Friday the week shows ("8 gennaio")."""
    cells = find_all(p.app, "table cell", FRIDAY_CELL)
    return FRIDAY_CELL.match(cells[0].name).group(1) if cells else None


def free_hour(p, friday):
    """An hour of the working day the week shows free on that Friday."""
    busy = []
    for name in meeting_names(p):
        m = MEETING.search(name)
        if m and m.group(1) == "venerdì " + friday:
            busy.append((int(m.group(2)) * 60 + int(m.group(3)), int(m.group(4)) * 60 + int(m.group(5))))
    for hour in (11, 10, 9, 16, 17, 18):
        if all(not (hour * 60 < end and start < hour * 60 + 60) for start, end in busy):
            return hour
    raise AssertionError("no free hour on Friday %s among %s" % (friday, busy))


def walk(p, role):
    p.resize(1200, 800)
    sign_in(p, "demo." + role, role, "the home of demo." + role)
    p.resize(1440, 900)
    shot = Shots(p, role)
    (staff if role == "staff" else owner)(p, shot)
    step("%s walked" % role)


if __name__ == "__main__":
    run(walk)
