"""The large gym in the real program, by name (scripts/screenshot-large-gym
runs it against the demo backend started with --large-gym).

demo.owner: the CRM, the year of desk payments, the longest conversation
(a year of messages with the desk) and a month of lessons; demo.staff: the
desk with its client register. Each at 1440x900 and 1000x700, in the look
the walk is given ("dark" or "light", switched in the owner's or the
staff member's settings when light). Every wait is on the accessibility
tree or the program's pixels.

    large_gym_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER ROLE LOOK
"""

import re

from atspi_walk import (bring_into_view, click, find, find_all, gone, press, run, sign_in, skip_tour, standing, step,
                        wait_for)
import atspi_walk

SIZES = ((1440, 900), (1000, 700))


def shot(p, name):
    p.shot(name + ".png")
    step(name)


def revenue_card(p, label):
    """The label of a source's card in the month's revenue sheet, opened from the
    dashboard's month card (the compact dashboard folds its zone)."""
    header = find(p.app, "push button", re.compile(r"^Operazioni, Ricavi e metriche aziendali"), "the revenue zone")
    bring_into_view(header, "the revenue zone's header in view")
    if not [n for n in find_all(p.app, "label", "Ricavi Mensili") if atspi_walk._box(n)[3] > 0]:
        press(header)
    month = wait_for(lambda: next(iter(n for n in find_all(p.app, "push button", re.compile("^Ricavi Mensili"))
                                       if atspi_walk._box(n)[3] > 0), None), "the month's revenue")
    bring_into_view(month, "the month's revenue in view")
    press(month)
    card = wait_for(lambda: next(iter(n for n in find_all(p.app, "label", label)
                                      if atspi_walk._box(n)[3] > 0), None), "the %s card laid out" % label)
    bring_into_view(card, "the %s card in view" % label)
    return card


def close_top(p, what):
    """Presses the close button of the sheet on top (the last showing "Chiudi")."""
    closes = [n for n in find_all(p.app, "push button", re.compile("^Chiudi")) if atspi_walk._box(n)[3] > 0]
    if not closes:
        raise atspi_walk.WalkError("no close button for " + what)
    press(closes[-1])


def light_look(p):
    """Switches the look to light in the owner's settings ("Tema chiaro") and closes them."""
    step("the light look")
    press(find(p.app, "push button", "Impostazioni", "the settings"))
    section = wait_for(lambda: next(iter(n for n in find_all(p.app, None, re.compile("^Preferenze"))
                                         if atspi_walk._box(n)[3] > 0 and n.getRoleName() != "label"), None),
                       "the preferences section")
    press(section)
    switch = wait_for(lambda: next(iter(n for n in find_all(p.app, None, re.compile("^Tema chiaro"))
                                        if atspi_walk._box(n)[3] > 0 and n.getRoleName() != "label"), None),
                      "the light look's switch")
    press(switch)
    # The page is built again with the new look: its new switch says on.
    wait_for(lambda: [n for n in find_all(p.app, "check box", re.compile("^Tema chiaro")) if atspi_walk.is_checked(n)],
             "the light look on")
    close_top(p, "the settings")
    gone(p.app, None, re.compile("^Tema chiaro"), "the settings to close")


def owner(p, look):
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    p.resize(1440, 900)
    skip_tour(p)
    standing(p, "the dashboard")
    if look == "light":
        light_look(p)
    for width, height in SIZES:
        size = "%dx%d" % (width, height)
        p.resize(width, height)
        # The CRM of 5,000 members.
        press(find(p.app, "push button", "CRM", "the sidebar's CRM"))
        p.wait_request("GET", "/api/owner/crm/bundle", 200, "the CRM bundle")
        standing(p, "the CRM at " + size)
        shot(p, "owner-crm-%s-%s" % (size, look))
        # The year of payments taken at the desk.
        press(find(p.app, "push button", "Dashboard", "the sidebar's Dashboard"))
        standing(p, "the dashboard at " + size)
        read = p.request_count("GET", "/api/owner/payouts", 200)
        card = revenue_card(p, "Cash")
        click(card)
        p.wait_request("GET", "/api/owner/payouts", 200, "the book read", read + 1)
        find(p.app, "push button", re.compile("^Tutti"), "the month chips")
        standing(p, "the payments at " + size)
        shot(p, "owner-payments-year-%s-%s" % (size, look))
        close_top(p, "the payments")
        gone(p.app, "push button", re.compile("^Tutti"), "the payments sheet to close")
        close_top(p, "the month's revenue")
        gone(p.app, "label", "Pagamenti Cash", "the month's sheet to close")
        # The longest conversation: a year of messages with the desk.
        quick = [n for n in find_all(p.app, "push button", "Chiara Galli") if atspi_walk._box(n)[3] > 0]
        if quick:
            press(quick[0])
        else:
            # A compact shell has no quick messages: the inbox, then the conversation.
            press(find(p.app, "push button", re.compile("^Messaggi"), "the messages"))
            row = wait_for(lambda: next(iter(n for n in find_all(p.app, None, re.compile("^Chiara Galli"))
                                             if atspi_walk._box(n)[3] > 0 and n.getRoleName() != "label"), None),
                           "the desk's conversation in the inbox")
            click(row)
        find(p.app, "text", "Messaggio", "the conversation's composer")
        standing(p, "the conversation at " + size)
        shot(p, "owner-long-chat-%s-%s" % (size, look))
        close_top(p, "the conversation")
        gone(p.app, "text", "Messaggio", "the conversation to close")
        # A month of lessons.
        press(find(p.app, "push button", "Corsi", "the sidebar's Corsi"))
        press(find(p.app, "push button", "Mese", "the month view"))
        standing(p, "the month of lessons at " + size)
        shot(p, "owner-lessons-month-%s-%s" % (size, look))


def staff(p, look):
    if look == "light":
        # The desk's settings have no look of their own: the owner switches it, signs out, the desk signs in.
        sign_in(p, "demo.owner", "owner", "the owner's dashboard")
        p.resize(1440, 900)
        skip_tour(p)
        light_look(p)
        press(find(p.app, "push button", "Esci", "the sign-out"))
        confirm = [n for n in find_all(p.app, "push button", "Esci") if atspi_walk._box(n)[3] > 0]
        if len(confirm) > 1:
            press(confirm[-1])
        p.wait_log(r"\[Router\] at /login", "the sign-in page again")
    sign_in(p, "demo.staff", "staff/members", "the desk")
    p.resize(1440, 900)
    standing(p, "the desk")
    for width, height in SIZES:
        size = "%dx%d" % (width, height)
        p.resize(width, height)
        find(p.app, "list item", re.compile("^Giulia Rossi"), "the register's first member")
        standing(p, "the desk's register at " + size)
        shot(p, "staff-desk-register-%s-%s" % (size, look))


def walk(p, role, look):
    p.resize(1200, 800)
    owner(p, look) if role == "owner" else staff(p, look)


if __name__ == "__main__":
    run(walk)
