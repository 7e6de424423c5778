"""The front desk walked by name in the real program (scripts/e2e-desk runs it).

At any window size, the same steps: sign in as demo.staff, search the member
list for Davide Russo, open his card, open his full record and his payments
with their receipts, start a renewal
(the plan "Open annuale", then the summary) and close the renewal without paying;
nothing is sent. On a wide window (the two-panel workspace) also what the
desk does every day: a check-in from the quick search, a plan change paid on
the card terminal with the simulated tap, a personal-training pack taken in
cash and the join QR code. Every step is checked in the backend's request log.

    desk_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT
"""

import re

from atspi_walk import (WalkError, find, find_all, gone, is_enabled, key, nearest, press, tab_to, type_into,
                        run, wait_for)

MEMBER = "Davide Russo"
MEMBER_ID = "m-103"
# A member line of the list: a row named by the member and their e-mail
# (the narrow list's tiles), or the wide register's list item.
MEMBER_LINE = re.compile(r"^[^,]+, \S+@\S+$")


def member_lines(app):
    return find_all(app, "list item") + find_all(app, "push button", MEMBER_LINE)


def step(text):
    print("[walk] " + text, flush=True)


def sign_in(p):
    step("sign in as demo.staff")
    type_into(find(p.app, "text", "Username"), "demo.staff")
    type_into(find(p.app, "text", "Password"), "demo1234")
    key("Return")
    p.wait_log(r"\[Router\] at /staff/members", "the desk after signing in")


def open_member(p, size):
    step("search the member list for %s" % MEMBER)
    search = find(p.app, "text", re.compile(r"^Cerca (per nome o email|clienti)"), "the member list's search field")
    type_into(search, "russo")

    def only_him():
        lines = member_lines(p.app)
        return lines[0] if len(lines) == 1 and lines[0].name.startswith(MEMBER) else None
    line = wait_for(only_him, "the list to show %s alone" % MEMBER)
    p.shot("%s-1-search.png" % size)
    step("open his card")
    before = p.request_count("GET", "/api/staff/member/" + MEMBER_ID, 200)
    if line.getRoleName() == "list item":
        tab_to(line.parent)  # the register: Tab reaches the list, Enter opens its current line
        key("Return")
    else:
        press(line)
    p.wait_request("GET", "/api/staff/member/" + MEMBER_ID, 200, "his card read", before + 1)
    return find(p.app, "push button", "Scheda completa", "his card")


def renewal_started_and_cancelled(p, size, card_button):
    step("open the full record")
    press(card_button)
    renew = find(p.app, "push button", "Rinnova", "the record's renewal")
    p.shot("%s-2-record.png" % size)
    step("open his payments with their receipts, then close them")
    press(find(p.app, "push button", "Pagamenti e scontrini", "the record's payments list"))
    p.wait_request("GET", "/api/owner/clients/%s/payments" % MEMBER_ID, 200, "his payments read")
    title = find(p.app, "label", re.compile(r"^Pagamenti di "), "the payments list")
    p.shot("%s-2b-payments.png" % size)
    press(nearest(title, "push button", "Chiudi"))
    gone(p.app, "label", re.compile(r"^Pagamenti di "), "the payments list to close")
    # Closing the list reloads the record: its controls are new.
    renew = find(p.app, "push button", "Rinnova", "the record's renewal")
    step("start a renewal: the plan Open annuale, then the summary")
    press(renew)
    find(p.app, "label", "Rinnova abbonamento", "the renewal sheet")
    press(find(p.app, "push button", re.compile(r"^Open annuale,"), "the plan Open annuale"))
    next_button = find(p.app, "push button", "Avanti")
    wait_for(lambda: is_enabled(next_button), "Avanti to be enabled once a plan is chosen")
    press(next_button)
    summary = find(p.app, "label", "Riepilogo rinnovo", "the renewal's summary")
    find(p.app, "label", "Open annuale", "the chosen plan in the summary")
    p.shot("%s-3-renewal-summary.png" % size)
    step("close the renewal without paying")
    close = nearest(summary, "push button", "Chiudi")
    if close is None:
        raise WalkError("the renewal sheet has no Chiudi")
    press(close)
    gone(p.app, "label", "Riepilogo rinnovo", "the renewal sheet to close")
    if p.request_count("POST", "/api/owner/subscription/renew"):
        raise WalkError("a renewal was sent although it was closed")
    p.shot("%s-4-renewal-closed.png" % size)
    step("close the record and the card")
    press(nearest(find(p.app, "label", "Dettagli cliente"), "push button", "Chiudi"))
    gone(p.app, "label", "Dettagli cliente", "the record to close")
    press(nearest(find(p.app, "push button", "Scheda completa"), "push button", "Chiudi"))
    gone(p.app, "push button", "Scheda completa", "the card to close")


