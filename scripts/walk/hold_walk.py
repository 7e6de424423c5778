"""One desk computer of scripts/e2e-two-desks: a receptionist signs in by the
fields' names, the program's log shows what its automatic printing does
(READY_PATTERN: listening on the payments channel, or dormant because another
computer is the printing desk), a screenshot is kept, and the program stays
open until the file STOP_FILE exists (the run is over).

With a command folder and a member, the desk's clerk also does what the run
asks of it, one numbered file at a time (CMD_DIR/1.cmd, 2.cmd, … each
"settle 10,04 0012-0003" or "print 10,07"), in the member's payments
("Pagamenti e scontrini", opened afresh for each): "settle" finds the
payment whose receipt is unclear ("Scontrino: esito sconosciuto" or
"Scontrino stampato, numero non letto"), opens "Riconferma scontrino",
presses "Verifica" and, when the printer's last receipt is this payment's
amount, "È questo: conferma N. …"; a printer that cannot tell its last
receipt gets the number on the paper ("Stampato: inserisci numero").
"print" prints by hand ("Stampa scontrino") a payment still waiting for its
receipt. "press 10,07 GO_FILE" is "Stampa scontrino" pressed together with
the gym's other desk: the row's menu open on its entry, CMD_DIR/N.ready
written, the press the moment GO_FILE exists; then the number the row reads,
whichever desk printed it. The answer goes to CMD_DIR/N.done ("ok verifica
N. 0012-0004", "ok typed N. 0007-0503", "ok hand N. 0030-0109", "ok pressed
N. 0012-0005 at <epoch seconds>" or "error …").

    hold_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER NAME USERNAME READY_PATTERN STOP_FILE
                 [CMD_DIR MEMBER_SEARCH MEMBER MEMBER_ID]
"""

import os
import re
import time

from atspi_walk import (WalkError, click, find, find_all, gone, is_focused, key, nearest, press, sign_in, step, type_into,
                        wait_for)
from atspi_walk import run

UNCLEAR = (", Scontrino: esito sconosciuto", ", Scontrino stampato, numero non letto")
WAITING = ", Scontrino da stampare"
MEMBER_LINE = re.compile(r"^[^,]+, \S+@\S+$")

# A payment row's amount as the program writes it ("10,04 €").
PRICE = re.compile(r"\d+,\d\d\s€")


def payment_rows(p):
    return [r for r in find_all(p.app, "list item") if PRICE.search(r.name or "")]


def row_of(p, amount, endings):
    """The first payment row of that amount ("10,04") whose spoken name ends with one of endings."""
    sum_ = re.compile(r"(?<![\d,])%s\s€" % re.escape(amount))
    for r in payment_rows(p):
        if sum_.search(r.name) and r.name.endswith(endings):
            return r
    return None


