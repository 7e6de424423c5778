"""A keyboard-only walk of one role in the real program, by accessible name
(scripts/keyboard-walk runs it per role, size and run).

    keyboard_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER USER WIDTHxHEIGHT RUN

Keys only: xdotool presses Tab, Shift+Tab, Return, Escape and the arrows on
the program's window; no click and no action through the accessibility tree.
The tree is only read: to know which control has the focus and where it is.
The walk signs in by typing into the focused fields, skips a welcome tour
with Escape, reaches every sidebar page of the role with Tab and opens it
with Return, opens a sheet and closes it with Escape, opens a row of a list
with Return, and chooses from a menu with the arrows and Return. After every
step some control inside the window has the focus (the focused node, its
place within the window's). A step that fails is told and counted, and the
walk goes on; the last line gives the steps and the failures.
"""

import os
import re
import sys
import time

import pyatspi

from atspi_walk import WalkError, find_all, key, nodes, run, step, type_text, wait_for

# The controls a keyboard user lands on (a filler or a plain label is no stop of its own).
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "page tab", "link", "menu item",
                 "combo box", "text", "password text", "entry", "spin button", "slider", "list item", "list",
                 "table cell", "table", "tree item", "push button menu", "check menu item", "radio menu item",
                 "popup menu", "menu", "tree", "tree table", "scroll bar"}

# Per role: where it lands, how its welcome tour is skipped, its ways between
# pages, a sheet (the page it is on, its opener), a list row (page, the list's
# name), a menu (page, its opener). A value that differs by the window's size
# is a {"wide": ..., "compact": ...} pair: a wide window has the sidebar (its
# gear opens the settings over the window), a compact one the bottom bar and
# the icons at the top right, which the client's and the trainer's shells show
# on their home only (those pages come first), and where the nutritionist's,
# the staff's and the owner's "Account" opens the account menu.
ROLES = {
    "demo.client": {
        "landing": "home", "tour": True,
        "pages": {"wide": ["Dieta", "Community", "Profilo", "Prenota", "Classifica", "Amici", "Veyla", "Impostazioni",
                           "Home"],
                  "compact": ["Amici", "Classifica", "Home", "Dieta", "Community", "Profilo", "Home"]},
        "sheet": ("Home", re.compile(r"^Registra il peso$")),
        "row": ("Messaggi", re.compile(r"")),
        "menu": ("Home", re.compile(r"^Altro$")),
    },
    "demo.trainer": {
        "landing": "trainer", "tour": False,
        "pages": {"wide": ["Allenamenti", "Corsi", "Community", "Profilo", "Richieste", "Turni", "Veyla", "Impostazioni",
                           "Utenti"],
                  "compact": ["Richieste", "Allenamenti", "Community", "Profilo", "Utenti"]},
        "sheet": {"wide": ("Utenti", re.compile(r"^Link invito$")),
                  "compact": ("Utenti", re.compile(r"^Invita un cliente con un link$"))},
        "row": ("Utenti", re.compile(r"^Clienti$")),
        "menu": {"wide": ("Turni", re.compile(r"^Tutti")), "compact": ("Utenti", re.compile(r"^Filtri"))},
    },
    "demo.nutri": {
        "landing": "nutritionist", "tour": False,
        "pages": {"wide": ["Agenda", "Community", "Profilo", "Richieste", "Veyla", "Impostazioni", "Clienti"],
                  "compact": ["Agenda", "Community", "Profilo", "Clienti"]},
        "sheet": ("Agenda", re.compile(r"^Nuova consulenza$")),
        "row": ("Clienti", re.compile(r"^Clienti$")),
        "menu": {"wide": ("Clienti", re.compile(r"^Filtri")), "compact": ("Clienti", re.compile(r"^Account$"))},
    },
    "demo.staff": {
        "landing": "staff/members", "tour": False,
        "pages": {"wide": ["Documenti", "Corsi", "Agenda team", "Turni", "Veyla", "Impostazioni", "Utenti"],
                  "compact": ["Documenti", "Corsi", "Utenti"]},
        "sheet": ("Utenti", re.compile(r"^Registra( cliente)?$")),
        "row": ("Utenti", re.compile(r"^Clienti$")),
        "menu": {"wide": ("Turni", re.compile(r"^Tutti")), "compact": ("Utenti", re.compile(r"^Account$"))},
    },
    "demo.owner": {
        "landing": "owner", "tour": True,
        "pages": {"wide": ["CRM", "Strutture", "Corsi", "Community", "Profilo", "Agenda team", "Turni", "Veyla",
                           "Impostazioni", "Dashboard"],
                  "compact": ["CRM", "Strutture", "Corsi", "Community", "Profilo", "Dashboard"]},
        "sheet": ("Dashboard", re.compile(r"^\+ Nuovo pacchetto$")),
        "row": ("CRM", None),
        "menu": {"wide": ("Turni", re.compile(r"^Tutti")), "compact": ("Dashboard", re.compile(r"^Account$"))},
    },
}