def desk_day(p, size):
    step("check in Valentina Barbieri from the quick search")
    before = find_all(p.app, "push button", "Check-in")
    type_into(find(p.app, "text", "Cerca cliente per check-in…"), "barbieri")
    # Her result is the one line that comes with a check-in of its own.
    go = wait_for(lambda: next((b for b in find_all(p.app, "push button", "Check-in") if b not in before), None),
                  "her search result's check-in")
    if not find_all(go.parent, "label", "Valentina Barbieri"):
        raise WalkError("the search result beside the new check-in is not Valentina Barbieri")
    p.shot("%s-5-checkin-search.png" % size)
    press(go)
    p.wait_request("POST", "/api/staff/checkin", 200, "the check-in")

    step("change %s's plan to Open annuale, paid on the card terminal" % MEMBER)
    open_member(p, size + "-again")
    press(find(p.app, "push button", "Gestisci", "his subscription's Gestisci"))
    p.wait_request("GET", "/api/staff/subscription-plans", 200, "the plans read")
    press(find(p.app, "push button", re.compile(r"^Open annuale\b"), "the plan Open annuale"))
    p.wait_request("POST", "/api/staff/change-subscription/preview", 200, "the preview")
    press(find(p.app, "push button", "POS", "the terminal as the payment"))
    confirm = find(p.app, "push button", "Conferma e Registra Pagamento")
    p.shot("%s-6-plan-preview.png" % size)
    press(confirm)
    p.wait_request("POST", "/api/terminal/process-custom-payment", 200, "the terminal payment")
    tap = find(p.app, "push button", "Simula Carta (Test)", "the terminal waiting")
    p.shot("%s-7-terminal-waiting.png" % size)
    press(tap)
    p.wait_request("POST", "/api/terminal/simulate-payment", None, "the simulated tap")
    p.wait_request("POST", "/api/staff/change-subscription", 200, "the plan change recorded")
    p.shot("%s-8-plan-changed.png" % size)
    press(nearest(find(p.app, "push button", "Scheda completa"), "push button", "Chiudi"))
    gone(p.app, "push button", "Scheda completa", "the card to close")

    step("take the cash for Alice Caruso's personal-training pack")
    request = find(p.app, "label", re.compile(r"^Alice Caruso · Pacchetto"), "her pack request")
    press(nearest(request, "push button", "Incassato"))
    p.wait_request("POST", "/api/staff/pt-packs/requests/ptr-41/accept", 200, "the pack accepted")
    p.shot("%s-9-pack-accepted.png" % size)

    step("show the join QR code")
    press(find(p.app, "push button", "Mostra QR invito"))
    p.wait_request("GET", "/api/staff/gym-info", 200, "the gym information read")
    p.shot("%s-10-join-qr.png" % size)
    key("Escape")


def walk(p, size, *flags):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p)
    card = open_member(p, size)
    renewal_started_and_cancelled(p, size, card)
    step("%s: searched, opened, renewal started and closed" % size)
    if width >= 1440 and "--day" in flags:
        desk_day(p, size)
        step("%s: check-in, plan change on the terminal, pack paid at the desk, join QR" % size)


if __name__ == "__main__":
    run(walk)
