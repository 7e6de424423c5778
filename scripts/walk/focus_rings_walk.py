"""Pictures of the focus ring where the keyboard now reaches, in the real
program, by name (scripts/screenshot-focus-rings runs it).

    focus_rings_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER trainer|desk|crm WIDTHxHEIGHT LOOK

trainer: demo.trainer opens the first client of the list with Return; Tab
reaches the record's "Allenamenti / Progresso / Note" and the right arrow
chooses "Progresso": record-tabs-<tag>.png (the ring on "Progresso").
desk: demo.staff's register; Tab reaches its rows and the down arrow moves to
the second: register-row-<tag>.png (the ring around that row).
crm: demo.owner opens "CRM"; Tab reaches the filter chips and the right
arrow (or Tab) goes on to the next chip: crm-chip-<tag>.png.
"""

import re

from atspi_walk import (WalkError, find, find_all, is_focused, key, press, run, sign_in, skip_tour, standing, step,
                        tab_to, wait_for)


def focused(p, what):
    def found():
        for n in find_all(p.app):
            if is_focused(n):
                return n
        return None
    return wait_for(found, what)


def trainer(p, width, height, tag):
    p.resize(width, height)
    sign_in(p, "demo.trainer", "trainer", "the trainer's console")
    standing(p, "the console in its place")
    row = find(p.app, "list item", None, "a client's row")
    tab_to(row, 60)
    key("Return")
    tabs = find(p.app, "page tab", "Allenamenti", "the record's tabs")
    tab_to(tabs, 60)
    key("Right")
    wait_for(lambda: is_focused(find(p.app, "page tab", "Progresso")) or
             focused(p, "the focus").name.startswith("Progresso"), "the ring on Progresso")
    standing(p, "the record in its place")
    p.shot("record-tabs-%s.png" % tag)
    step("record-tabs-%s: focused on %r" % (tag, focused(p, "the focused control").name))


def desk(p, width, height, tag):
    p.resize(width, height)
    sign_in(p, "demo.staff", "staff/members", "the desk")
    find(p.app, None, re.compile(r"^[0-9]+ clienti totali$"), "the register read")
    standing(p, "the desk in its place")
    row = find(p.app, "list item", None, "a register row")
    tab_to(row, 60)
    key("Down")
    standing(p, "the register in its place")
    p.shot("register-row-%s.png" % tag)
    step("register-row-%s: focused on %r" % (tag, focused(p, "the focused control").name))


def crm(p, width, height, tag):
    p.resize(1440, 900)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    try:
        skip_tour(p)
    except WalkError:
        pass
    p.resize(width, height)
    press(find(p.app, "push button", "CRM", "the CRM"))
    find(p.app, "label", "Pagamenti in scadenza", "the CRM's page")
    chip = find(p.app, "radio button", None, "a filter chip")
    tab_to(chip, 80)
    key("Right")
    standing(p, "the CRM in its place")
    p.shot("crm-chip-%s.png" % tag)
    step("crm-chip-%s: focused on %r" % (tag, focused(p, "the focused control").name))


def walk(p, which, size, look):
    width, height = (int(v) for v in size.split("x"))
    tag = "%s-%s" % (size, look)
    {"trainer": trainer, "desk": desk, "crm": crm}[which](p, width, height, tag)


if __name__ == "__main__":
    run(walk)