class Desk:
    def __init__(self, p, search, member, member_id):
        self.p, self.search, self.member, self.member_id = p, search, member, member_id
        self.record_open = False

    def open_record(self):
        p = self.p
        step("open %s's record" % self.member)
        field = find(p.app, "text", re.compile(r"^Cerca (per nome o email|clienti)"), "the member list's search field")
        type_into(field, self.search)

        def only_them():
            lines = find_all(p.app, "list item") + find_all(p.app, "push button", MEMBER_LINE)
            return next((l for l in lines if (l.name or "").startswith(self.member)), None)

        line = wait_for(only_them, "the list to show %s" % self.member)
        before = p.request_count("GET", "/api/staff/member/" + self.member_id, 200)
        click(line)
        p.wait_request("GET", "/api/staff/member/" + self.member_id, 200, "the member's card read", before + 1)
        press(find(p.app, "push button", "Scheda completa", "the member's card"))
        self.record_open = True

    def open_payments(self):
        """The member's payments read afresh."""
        p = self.p
        if not self.record_open:
            self.open_record()
        path = "/api/owner/clients/%s/payments" % self.member_id
        before = p.request_count("GET", path, 200)
        press(find(p.app, "push button", "Pagamenti e scontrini", "the record's payments list"))
        p.wait_request("GET", path, 200, "the member's payments read", before + 1)
        return find(p.app, "label", re.compile(r"^Pagamenti di "), "the payments list")

    def close_payments(self):
        # The title as it is now (the list may have been drawn again since it opened).
        title = find(self.p.app, "label", re.compile(r"^Pagamenti di "), "the payments list")
        press(nearest(title, "push button", "Chiudi"))
        gone(self.p.app, "label", re.compile(r"^Pagamenti di "), "the payments list to close")

    def to_row(self, amount, endings, what):
        row = wait_for(lambda: row_of(self.p, amount, endings), what)
        wanted = row.name
        click(row)
        wait_for(lambda: any(r.name == wanted and is_focused(r) for r in payment_rows(self.p)), "the keyboard on " + what, 20)
        return wanted

    def menu(self, entry):
        key("Menu")
        press(find(self.p.app, "menu item", entry, "the row's menu with " + entry))

    def settle(self, amount, paper):
        """Riconferma scontrino: "Verifica" and, when the printer's last receipt is this payment's, "È questo:
        conferma N. …"; a printer that cannot say its last receipt (the RCH) gets the number read off the
        paper ("Stampato: inserisci numero"). The number confirmed and how."""
        p = self.p
        self.open_payments()
        self.to_row(amount, UNCLEAR, "the payment of %s € whose receipt is unclear" % amount)
        self.menu("Riconferma scontrino")
        press(find(p.app, "push button", "Verifica", "the sheet's Verifica"))
        use_last = re.compile(r"^È questo: conferma N\. ")
        cannot = re.compile(r"non permette di leggere l'ultimo scontrino")
        wait_for(lambda: find_all(p.app, "push button", use_last) or find_all(p.app, "label", cannot), "the printer's answer to Verifica")
        uses = find_all(p.app, "push button", use_last)
        if uses:
            if find_all(p.app, "label", re.compile(r"^L'importo è diverso")):
                raise WalkError("the printer's last receipt is not this payment's (%s €)" % amount)
            number = use_last.sub("", uses[0].name)
            how = "verifica"
            press(uses[0])
        else:
            number = paper
            how = "typed"
            field = nearest(find(p.app, "label", "Stampato: inserisci numero", "the manual choice"), "text", None)
            type_into(field, number)
            press(find(p.app, "push button", "Conferma numero", "the typed number's confirmation"))
        gone(p.app, "push button", "Verifica", "the sheet to close")
        wait_for(lambda: row_of(p, amount, (", Scontrino N. " + number, ", Scontrino N.\u00a0" + number)),
                 "the row to read its receipt number %s" % number)
        self.close_payments()
        return "%s N. %s" % (how, number)

    def press_together(self, amount, ready, go):
        """"Stampa scontrino" of a payment waiting for its receipt, pressed at the moment the run says: the row's
        menu is opened and its entry found, then READY is written and the press waits for GO (the other desk's
        clerk is at the same point). The number the row then reads (this desk's print or the other desk's)
        and when the press went."""
        p = self.p
        self.open_payments()
        self.to_row(amount, (WAITING,), "the payment of %s € waiting for its receipt" % amount)
        key("Menu")
        entry = find(p.app, "menu item", "Stampa scontrino", "the row's menu with Stampa scontrino")
        open(ready, "w").close()
        bound = time.monotonic() + 120
        while not os.path.exists(go):
            if time.monotonic() > bound:
                raise WalkError("the other desk never got to its press")
            time.sleep(0.0005)
        pressed = time.time()
        press(entry)
        sum_ = re.compile(r"(?<![\d,])%s\s€" % re.escape(amount))
        number = re.compile(r"Scontrino N\.\s(\d{4}-\d{4})$")

        def numbered():
            return next((r for r in payment_rows(p) if sum_.search(r.name) and number.search(r.name)), None)

        try:
            row = wait_for(numbered, "the row to read its receipt number", 30)
        except WalkError:
            # The list as the backend has it now.
            self.close_payments()
            self.open_payments()
            row = wait_for(numbered, "the row read again to show its receipt number")
        got = number.search(row.name).group(1)
        self.close_payments()
        return "pressed N. %s at %.6f" % (got, pressed)

    def print_by_hand(self, amount):
        p = self.p
        self.open_payments()
        self.to_row(amount, (WAITING,), "the payment of %s € waiting for its receipt" % amount)
        self.menu("Stampa scontrino")
        row = wait_for(lambda: next((r for r in payment_rows(p) if re.search(r"(?<![\d,])%s\s€" % re.escape(amount), r.name)
                                     and re.search(r"Scontrino N\.\s(\d{4}-\d{4})$", r.name)), None),
                       "the row to read its receipt number")
        number = re.search(r"(\d{4}-\d{4})$", row.name).group(1)
        self.close_payments()
        return "hand N. " + number


def walk(p, name, username, ready, stop, cmds=None, search=None, member=None, member_id=None):
    p.resize(1440, 900)
    sign_in(p, username, r"staff/members", "the desk after signing in")
    p.wait_log(ready, "%s: its automatic printing (%s)" % (name, ready))
    step("%s: ready" % name)
    p.shot("%s-ready.png" % name)
    desk = Desk(p, search, member, member_id) if cmds else None
    n = 1
    while not os.path.exists(stop):
        order = os.path.join(cmds, "%d.cmd" % n) if cmds else None
        if not order or not os.path.exists(order):
            time.sleep(0.1)
            continue
        what, amount, *paper = open(order).read().split()
        step("%s: %s %s €" % (name, what, amount))
        try:
            if what == "settle":
                answer = "ok " + desk.settle(amount, paper[0] if paper else None)
            elif what == "press":
                answer = "ok " + desk.press_together(amount, os.path.join(cmds, "%d.ready" % n), paper[0])
            else:
                answer = "ok " + desk.print_by_hand(amount)
        except Exception as error:  # said to the run, which stops
            p.shot("%s-failed-%d.png" % (name, n))
            answer = "error %s" % error
        with open(os.path.join(cmds, "%d.done" % n), "w") as done:
            done.write(answer + "\n")
        if answer.startswith("error"):
            raise WalkError(answer)
        if n == 1:
            p.shot("%s-settled.png" % name)
        n += 1
    p.shot("%s-end.png" % name)


if __name__ == "__main__":
    run(walk)
