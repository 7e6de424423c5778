"""The owner's staff roles, walked by name in the real program (scripts/e2e-staff-roles runs it).

demo.owner signs in and opens demo.staff's sheet from the dashboard's team
list, then "Gestisci ruoli" (the roles and permissions page). "Nuovo ruolo"
named "Pulizie" starts from Reception's permissions; in its editor two
levels change ("Clienti" to "No", "Documenti e certificati" to "Vede") and
demo.staff is ticked; "Duplica" makes its copy, which is deleted after the
question, and then "Pulizie" is deleted the same way. Every step is checked
in the backend's request log. At last the window is narrowed to 800x700:
the list alone, then a role on its own page.

    staff_roles_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT
"""

import re

from atspi_walk import (WalkError, find, find_all, gone, is_checked, key, nearest, press, run, scroll_until,
                        sign_in, skip_tour, step, text_of, type_into, wait_for)

ROLES = "/api/owner/staff-roles"
ONE_ROLE = re.compile(r"/api/owner/staff-roles/[^ /]+")
CREATED = re.compile(r"20[01]")


def sign_in_owner(p):
    sign_in(p, "demo.owner", "owner", "the owner's console")
    skip_tour(p)


def editor_of(p, name, what):
    """The role editor whose name field holds `name`."""
    return wait_for(lambda: next((n for n in find_all(p.app, "text", "Nome del ruolo") if text_of(n) == name), None),
                    what)


def delete_role(p, name, deletions):
    press(find(p.app, "push button", "Elimina", "the editor's Elimina"))
    question = find(p.app, "label", re.compile(r"^Eliminare .*%s" % re.escape(name)), "the question before deleting %s" % name)
    p.shot("delete-%s.png" % name.replace(" ", "-"))
    press(nearest(question, "push button", "Elimina"))
    p.wait_request("DELETE", ONE_ROLE, 200, "%s deleted" % name, deletions)
    gone(p.app, "label", re.compile(r"^Eliminare "), "the question to close")


def walk(p, size):
    width, height = (int(v) for v in size.split("x"))
    p.resize(width, height)
    sign_in_owner(p)

    step("demo.staff's sheet from the team list")
    team = find(p.app, "label", "I tuoi trainer e staff", "the team zone")
    member = scroll_until(team, lambda: next(iter(find_all(p.app, "list item", re.compile(r"^demo\.staff, "))), None),
                          "demo.staff in the team list", up=False)
    press(member)
    manage = find(p.app, "push button", "Gestisci ruoli", "demo.staff's sheet")
    p.shot("1-staff-sheet.png")
    press(manage)
    p.wait_request("GET", ROLES, 200, "the roles read")
    find(p.app, "label", "Ruoli e permessi", "the roles page")
    p.shot("2-roles.png")

    step("Nuovo ruolo: Pulizie, from Reception's permissions")
    press(find(p.app, "push button", "Nuovo ruolo"))
    type_into(find(p.app, "text", "Nome", "the new role's name"), "Pulizie")
    press(find(p.app, "combo box", "Parti dai permessi di", "the role to start from"))
    press(find(p.app, "menu item", "Reception", "Reception among the roles"))
    note = find(p.app, "label", re.compile(r"^Parte con gli stessi permessi"), "the copy's note")
    p.shot("3-new-role.png")
    press(nearest(note, "push button", "Crea"))  # the dialog's, not the side menu's
    p.wait_request("POST", ROLES, CREATED, "Pulizie created")
    find(p.app, "radio button", "Clienti: No", "Pulizie's editor")
    p.shot("4-created.png")

    step("two levels: Clienti to No, Documenti e certificati to Vede")
    saves = p.request_count("PUT", ONE_ROLE, 200)
    for name in ("Clienti: No", "Documenti e certificati: Vede"):
        level = find(p.app, "radio button", name)
        if is_checked(level):
            raise WalkError("%s is already in force: nothing to change" % name)
        press(level)
    p.wait_request("PUT", ONE_ROLE, 200, "the two levels saved", saves + 2)
    p.shot("5-levels.png")

    step("demo.staff given the role")
    press(find(p.app, "check box", re.compile(r"^demo\.staff\b"), "demo.staff among the members"))
    p.wait_request("PUT", re.compile(r"/api/owner/staff/[^ /]+/roles"), 200, "demo.staff's roles saved")
    p.shot("6-member.png")

    step("Duplica: the copy opens, then it is deleted")
    press(find(p.app, "push button", "Duplica"))
    p.wait_request("POST", ROLES, CREATED, "the copy made", 2)
    editor_of(p, "Pulizie copia", "the copy's editor")
    p.shot("7-duplicated.png")
    delete_role(p, "Pulizie copia", 1)

    step("Pulizie deleted")
    press(find(p.app, "push button", re.compile(r"^Pulizie\b"), "Pulizie in the list"))
    editor_of(p, "Pulizie", "Pulizie's editor")
    delete_role(p, "Pulizie", 2)
    p.shot("8-deleted.png")

    step("800x700: the list alone, then a role on its own page")
    p.resize(800, 700)
    reception = find(p.app, "push button", re.compile(r"^Reception\b"), "Reception in the narrow list")
    p.shot("9-narrow-list.png")
    press(reception)
    find(p.app, "radio button", re.compile(r"^Clienti: "), "Reception on its own page")
    p.shot("10-narrow-role-page.png")


if __name__ == "__main__":
    run(walk)
