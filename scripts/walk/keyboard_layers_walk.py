"""Pictures of the layers the keyboard and a screen reader meet, in the real
program, by name (scripts/screenshot-keyboard-layers runs it).

    keyboard_layers_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER owner|desk WIDTHxHEIGHT LOOK

owner: demo.owner opens "Turni" from the sidebar at 1440x900 (the sidebar
marks "Turni"), then the window takes the size: turni-<tag>.png; the planner's
member filter opens its menu over the page: menu-<tag>.png (the menu has the
keyboard; Escape closes it).
desk: demo.staff's register at 1040x900 (register-1040x900-<look>.png) and at
the size (register-<tag>.png); "Registra cliente", then Return on the birth
date field opens the date picker, which has the keyboard:
date-picker-<tag>.png; Escape closes it and the focus is back on the field.
"""

import re

from atspi_walk import (WalkError, click, find, find_all, focus, gone, is_focused, key, press, run, sign_in, skip_tour,
                        standing, step, wait_for)

SHIFTS = re.compile(r"/api/owner/shifts(?:\?[^ ]*)?")


def focused(p, what):
    """The node that has the keyboard focus."""
    def found():
        for n in find_all(p.app):
            if is_focused(n):
                return n
        return None
    return wait_for(found, what)


def owner(p, width, height, tag):
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(1440, 900)
    skip_tour(p)
    standing(p, "the console in its place")
    read = p.request_count("GET", SHIFTS, 200)
    press(find(p.app, "push button", "Turni", "the sidebar's Turni"))
    p.wait_request("GET", SHIFTS, 200, "the shifts read for the planner", read + 1)
    p.resize(width, height)
    standing(p, "the planner in its place")
    p.shot("turni-%s.png" % tag)
    step("turni-%s" % tag)
    pill = find(p.app, None, re.compile(r"^Tutti"), "the planner's member filter")
    click(pill)
    menu = find(p.app, "popup menu", None, "the member menu")
    wait_for(lambda: is_focused(menu) or any(is_focused(n) for n in find_all(menu)), "the menu with the keyboard")
    p.still(menu, "the menu in its place")
    p.shot("menu-%s.png" % tag)
    step("menu-%s" % tag)
    key("Escape")
    gone(p.app, "popup menu", None, "the menu to close")


def desk(p, width, height, tag, look):
    p.resize(1200, 800)
    sign_in(p, "demo.staff", "staff/members", "the desk")
    find(p.app, None, re.compile(r"^[0-9]+ clienti totali$"), "the register read")
    p.resize(1040, 900)
    standing(p, "the desk at 1040x900 in its place")
    p.shot("register-1040x900-%s.png" % look)
    step("register-1040x900-%s" % look)
    p.resize(width, height)
    standing(p, "the desk in its place")
    p.shot("register-%s.png" % tag)
    step("register-%s" % tag)
    press(find(p.app, "push button", re.compile(r"^Registra( cliente)?$"), "Registra"))
    field = find(p.app, "text", re.compile(r"^Data di Nascita"), "the birth date field")
    focus(field)
    key("Return")
    picker = find(p.app, "table", "Data di nascita", "the date picker")
    wait_for(lambda: is_focused(picker), "the date picker with the keyboard")
    p.still(picker, "the picker in its place")
    p.shot("date-picker-%s.png" % tag)
    step("date-picker-%s: focused on %r" % (tag, focused(p, "the focused control").name))
    key("Escape")
    gone(p.app, "table", "Data di nascita", "the picker to close")
    back = focused(p, "the focus after the picker")
    step("after Escape the focus is on %r" % back.name)
    if not back.name.startswith("Data di Nascita"):
        raise WalkError("the focus went to %r, not back to the birth date field" % back.name)


def walk(p, which, size, look):
    width, height = (int(v) for v in size.split("x"))
    tag = "%s-%s" % (size, look)
    if which == "owner":
        owner(p, width, height, tag)
    else:
        desk(p, width, height, tag, look)


if __name__ == "__main__":
    run(walk)
