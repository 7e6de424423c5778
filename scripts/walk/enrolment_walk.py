"""The desk's enrolment wizard, by name (scripts/screenshot-enrolment runs it).

demo.staff signs in through the sign-in page's fields; at 1440x900 the desk
is pictured once its controls stand in place (real-desk-1440x900.png), the
header's "Registra" opens the wizard, pictured once its card is drawn still
(real-enrol-1440x900.png), then the window narrows to 800x700 with the
wizard open (real-enrol-800x700.png).

    enrolment_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER
"""

from atspi_walk import card_of, find, press, run, sign_in, standing, step

TITLE = "Registra cliente"


def walk(p):
    p.resize(1200, 800)
    sign_in(p, "demo.staff", "staff/members", "the desk")
    p.resize(1440, 900)
    standing(p, "the desk in its place")
    p.shot("real-desk-1440x900.png")
    step("real-desk-1440x900")
    press(find(p.app, "push button", "Registra", "the desk's Registra"))
    title = find(p.app, "label", TITLE, "the enrolment wizard")
    p.still(card_of(title), "the wizard drawn")
    p.shot("real-enrol-1440x900.png")
    step("real-enrol-1440x900")
    p.resize(800, 700)
    title = find(p.app, "label", TITLE, "the wizard at 800x700")
    standing(p, "the wizard in its place at 800x700")
    p.still(card_of(title), "the wizard drawn at 800x700")
    p.shot("real-enrol-800x700.png")
    step("real-enrol-800x700")


if __name__ == "__main__":
    run(walk)
