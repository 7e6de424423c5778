"""The appointment booking wizard in the real program, walked by name
(scripts/screenshot-booking runs it against the demo backend).

As demo.client at one window size: skips the home tour, opens "Prenota"
(the sidebar's entry when wide, the bottom bar's quick actions when
narrow) and pictures the types; "Personal Training" with its professionals
listed and Sara Colombo's plans; back, "Consulenza Nutrizionale" with
Francesca Ferrari, the next weekday after today chosen in the day picker
with the keyboard (Right) and its "OK", checked against the date the field
then shows; the first free time; "Carta" with the service fee, "Contanti";
and "Prenota Appuntamento", which first asks what the professional may see.

    booking_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT LOOK
"""

import datetime
import re

from atspi_walk import (WalkError, bring_into_view, card_of, find, find_all, focus, gone, key, nearest, press, run, sign_in,
                        skip_tour, step, wait_for)

FIELD_DAY = re.compile(r"^\d\d/\d\d/\d{4}$")
TIME = re.compile(r"^\d\d:\d\d$")


def booked_day(today):
    """The next weekday after today."""
    day = today + datetime.timedelta(days=1)
    while day.weekday() > 4:
        day += datetime.timedelta(days=1)
    return day


def open_booking(p, width):
    if width >= 1200:
        entries = [n for n in find_all(p.app, "push button", "Prenota")]
        if not entries:
            raise WalkError("no Prenota entry in the sidebar")
        press(entries[0])
    else:
        press(find(p.app, "push button", "Azioni rapide", "the bottom bar's quick actions"))
        press(find(p.app, "push button", "Prenota", "the quick action Prenota"))
    return find(p.app, "label", "Prenota Appuntamento", "the booking wizard")


def wizard(p):
    """The wizard's card, found from its back button (each step has one)."""
    return card_of(find(p.app, "push button", "Indietro", "the wizard's back button"))


def choose_professional(p, name):
    press(find(wizard(p), "push button", "Scegli un professionista...", "the professionals field"))
    return find(wizard(p), "push button", name, "%s among the professionals" % name)


def walk(p, size, look):
    width, height = (int(v) for v in size.split("x"))
    tag = "%s-%s" % (size, look)
    p.resize(1200, 800)
    sign_in(p, "demo.client", "home", "the client's home")
    p.resize(width, height)
    skip_tour(p, "Salta")

    step("Prenota: the types")
    open_booking(p, width)
    p.wait_request("GET", "/api/client/gym-trainers", 200, "the gym's professionals read")
    find(p.app, "push button", "Consulenza Nutrizionale", "the types")
    card = wizard(p)
    p.still(card, "the wizard drawn")
    p.shot("booking-types-%s.png" % tag)

    step("Personal Training: the professionals and Sara Colombo's plans")
    press(find(p.app, "push button", "Personal Training"))
    sara = choose_professional(p, "Sara Colombo")
    p.still(card, "the professionals listed")
    p.shot("booking-professionals-%s.png" % tag)
    press(sara)
    find(p.app, "label", "Piani del trainer", "Sara Colombo's plans")
    p.wait_request("GET", re.compile(r"/api/client/trainers/[^ /]+/plans"), 200, "the trainer's plans read")
    p.still(card, "the plans drawn")
    p.shot("booking-plans-%s.png" % tag)

    step("Consulenza Nutrizionale with Francesca Ferrari, the next weekday")
    press(find(wizard(p), "push button", "Indietro"))
    press(find(p.app, "push button", "Consulenza Nutrizionale", "the types again"))
    francesca = choose_professional(p, "Francesca Ferrari")
    press(francesca)
    find(wizard(p), "push button", "Francesca Ferrari", "Francesca Ferrari chosen")
    today = datetime.date.today()
    day = booked_day(today)
    press(find(p.app, "push button", "Seleziona una data...", "the date field"))
    picker = find(p.app, None, "Giorno dell'appuntamento", "the day picker")
    focus(picker)
    # The picker opens on today; each Right is the next day (and turns the month).
    for _ in range((day - today).days):
        key("Right")
    p.still(card, "the day picker drawn")
    p.shot("booking-date-%s.png" % tag)
    press(nearest(picker, "push button", "OK"))
    gone(p.app, None, "Giorno dell'appuntamento", "the day picker to close")
    shown = find(p.app, "push button", FIELD_DAY, "the chosen day in its field").name
    if shown != day.strftime("%d/%m/%Y"):
        raise WalkError("the field shows %s, the walk chose %s" % (shown, day.strftime("%d/%m/%Y")))
    p.wait_request("GET", re.compile(r"/api/client/nutritionists/[^ /]+/available-slots"), 200, "the free times read")

    step("the first free time of %s" % shown)
    first = find(wizard(p), "push button", TIME, "the free times")
    press(first)
    p.still(card, "the time chosen")
    p.shot("booking-slots-%s.png" % tag)

    step("Carta with the service fee, then Contanti")
    by_card = find(p.app, "push button", "Carta", "the way to pay by card")
    press(by_card)
    p.wait_request("GET", "/api/client/service-fee", 200, "the service fee read")
    total = find(p.app, "label", "Totale", "the total with the fee")
    book = find(p.app, "push button", "Prenota Appuntamento", "the booking button")
    bring_into_view(book, "the payment in view")
    bring_into_view(total, "the total in view")
    p.still(card, "the fee drawn")
    p.shot("booking-payment-%s.png" % tag)
    press(find(p.app, "push button", "Contanti"))
    cash = find(p.app, "label", re.compile(r"^Paga in contanti"), "the cash note")
    gone(p.app, "label", "Totale", "the card's total to go")
    # The payment part is built again for the cash choice.
    book = find(p.app, "push button", "Prenota Appuntamento", "the booking button")
    bring_into_view(book, "the booking button in view")
    bring_into_view(cash, "the cash note in view")
    p.still(card, "the cash note drawn")
    p.shot("booking-cash-%s.png" % tag)

    step("Prenota Appuntamento: first what the professional may see")
    consents = p.request_count("GET", re.compile(r"/api/client/consent/check/[^ /]+"), 200)
    press(book)
    p.wait_request("GET", re.compile(r"/api/client/consent/check/[^ /]+"), 200, "the consent check", consents + 1)
    find(p.app, "label", "Cosa vuoi condividere?", "the consent sheet")
    find(p.app, "push button", "Accetta tutti", "the consent sheet's choices")
    if p.request_count("POST", re.compile(r"/api/client/(nutrition-)?appointments")):
        raise WalkError("the booking was sent before the consent was given")
    p.still(card, "the consent sheet drawn")
    p.shot("booking-consent-%s.png" % tag)
    step("%s: the booking wizard" % tag)


if __name__ == "__main__":
    run(walk)
