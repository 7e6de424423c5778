"""The owner's shift planner in the real program, by name (scripts/screenshot-shifts
runs it with PROGRAM=1).

demo.owner signs in through the sign-in page's fields, the welcome tour is
skipped with its "Salta per ora" and the console pictured (owner-console.png);
"Turni" in the sidebar opens the planner (owner-planner.png at 1440x900,
owner-planner-900x700.png). Every picture is taken once the page's controls
stand in their places.

    shifts_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER
"""

import re

from atspi_walk import find, press, run, sign_in, skip_tour, standing, step


SHIFTS = re.compile(r"/api/owner/shifts(?:\?[^ ]*)?")


def walk(p):
    p.resize(1200, 800)
    sign_in(p, "demo.owner", "owner", "the owner's console")
    p.resize(1440, 900)
    skip_tour(p)
    standing(p, "the console in its place")
    p.shot("owner-console.png")
    step("owner-console")
    # The console switches its branch in place (the router stays at /owner).
    read = p.request_count("GET", SHIFTS, 200)
    press(find(p.app, "push button", "Turni", "the sidebar's Turni"))
    p.wait_request("GET", SHIFTS, 200, "the shifts read for the planner", read + 1)
    standing(p, "the planner in its place")
    p.shot("owner-planner.png")
    step("owner-planner")
    p.resize(900, 700)
    standing(p, "the planner at 900x700 in its place")
    p.shot("owner-planner-900x700.png")
    step("owner-planner-900x700")


if __name__ == "__main__":
    run(walk)