def for_size(value, wide):
    """A role's value for this size (a {"wide", "compact"} pair, or one for both)."""
    if isinstance(value, dict) and set(value) == {"wide", "compact"}:
        return value["wide" if wide else "compact"]
    return value


SIDEBAR_RIGHT = 250  # the sidebar's entries lie left of this, in the window's coordinates (a wide window)
WIDE_MIN = 1025  # a window this wide has the sidebar; a narrower one the bottom bar and the icons at the top right


class Tally:
    def __init__(self, user, size, run_no):
        self.user, self.size, self.run_no = user, size, run_no
        self.steps = 0
        self.failures = []

    def fail(self, what):
        self.failures.append(what)
        step("FAULT %s" % what)


def box(node, coords=pyatspi.DESKTOP_COORDS):
    b = node.queryComponent().getExtents(coords)
    return (b.x, b.y, b.width, b.height)


def told(node):
    if node is None:
        return "nothing"
    try:
        x, y, w, h = box(node)
        return "[%s] %r at %d,%d %dx%d" % (node.getRoleName(), (node.name or "")[:70], x, y, w, h)
    except Exception:
        return "a node gone"


def focused_node(p):
    """The node with the keyboard focus, in any of the program's windows (a menu is one):
    the innermost focused control (a list and its current row, a menu and its item are
    both focused; the row, the item is where the keyboard is). A focused node below it
    that is no control is not where the keyboard is: a text area's viewport reads as
    focused with its area (its focus goes to the area), a filler a screen reader skips."""
    def first_focused_below(root, skip_root):
        for n in nodes(root):
            if skip_root:
                skip_root = False
                continue
            try:
                if n.getState().contains(pyatspi.STATE_FOCUSED):
                    return n
            except Exception:
                continue
        return None
    found = first_focused_below(p.app, False)
    chain = [found] if found is not None else []
    for _ in range(16):
        inner = first_focused_below(found, True) if found is not None else None
        if inner is None:
            break
        found = inner
        chain.append(found)
    for n in reversed(chain):
        try:
            if n.getRoleName() in CONTROL_ROLES:
                return n
        except Exception:
            continue
    return found


def focus_inside(p, node):
    """The node is a control placed within the window (a pop-up menu within the screen)."""
    try:
        if node.getRoleName() not in CONTROL_ROLES:
            return False
        x, y, w, h = box(node)
        fx, fy, fw, fh = box(p.frame)
        if w <= 0 or h <= 0:
            return False
        cx, cy = x + w // 2, y + h // 2
        return fx <= cx < fx + fw and fy <= cy < fy + fh
    except Exception:
        return False


