"""The nutritionist's console walked by name in the real program
(scripts/e2e-nutritionist runs it against the demo backend).

demo.nutri signs in and opens "Agenda". From the week: today's 12:00 cell
books Sara Esposito ("Seleziona cliente", her row, "Crea"); Elena Marino's
consultation of today at 09:00 is completed ("Completa": the agenda stays
where it was, her pill at the same place) and its payment recorded with the
offer "Primavera in forma" in cash ("Registra pagamento", "Applica offerta",
"Conferma"). "Disponibilità" turns Wednesday on and saves. "Impegni" opens
the busy blocks; "Altri calendari e link" shows the calendar feed address,
which is copied ("Link copiato") and read as an iCalendar with events; the weekly block
"Studio e aggiornamento" is dragged from Wednesday to Thursday at the same
hour for the whole series ("Tutta la serie"). Every control is found by its
role and name in the accessibility tree (the drag goes from the pill to
Thursday's hour cell where the tree places them); every wait is on the
tree, the program's log or the backend's request log.

    nutritionist_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT
"""

import datetime
import re
import subprocess
import urllib.request

import pyatspi

from atspi_walk import (WalkError, click, find, find_all, gone, key, press, run, scroll_until, sign_in, step,
                        wait_for)

WEEKDAYS = ["lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"]
MONTHS = ["gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
          "novembre", "dicembre"]


def day_name(day):
    """How the week grid names a day: "mercoledì 30 dicembre"."""
    return "%s %d %s" % (WEEKDAYS[day.weekday()], day.day, MONTHS[day.month - 1])


def week_day(today, weekday):
    """The day of this week (Monday first) with that weekday, 0 for Monday."""
    return today - datetime.timedelta(days=today.weekday()) + datetime.timedelta(days=weekday)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def showing(node):
    try:
        state = node.getState()
        return state.contains(pyatspi.STATE_SHOWING) and extents(node).height > 0
    except Exception:
        return False


def scrolled_into_view(p, role, name, what):
    """The node, brought into view with the mouse wheel over the page when it lies below or above it."""
    node = find(p.app, role, name, what)
    if showing(node):
        return node
    page = find(p.app, "table", None, "the week grid")
    up = extents(node).y < extents(page).y
    return scroll_until(page, lambda: next((n for n in find_all(p.app, role, name) if showing(n)), None), what,
                        up=up)


