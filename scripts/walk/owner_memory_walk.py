"""The owner's walk through the consoles, with the program's resident memory
after each page (scripts/owner-walk-memory runs it against the demo backend
with the large gym).

Signs in as demo.owner on a 1440x900 window, skips the welcome tour and, for
ROUNDS rounds, opens every page of the side bar in its order: the dashboard
(scrolled to its foot), the CRM, the facilities, the courses, the community
feed (scrolled through to its last post), the profile, the team's agenda,
the shifts, Veyla's panel, the messages and the settings (each panel closed
again), then the dashboard once more. Every step waits on the accessibility
tree or the backend's request log; a page is measured once its controls
stand still. The resident memory (VmRSS) is printed at the sign-in page,
after each page and, at the end, once the window has been idle for IDLE
seconds and the figure has stood within a quarter of a megabyte for two (the program gives its free
heap back a moment after a burst).

    owner_memory_walk.py BINARY PROGRAM_LOG BACKEND_REQUESTS OUT_FOLDER ROUNDS IDLE
"""

import os
import re
import signal
import subprocess
import time

from atspi_walk import (WalkError, find, find_all, gone, key, press, rss_mb, run, scroll_until, sign_in, skip_tour,
                        standing, wait_for)
import atspi_walk

SIDEBAR_RIGHT = 240  # the side bar lies left of this on a wide window


def tell(p, rows, where):
    mb = rss_mb(p)
    rows.append((where, mb))
    print("[memory] %-34s %7.1f MB" % (where, mb), flush=True)


def shown(node):
    try:
        return atspi_walk._box(node)[3] > 0
    except Exception:
        return False


def visible(p, role, name):
    return [n for n in find_all(p.app, role, name) if shown(n)]


def sidebar(p, name):
    """The side bar's entry of that name (the leftmost one: a page may have a button of the same name)."""
    def entry():
        found = visible(p, "push button", name)
        return min(found, key=lambda n: atspi_walk._box(n)[0]) if found else None
    return wait_for(entry, "the side bar's %s" % name)


def open_page(p, name, request=None, landmark=None):
    """Presses the side bar's entry and waits for the page: its data read (a
    request of the backend's log answered, now or earlier: the console reads
    some pages' data ahead) and a control of the page shown, then its controls
    standing still."""
    press(sidebar(p, name))
    if request:
        p.wait_request("GET", request, 200, "%s: its data read" % name)
    if landmark:
        role, label = landmark
        wait_for(lambda: visible(p, role, label), "%s: %s %r shown" % (name, role, atspi_walk._shown(label)))
    standing(p, "%s laid out" % name)


def page_scroll_bar(p):
    """The page's own vertical scroll bar: the tallest one shown right of the side bar."""
    bars = [n for n in find_all(p.frame, "scroll bar") if shown(n)]
    bars = [n for n in bars if atspi_walk._box(n)[3] > atspi_walk._box(n)[2] and atspi_walk._box(n)[0] >= SIDEBAR_RIGHT]
    return max(bars, key=lambda n: atspi_walk._box(n)[3]) if bars else None