def check_focus(p, t, what):
    """Counts a step: some control inside the window has the focus (waits for a
    scroll that brings it into view to end)."""
    t.steps += 1
    last = [None]

    def ok():
        n = focused_node(p)
        last[0] = n
        return n if n is not None and focus_inside(p, n) else None
    try:
        n = wait_for(ok, "", 8)
        step("%s: the focus on %s" % (what, told(n)))
        return n
    except WalkError:
        t.fail("%s: no control inside the window has the focus (the focus: %s)" % (what, told(last[0])))
        return None


def reach(p, match, what, limit=160):
    """Presses Tab (a few), then Shift+Tab, then Tab again, until one of the
    showing nodes that match (match(node) is true) has the focus; returns it,
    or None when the keys do not reach one."""
    candidates = [n for n in nodes(p.app) if match(n)]
    if not candidates:
        return None

    def hit():
        for n in candidates:
            try:
                if n.getState().contains(pyatspi.STATE_FOCUSED):
                    return n
            except Exception:
                continue
        return None
    if hit():
        return hit()
    for direction, count in (("Tab", 14), ("shift+Tab", 50), ("Tab", limit)):
        for _ in range(count):
            key(direction)
            try:
                return wait_for(hit, "", 0.3)
            except WalkError:
                continue
    return None


def named(pattern, role=None, sidebar=None, frame=None):
    def match(n):
        try:
            if role and n.getRoleName() != role:
                return False
            if not pattern.search(n.name or ""):
                return False
            if sidebar is not None:
                return in_navigation(n, frame) == sidebar
            return True
        except Exception:
            return False
    return match