def drag(source, target, dy=8):
    """A mouse drag from just under the top of `source` to the same height in `target`, in steps."""
    a, b = extents(source), extents(target)
    x0, y0 = a.x + a.width // 2, a.y + dy
    x1, y1 = b.x + b.width // 2, b.y + dy
    subprocess.run(["xdotool", "mousemove", str(x0), str(y0), "mousedown", "1"], check=True)
    for i in range(1, 11):
        subprocess.run(["xdotool", "mousemove", str(x0 + (x1 - x0) * i // 10), str(y0 + (y1 - y0) * i // 10)],
                       check=True)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    tag = "%dx%d" % (width, height)
    p.resize(width, height)
    sign_in(p, "demo.nutri", "nutritionist", "the nutritionist's clients")
    find(p.app, None, re.compile(r"^Cerca clienti"), "the client list")
    p.shot("%s-1-clients.png" % tag)

    step("Agenda: the week")
    press(find(p.app, None, "Agenda", "the console's Agenda"))
    p.wait_log(r"\[Router\] at /nutritionist/schedule", "the agenda")
    today = datetime.date.today()
    find(p.app, "table", None, "the week grid")
    p.shot("%s-2-agenda.png" % tag)

    step("today at 12:00: a consultation for Sara Esposito")
    noon = scrolled_into_view(p, "table cell", "%s, 12:00" % day_name(today), "today's 12:00 in the week")
    press(noon)
    find(p.app, None, "Nuovo appuntamento", "the booking sheet")
    press(find(p.app, None, "Seleziona cliente", "the client choice"))
    find(p.app, "text", "Cerca cliente...", "the sheet's client search")
    press(find(p.app, "push button", "Sara Esposito", "Sara Esposito in the sheet's client list"))
    gone(p.app, None, "Seleziona cliente", "Sara Esposito chosen")
    find(p.app, None, "12:00", "the time of the tapped hour")
    p.shot("%s-3-booking.png" % tag)
    booked = p.request_count("POST", "/api/nutritionist/book-appointment", 200)
    press(find(p.app, "push button", "Crea", "the sheet's Crea"))
    p.wait_request("POST", "/api/nutritionist/book-appointment", 200, "the booking sent", booked + 1)
    sara_pill = re.compile(r"^Sara Esposito, %s, 12:00 – " % re.escape(day_name(today)))
    find(p.app, "push button", sara_pill, "Sara's consultation in the week")
    p.shot("%s-3b-booked.png" % tag)

    step("Elena Marino's consultation of today at 09:00: completed")
    elena_name = re.compile(r"^Elena Marino, %s, 09:00 – " % re.escape(day_name(today)))
    elena = scrolled_into_view(p, "push button", elena_name, "Elena's consultation of today")
    before = extents(elena)
    press(elena)
    p.shot("%s-4-consultation.png" % tag)
    press(find(p.app, "push button", "Completa", "the consultation's Completa"))
    p.wait_request("POST", re.compile(r"/api/nutritionist/appointments/[^ /]+/complete"), 200, "the completion sent")
    gone(p.app, "push button", "Completa", "the consultation sheet to close")
    p.wait_request("GET", re.compile(r"/api/nutritionist/appointments[^ ]*"), 200, "the week read again", 2)

    def same_place():
        now = [n for n in find_all(p.app, "push button", elena_name) if showing(n)]
        return now and extents(now[0]).x == before.x and extents(now[0]).y == before.y and now[0]
    elena = wait_for(same_place, "Elena's consultation where it was (the agenda kept its place)")
    p.shot("%s-4b-completed.png" % tag)

    step("its payment: the offer Primavera in forma, in cash")
    press(elena)
    press(find(p.app, "push button", "Registra pagamento", "the consultation's Registra pagamento"))
    p.wait_request("GET", "/api/owner/offers/applicable", 200, "the offers asked for")
    find(p.app, None, re.compile(r"Primavera in forma"), "the offer")
    p.shot("%s-5-offer.png" % tag)
    press(find(p.app, "push button", "Applica offerta", "Applica offerta"))
    p.shot("%s-6-payment-method.png" % tag)
    press(find(p.app, "push button", "Conferma", "the payment's Conferma"))
    p.wait_request("POST", re.compile(r"/api/nutritionist/appointments/[^ /]+/record-payment"), 200,
                   "the payment recorded")
    gone(p.app, "push button", "Conferma", "the payment dialog to close")
    p.shot("%s-7-paid.png" % tag)

    step("Disponibilità: Wednesday on, saved")
    press(find(p.app, "push button", "Disponibilità", "Disponibilità"))
    p.wait_request("GET", "/api/nutritionist/availability", 200, "the hours read")
    wednesday = find(p.app, "check box", re.compile(r"^Mercoledì"), "Wednesday's switch")
    p.shot("%s-8-hours.png" % tag)
    press(wednesday)
    saved = p.request_count("POST", "/api/nutritionist/availability", 200)
    press(find(p.app, "push button", "Salva", "the hours' Salva"))
    p.wait_request("POST", "/api/nutritionist/availability", 200, "the hours saved", saved + 1)
    p.shot("%s-8b-hours-saved.png" % tag)
    if find_all(p.app, "push button", "Salva"):
        key("Escape")
        gone(p.app, "push button", "Salva", "the hours sheet to close")

    step("Impegni: the busy blocks, the calendar feed")
    press(find(p.app, "push button", "Impegni", "Impegni"))
    p.wait_request("GET", re.compile(r"/api/pro/agenda[^ ]*"), 200, "the busy blocks read")
    block = re.compile(r"^Studio e aggiornamento, %s, " % re.escape(day_name(week_day(today, 2))))
    find(p.app, "push button", block, "Wednesday's weekly block")
    p.shot("%s-9-busy.png" % tag)
    press(find(p.app, "push button", "Altri calendari e link", "the feed address button"))
    p.wait_request("GET", "/api/pro/calendar-feed", 200, "the feed address asked for")
    address = find(p.app, None, re.compile(r"^http\S*/api/calendar/feed/\S+\.ics$"), "the feed address")
    p.shot("%s-10-feed.png" % tag)
    press(find(p.app, "push button", "Copia link", "the feed's copy button"))
    find(p.app, None, "Link copiato", "the copy's confirmation")
    p.shot("%s-10b-feed-copied.png" % tag)
    # The address shown (and copied) is the real feed: an iCalendar with the consultations.
    calendar = urllib.request.urlopen(address.name, timeout=30).read().decode()
    if "BEGIN:VCALENDAR" not in calendar or "BEGIN:VEVENT" not in calendar:
        raise WalkError("the feed address gives no calendar with events")
    key("Escape")
    gone(p.app, "push button", "Copia link", "the feed sheet to close")

    step("the weekly block dragged from Wednesday to Thursday, the whole series")
    pill = scrolled_into_view(p, "push button", block, "Wednesday's weekly block")
    hour = re.search(r", (\d\d):00 – ", pill.name).group(1)
    thursday = scrolled_into_view(p, "table cell", "%s, %s:00" % (day_name(week_day(today, 3)), hour),
                                  "Thursday's cell at the block's hour")
    pill = next(n for n in find_all(p.app, "push button", block) if showing(n))
    moved = p.request_count("PUT", re.compile(r"/api/pro/busy/[^ /]+"), 200)
    drag(pill, thursday)
    p.shot("%s-11-busy-move.png" % tag)
    press(find(p.app, "push button", "Tutta la serie", "the choice of the whole series"))
    p.wait_request("PUT", re.compile(r"/api/pro/busy/[^ /]+"), 200, "the block moved", moved + 1)
    thursday_block = re.compile(r"^Studio e aggiornamento, %s, %s:00 – " %
                                (re.escape(day_name(week_day(today, 3))), hour))
    find(p.app, "push button", thursday_block, "the block on Thursday")
    p.shot("%s-11b-busy-moved.png" % tag)


if __name__ == "__main__":
    run(walk)
