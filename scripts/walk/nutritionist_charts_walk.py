"""The nutritionist's charts of a client, walked by name in the real program
for their pictures (scripts/screenshot-nutritionist-charts runs it).

demo.nutri searches the client list for Giulia Rossi and opens her record
with Enter, opens "Grafici Progressi", reaches the period buttons with Tab
(the record scrolls them into view) and takes a picture of the weight chart,
then turns the wheel until the diet consistency chart is wholly in view and
takes another. Every wait is on the program's log, the backend's request log
or the accessibility tree.

    nutritionist_charts_walk.py BINARY LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT
"""

import re

import pyatspi

from atspi_walk import find, find_all, key, press, run, scroll_until, sign_in, step, tab_to, type_into, wait_for

GIULIA = "Giulia Rossi"


def inside(p, node):
    """True when the node lies wholly inside the program's window."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    frame = p.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.width > 0 and box.height > 0 and box.x >= frame.x and box.y >= frame.y and
            box.x + box.width <= frame.x + frame.width and box.y + box.height <= frame.y + frame.height)


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in(p, "demo.nutri", "nutritionist", "the nutritionist's clients")

    step("open %s from the client list" % GIULIA)
    type_into(find(p.app, "text", re.compile(r"^Cerca clienti"), "the client search"), "giulia")
    wait_for(lambda: [n.name for n in find_all(p.app, "list item", re.compile(r"^[A-Z]\w+ \w+"))
                      if n.name.startswith("Giulia")] == [GIULIA], "the list to show %s alone" % GIULIA)
    row = find(p.app, "list item", GIULIA)
    tab_to(row.parent, 8)
    key("Return")
    p.wait_request("GET", re.compile(r"/api/nutritionist/client/[^ /]+/diet-consistency"), 200, "her charts read")

    step("Grafici Progressi, the weight chart in view")
    press(find(p.app, "push button", "Grafici Progressi", "the charts section"))
    weight = find(p.app, "chart", re.compile(r"^Andamento Peso"), "the weight chart")
    tab_to(find(p.app, "push button", "Mese", "the period buttons"), 60)
    scroll_until(weight, lambda: inside(p, weight), "the weight chart wholly in view", up=False)
    p.shot("%dx%d-1-weight.png" % (width, height))

    step("the diet consistency chart in view")
    diet = find(p.app, "chart", "Costanza Dieta", "the diet consistency chart")
    scroll_until(weight, lambda: inside(p, diet), "the diet consistency chart wholly in view", up=False)
    p.shot("%dx%d-2-consistency.png" % (width, height))


if __name__ == "__main__":
    run(walk)