def in_navigation(n, frame):
    """The node is one of the window's ways between pages: the sidebar (wide
    window), the bottom bar or the icons at the top right (compact window)."""
    x, y, w, h = box(n)
    fx, fy, fw, fh = box(frame)
    x, y = x - fx, y - fy
    if fw >= WIDE_MIN:
        return x < SIDEBAR_RIGHT
    # Only within the window's bands: a control scrolled out below or above
    # the window is the page's, not the bars'.
    middle = y + h // 2
    return fh - 110 < middle <= fh or (0 <= middle < 60 and x > fw // 2)


def entry_pattern(name):
    return re.compile(r"^%s(, \d+)?$" % re.escape(name))


def router_lines(p):
    return re.findall(r"\[Router\] at (\S+)", p.log_text())


def fingerprint(p):
    """What the window shows, roughly: the names and roles of its first levels."""
    out = set()
    level = [p.frame]
    for _ in range(9):
        below = []
        for n in level:
            try:
                out.add((n.getRoleName(), n.name))
                below.extend(c for c in (n.getChildAtIndex(i) for i in range(min(n.childCount, 60))) if c is not None)
            except Exception:
                continue
        level = below
    try:
        out.add(("windows", p.app.childCount))
    except Exception:
        pass
    return frozenset(out)


def full_fingerprint(p):
    """What the window shows, every showing node's role and name (slower than fingerprint:
    for a change deep in the tree, as a record that fills a panel beside a list)."""
    out = set()
    for n in nodes(p.app):
        try:
            out.add((n.getRoleName(), n.name))
        except Exception:
            continue
    return frozenset(out)


def changed(p, before, bound=15, node=None):
    """What the window shows changed, or the focus left `node` (a layer put over the window took it)."""
    def left():
        try:
            return node is not None and not node.getState().contains(pyatspi.STATE_FOCUSED)
        except Exception:
            return True
    try:
        wait_for(lambda: left() or len(fingerprint(p) ^ before) >= 2, "", bound)
        return True
    except WalkError:
        return False


def sign_in(p, t, user, landing):
    """Types into the focused field: the user name, Tab, the password, Return."""
    def at(name):
        n = focused_node(p)
        return n is not None and (n.name or "") == name
    try:
        wait_for(lambda: at("Username"), "", 20)
    except WalkError:
        if not reach(p, lambda n: (n.name or "") == "Username", "Username"):
            t.fail("sign-in: Tab does not reach the user name field")
            return False
    check_focus(p, t, "sign-in page")
    type_text(user)
    key("Tab")
    try:
        wait_for(lambda: at("Password"), "", 10)
    except WalkError:
        t.fail("sign-in: Tab from the user name does not go to the password (%s)" % told(focused_node(p)))
        if not reach(p, lambda n: (n.name or "") == "Password", "Password"):
            return False
    type_text("demo1234")
    key("Return")
    try:
        p.wait_log(r"\[Router\] at /" + re.escape(landing), "the home of " + user)
    except WalkError:
        t.fail("sign-in: Return on the password does not sign in")
        return False
    check_focus(p, t, "signed in, /" + landing)
    return True


def skip_tour(p, t):
    """A welcome tour or dialog has the keyboard: Escape skips it."""
    def tour():
        # The welcome dialog's "Salta per ora" when it shows, else the tour's
        # "Salta"; a page may have a "Salta" of its own (the owner's set-up
        # checklist), which is told apart by its place.
        found = find_all(p.app, "push button", re.compile(r"^(Salta|Salta per ora)$"))
        return [n for n in found if n.name == "Salta per ora"] or found

    def places():
        out = set()
        for n in tour():
            try:
                out.add((n.name, box(n)))
            except Exception:
                pass
        return out
    try:
        wait_for(tour, "", 15)
    except WalkError:
        step("no welcome tour shown")
        return
    shown = places()
    key("Escape")
    try:
        wait_for(lambda: not (places() & shown), "", 15)
    except WalkError:
        t.fail("tour: Escape does not skip the welcome tour (the focus: %s)" % told(focused_node(p)))
        key("Escape")
        try:
            wait_for(lambda: not (places() & shown), "", 15)
        except WalkError:
            return
    check_focus(p, t, "after the tour")


def open_page(p, t, name, keep=False):
    """Tab to the sidebar's entry, Return: the page opens and a control in it has the focus.
    A page put over the window is closed again with Escape, unless it is kept (the next
    step works in it)."""
    match = named(entry_pattern(name), None, True, p.frame)
    if not any(match(n) for n in nodes(p.app)) and leave_page(p, t):
        pass
    if not any(match(n) for n in nodes(p.app)):
        step("page %r: not among this size's ways between pages" % name)
        return False
    entry = reach(p, match, name)
    if entry is None:
        t.steps += 1
        t.fail("sidebar %r: Tab and Shift+Tab do not reach it" % name)
        return False
    try:
        current = entry.getState().contains(pyatspi.STATE_SELECTED)
    except Exception:
        current = False
    if current:
        # The page shown already: Return keeps it, and the focus stays in the window.
        key("Return")
        check_focus(p, t, "page %r (shown already)" % name)
        return True
    before_routes = len(router_lines(p))
    before = fingerprint(p)
    key("Return")
    routed = False
    try:
        wait_for(lambda: len(router_lines(p)) > before_routes, "", 15)
        routed = True
    except WalkError:
        pass
    if routed:
        check_focus(p, t, "page %r (%s)" % (name, router_lines(p)[-1]))
        return True
    # A page put over the window (no new location): it has the keyboard, and Escape takes it back.
    try:
        wait_for(lambda: not entry.getState().contains(pyatspi.STATE_FOCUSED) or len(fingerprint(p) ^ before) >= 2, "", 10)
    except WalkError:
        t.steps += 1
        t.fail("sidebar %r: Return does nothing" % name)
        return False
    check_focus(p, t, "page %r over the window" % name)
    p.shot("page-%s-%s-%s-%s.png" % (re.sub(r"\W+", "-", name), t.user, t.size, t.run_no))
    if keep:
        return "kept"
    key("Escape")
    leave = re.compile(r"^(Annulla|Chiudi|Indietro)$")
    try:
        wait_for(lambda: entry.getState().contains(pyatspi.STATE_FOCUSED), "", 5)
    except WalkError:
        # A notice over the page waits for an answer (Escape is no answer): its "Annulla", then Escape.
        answer = reach(p, named(leave, "push button"), "Annulla", 20)
        if answer is not None:
            step("answered %r with Return" % answer.name)
            key("Return")
            try:
                wait_for(lambda: entry.getState().contains(pyatspi.STATE_FOCUSED), "", 5)
            except WalkError:
                key("Escape")
    back = check_focus(p, t, "page %r closed" % name)
    if back is not None and not entry_pattern(name).search(back.name or ""):
        t.fail("page %r closed: the focus is on %s, not back on its sidebar entry" % (name, told(back)))
    return True


def leave_page(p, t):
    """A page that takes the whole window (no sidebar, no bottom bar) is left by
    its "Indietro": Tab to it, Return; the ways between pages come back. False
    when the window shows no such page."""
    back = named(re.compile(r"^Indietro$"), "push button")
    if not any(back(n) for n in nodes(p.app)):
        return False
    routes = len(router_lines(p))
    n = reach(p, back, "Indietro", 60)
    if n is None:
        t.steps += 1
        t.fail("a page without the ways between pages: Tab does not reach its 'Indietro'")
        return False
    key("Return")
    try:
        wait_for(lambda: len(router_lines(p)) > routes, "", 15)
    except WalkError:
        t.steps += 1
        t.fail("a page without the ways between pages: Return on its 'Indietro' does not go back")
        return False
    check_focus(p, t, "back from a page without the ways between pages (%s)" % router_lines(p)[-1])
    return True


def close_kept(p, t, name, kept):
    """A page kept over the window for a step is closed with Escape after it."""
    if kept != "kept":
        return
    before = fingerprint(p)
    key("Escape")
    changed(p, before, 10)
    check_focus(p, t, "page %r closed" % name)


def escape_closes(p, t, what, before):
    key("Escape")
    try:
        wait_for(lambda: len(fingerprint(p) ^ before) < 2 or not (fingerprint(p) - before), "", 15)
    except WalkError:
        pass
    return check_focus(p, t, "%s closed with Escape" % what)


def open_sheet(p, t, opener):
    n = reach(p, named(opener, None, False, p.frame), opener.pattern)
    if n is None:
        t.steps += 1
        t.fail("sheet: Tab does not reach %r" % opener.pattern)
        return
    name = n.name
    before = fingerprint(p)
    windows = p.app.childCount
    key("Return")
    if not changed(p, before, node=n):
        t.steps += 1
        t.fail("sheet: Return on %r does nothing" % name)
        return
    inside = check_focus(p, t, "sheet of %r open" % name)
    if inside is not None and p.app.childCount == windows and inside.name == name:
        t.fail("sheet of %r: the focus stayed on its opener" % name)
    p.shot("sheet-%s-%s-%s.png" % (t.user, t.size, t.run_no))
    after = escape_closes(p, t, "sheet of %r" % name, before)
    if after is not None and (after.name or "") != name:
        t.fail("sheet of %r closed: the focus is on %s, not back on its opener" % (name, told(after)))


def open_row(p, t, list_name):
    """Tab to a list's row, Return: something opens (a page, a sheet, a panel)."""
    def row(n):
        try:
            if n.getRoleName() != "list item":
                return False
            parent = n.parent
            return list_name is None or bool(list_name.search(parent.name or ""))
        except Exception:
            return False

    def list_or_row(n):
        try:
            return row(n) or (n.getRoleName() == "list" and (list_name is None or bool(list_name.search(n.name or ""))) and
                              n.childCount > 0)
        except Exception:
            return False
    n = reach(p, list_or_row, "a list row")
    if n is None:
        t.steps += 1
        t.fail("row: Tab reaches no list with rows")
        return
    if n.getRoleName() == "list":
        key("Down")
        try:
            n = wait_for(lambda: (lambda f: f if f is not None and row(f) else None)(focused_node(p)), "", 5)
        except WalkError:
            t.steps += 1
            t.fail("row: the list %r has the focus but no row takes it with Down" % n.name)
            return
    check_focus(p, t, "list row")
    name = n.name
    before = fingerprint(p)
    before_full = full_fingerprint(p)
    routes = len(router_lines(p))
    key("Return")
    # A row may open what it shows beside the list, deep in the tree, the focus kept on the row.
    if not changed(p, before, node=n) and len(full_fingerprint(p) ^ before_full) < 2:
        t.steps += 1
        t.fail("row %r: Return does nothing" % name)
        return
    opened = check_focus(p, t, "row %r opened" % name)
    p.shot("row-%s-%s-%s.png" % (t.user, t.size, t.run_no))
    if len(router_lines(p)) == routes:
        escape_closes(p, t, "row %r" % name, before)
    return opened


def pick_from_menu(p, t, opener):
    def menu_opener(n):
        try:
            role = n.getRoleName()
            if opener is not None:
                return bool(opener.search(n.name or "")) and role in CONTROL_ROLES
            return role in ("combo box", "push button menu")
        except Exception:
            return False
    n = reach(p, menu_opener, "a menu")
    if n is None:
        t.steps += 1
        t.fail("menu: Tab reaches no menu button (%s)" % (opener.pattern if opener else "a combo box"))
        return
    name = n.name
    check_focus(p, t, "menu button %r" % name)
    key("Return")

    def menu():
        return find_all(p.app, "popup menu") or find_all(p.app, "menu") or find_all(p.app, "list", None) and \
            [m for m in find_all(p.app, "menu item")]
    try:
        wait_for(lambda: find_all(p.app, "menu item"), "", 10)
    except WalkError:
        t.steps += 1
        t.fail("menu %r: Return opens no menu" % name)
        return
    check_focus(p, t, "menu of %r open" % name)
    p.shot("menu-%s-%s-%s.png" % (t.user, t.size, t.run_no))
    key("Down")
    focused = check_focus(p, t, "menu of %r, Down" % name)
    chosen = focused.name if focused is not None else None
    key("Return")
    try:
        wait_for(lambda: not find_all(p.app, "menu item"), "", 10)
    except WalkError:
        t.steps += 1
        t.fail("menu %r: Return on %r does not choose" % (name, chosen))
        return
    after = check_focus(p, t, "menu of %r: chose %r" % (name, chosen))
    if after is None:
        return


def walk(p, user, size, run_no):
    spec = ROLES[user]
    width, height = (int(v) for v in size.split("x"))
    t = Tally(user, size, run_no)
    p.resize(width, height)
    started = time.monotonic()
    try:
        if not sign_in(p, t, user, spec["landing"]):
            return
        if spec["tour"]:
            skip_tour(p, t)
        p.shot("home-%s-%s-%s.png" % (user, size, run_no))
        wide = width >= WIDE_MIN
        for name in for_size(spec["pages"], wide):
            open_page(p, t, name)
        # Each step on its page; a page put over the window stays open for the step, then Escape closes it.
        for step_name, run_step in (("sheet", open_sheet), ("row", open_row), ("menu", pick_from_menu)):
            page, what = for_size(spec[step_name], wide)
            kept = open_page(p, t, page, keep=True)
            if kept:
                run_step(p, t, what)
            close_kept(p, t, page, kept)
    finally:
        print("[keyboard-walk] %s %s run %s: %d steps, %d failures, %.0f s" %
              (user, size, run_no, t.steps, len(t.failures), time.monotonic() - started), flush=True)
        for f in t.failures:
            print("[keyboard-walk]   %s" % f, flush=True)
        if t.failures:
            raise WalkError("%d failures" % len(t.failures))


if __name__ == "__main__":
    run(walk)
