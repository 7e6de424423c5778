"""The progress page and the weight log, walked by name in the real program
(scripts/e2e-progress runs it against the demo backend).

As demo.client: signs in, skips the home tour, opens "I Miei Progressi" from
the records panel's "Progressi", switches to "Anno", rests the mouse on a
point of the weight chart, sets a goal of 62,5 kg through "Obiettivo peso",
and logs 63,1 kg for the day before the one the dialog offers, chosen in the
date picker with the keyboard (Left) and its "OK". The program's log and the
backend's request log confirm both saves. As demo.nuovo (nothing logged):
the page opens from the start card's "Registra il peso".

    progress_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER WIDTHxHEIGHT USER
"""

import re
import subprocess

import pyatspi

from atspi_walk import (WalkError, find, find_all, focus, gone, key, nearest, press, run, sign_in, skip_tour, step,
                        type_into, wait_for)

DAY = re.compile(r"^(\d\d) / (\d\d) / (\d{4})$")


def rest_mouse_on(node):
    """The mouse rests on the middle of a node, where the accessibility tree places it."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2)], check=True)


def open_progress(p):
    """The records panel's "Progressi" (on a narrow home, the metrics card that leads there)."""
    entry = wait_for(lambda: next(iter(find_all(p.app, "push button", "Progressi")), None)
                     or next(iter(find_all(p.app, "push button", re.compile(r"^METRICHE, .*PROGRESSI"))), None),
                     "the way to the progress page")
    press(entry)
    find(p.app, "label", "I Miei Progressi", "the progress page")


def shown_day(p):
    label = find(p.app, "label", DAY, "the weighing's day")
    return label.name


def client(p, size):
    sign_in(p, "demo.client", "home", "the client's home")
    skip_tour(p, "Salta")

    step("I Miei Progressi, then Anno")
    open_progress(p)
    find(p.app, "chart", "Peso", "the weight chart")
    p.shot("%s-1-page-month.png" % size)
    reads = p.request_count("GET", re.compile(r"/api/client/[^ ]+"), 200)
    press(find(p.app, "push button", "Anno", "the period Anno"))
    p.wait_request("GET", re.compile(r"/api/client/[^ ]+"), 200, "the year read", reads + 1)
    find(p.app, "label", "Ultimo anno", "the page on the last year")
    points = wait_for(lambda: find_all(p.app, "list item", re.compile(r"^Peso, ")), "the weight chart's points")
    rest_mouse_on(points[len(points) // 2])
    p.shot("%s-2-year-hover.png" % size)

    step("Obiettivo peso: 62,5 kg")
    press(find(p.app, "push button", "Obiettivo peso", "the goal ring"))
    goal = find(p.app, "text", "Obiettivo peso", "the goal field")
    type_into(goal, "62,5")
    p.shot("%s-3-goal-dialog.png" % size)
    press(nearest(goal, "push button", "Salva"))
    p.wait_log(r"\[Progress\] weight goal saved", "the goal saved")
    p.wait_request("POST", "/api/client/weight-goal", 200, "the goal at the backend")
    find(p.app, "label", re.compile(r"^Obiettivo 62,5 kg"), "the new goal on the page")
    p.shot("%s-4-goal-saved.png" % size)

    step("Registra peso: 63,1 kg for the day before, picked with the keyboard")
    press(find(p.app, "push button", re.compile(r"^Registra( peso)?$"), "Registra peso"))
    find(p.app, "label", "Registra Peso", "the weight dialog")
    offered = shown_day(p)
    press(find(p.app, "push button", "Scegli il giorno", "the day's picker"))
    picker = find(p.app, None, "Giorno della pesata", "the date picker")
    focus(picker)
    key("Left")
    # "OK" rather than Return: on a loaded machine a key can repeat, and a
    # repeated Return would reach the weight field once the picker closed.
    press(nearest(picker, "push button", "OK"))
    gone(p.app, None, "Giorno della pesata", "the date picker to close")
    wait_for(lambda: shown_day(p) != offered, "the day before %s in the dialog" % offered)
    chosen = shown_day(p)
    day, month, year = DAY.match(chosen).groups()
    type_into(find(p.app, "text", "Peso", "the weight field"), "63,1")
    p.shot("%s-5-log-day-before.png" % size)
    press(find(p.app, "push button", "Salva peso"))
    p.wait_log(r"\[Progress\] weight logged for %s-%s-%s" % (year, month, day), "the weight logged for %s" % chosen)
    p.wait_request("POST", "/api/client/log-weight", 200, "the weight at the backend")
    gone(p.app, "label", "Registra Peso", "the weight dialog to close")
    p.wait_request("GET", "/api/client/strength-progress", 200, "the strength progress read")
    p.shot("%s-6-logged.png" % size)
    step("%s: Anno, hover, goal and the day before's weight as demo.client" % size)


def newcomer(p, size):
    sign_in(p, "demo.nuovo", "home", "the newcomer's home")
    start = find(p.app, "push button", re.compile(r"^Registra il peso(, |$)"), "the start card's Registra il peso")
    # The home tour shows only the parts of the home there are: a newcomer's may have none.
    if re.search(r"\[HomeTour\] started", p.log_text()):
        skip_tour(p, "Salta")
    step("the start card's Registra il peso opens the empty page")
    press(start)
    find(p.app, "label", "I Miei Progressi", "the progress page")
    p.shot("%s-7-new-client.png" % size)
    step("%s: the empty page as demo.nuovo" % size)


def walk(p, size, user):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    if user == "demo.client":
        client(p, size)
    elif user == "demo.nuovo":
        newcomer(p, size)
    else:
        raise WalkError("no walk for %s" % user)


if __name__ == "__main__":
    run(walk)