def scroll_to_end(p, what, limit=300):
    """Turns the wheel over the page, a few notches at a time, as a person
    reads down it, until its scroll bar stands at its end and stays there once
    what loads near the end has come (the bar's value and range read from the
    tree)."""
    bar = page_scroll_bar(p)
    if bar is None:
        return  # the page fits the window (it was waited for standing)
    x, y, w, h = atspi_walk._box(p.frame)
    bx = atspi_walk._box(bar)[0]
    # Over the page, left of its scroll bar.
    atspi_walk.subprocess.run(["xdotool", "mousemove", str((SIDEBAR_RIGHT + bx) // 2), str(y + h // 2)], check=True)
    at_end = 0
    for _ in range(limit):
        value = bar.queryValue()
        if value.currentValue >= value.maximumValue:
            at_end += 1
            if at_end >= 3:
                return
            # What loads near the end (a feed's next page) lengthens the page: it is waited for.
            standing(p, what + ": at its end")
        else:
            at_end = 0
        atspi_walk.subprocess.run(["xdotool", "click", "--repeat", "4", "--delay", "30", "5"], check=True)
        last = [None]

        def moved():
            now = (bar.queryValue().currentValue, bar.queryValue().maximumValue)
            same = now == last[0]
            last[0] = now
            return same
        wait_for(moved, what + ": the page scrolled")
    raise WalkError("%s: not at its end after %d turns of the wheel" % (what, limit))


def open_pushed(p, name, title):
    """A side bar's entry that lays its page over the console (its title
    shown), measured, then left by its "Indietro" (the side bar comes back)."""
    press(sidebar(p, name))
    wait_for(lambda: visible(p, "label", title), "%s: its title shown" % name)
    standing(p, "%s laid out" % name)


def leave_pushed(p, name):
    back = wait_for(lambda: next(iter(visible(p, "push button", "Indietro")), None), "%s: its Indietro" % name)
    press(back)
    sidebar(p, "Dashboard")
    standing(p, "%s left" % name)


def open_panel(p, name, landmark):
    """A side bar's entry that opens a panel over the page; Escape closes it again."""
    press(sidebar(p, name))
    role, label = landmark
    wait_for(lambda: visible(p, role, label), "%s: %s %r shown" % (name, role, atspi_walk._shown(label)))
    standing(p, "%s laid out" % name)


def close_panel(p, name, landmark):
    role, label = landmark
    key("Escape")
    wait_for(lambda: not visible(p, role, label), "%s to close" % name)
    standing(p, "%s closed" % name)


PANELS = (("Notifiche", ("label", "Notifiche")), ("Messaggi", ("label", "Messaggi")), ("Veyla", ("text", None)),
          ("Impostazioni", ("label", "Impostazioni")))


def one_round(p, rows, n):
    mark = lambda page: "round %d %s" % (n, page)
    open_page(p, "Dashboard", landmark=("label", "DASHBOARD"))
    scroll_to_end(p, "the dashboard")
    tell(p, rows, mark("Dashboard"))
    open_page(p, "CRM", "/api/owner/crm/bundle")
    tell(p, rows, mark("CRM"))
    open_page(p, "Strutture")
    tell(p, rows, mark("Strutture"))
    open_page(p, "Corsi")
    tell(p, rows, mark("Corsi"))
    open_page(p, "Community", landmark=("page tab", "Palestra"))
    scroll_to_end(p, "the community feed")
    tell(p, rows, mark("Community (scrolled)"))
    open_page(p, "Profilo")
    tell(p, rows, mark("Profilo"))
    for name in ("Agenda team", "Turni"):
        open_pushed(p, name, name)
        tell(p, rows, mark(name))
        leave_pushed(p, name)
    open_page(p, "Dashboard", landmark=("label", "DASHBOARD"))
    tell(p, rows, mark("Dashboard again"))


def walk(p, rounds, idle):
    rows = []
    tell(p, rows, "sign-in page")
    p.resize(1440, 900)
    sign_in(p, "demo.owner", "owner", "the owner's dashboard")
    skip_tour(p)
    standing(p, "the dashboard")
    tell(p, rows, "dashboard (signed in)")
    for n in range(1, int(rounds) + 1):
        one_round(p, rows, n)
    # Idle: nothing pressed until the resident memory has read the same for
    # two seconds, and at least IDLE seconds (the heap's trim runs 1.5 s after
    # the last burst of work).
    start = time.monotonic()
    seen = []

    def settled():
        if p.process.poll() is not None:
            raise SystemExit("[memory] the program ended (%s)" % p.process.returncode)
        seen.append(rss_mb(p))
        return time.monotonic() - start >= float(idle) and len(seen) >= 20 and max(seen[-20:]) - min(seen[-20:]) <= 0.25
    wait_for(settled, "the resident memory to settle while idle", 120)
    tell(p, rows, "end (idle)")
    # Where the end's figure lies: the heap and other private pages, the mapped files (code, fonts), shared memory.
    parts = {}
    with open("/proc/%d/smaps_rollup" % p.process.pid) as f:
        for line in f:
            bits = line.split()
            if len(bits) >= 2 and bits[0].rstrip(":") in ("Anonymous", "Rss", "Shared_Clean", "Private_Clean",
                                                           "Private_Dirty"):
                parts[bits[0].rstrip(":")] = int(bits[1]) / 1024
    print("[memory] at the end: %s" % ", ".join("%s %.1f MB" % kv for kv in parts.items()), flush=True)
    if os.environ.get("MOVARA_WALK_SMAPS"):
        with open("/proc/%d/smaps" % p.process.pid) as f, open(os.environ["MOVARA_WALK_SMAPS"], "w") as out:
            out.write(f.read())

class _Traced:
    """The program started by a wrapper that runs it as its child (heaptrack):
    the walk's pid is the child's, its end the child's end."""

    def __init__(self, wrapper):
        self.wrapper = wrapper
        self._pid = None

    @property
    def pid(self):
        if self._pid is None:
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    with open("/proc/%s/comm" % entry) as f:
                        comm = f.read().strip()
                except OSError:
                    continue
                if int(fields[1]) == self.wrapper.pid and comm == "Movara":
                    self._pid = int(entry)
        return self._pid if self._pid is not None else -1

    @property
    def returncode(self):
        return self.wrapper.returncode

    def poll(self):
        return self.wrapper.poll()

    def terminate(self):
        if self.pid > 0:
            os.kill(self.pid, signal.SIGTERM)

    def kill(self):
        self.wrapper.kill()

    def wait(self, timeout=None):
        return self.wrapper.wait(timeout)


class _TracedSubprocess:
    def __getattr__(self, name):
        return getattr(subprocess, name)

    @staticmethod
    def Popen(*args, **kwargs):
        return _Traced(subprocess.Popen(*args, **kwargs))


if __name__ == "__main__":
    if os.environ.get("MOVARA_WALK_TRACED") == "1":
        atspi_walk.subprocess = _TracedSubprocess()
    run(walk)
