"""The longest stretch of the UI thread while each page of a role opens, in the
real program (scripts/page-open-stretches runs it per role and size).

    page_stretch_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER USER WIDTHxHEIGHT STRETCH_FILE RESULT_FILE MODE PLACES

The program writes its UI thread's busy stretches to STRETCH_FILE
(MOVARA_UI_STRETCH_LOG: each stretch's end on the system's monotonic clock,
its wall time, the UI thread's processor time and its wait on the run queue;
an older program's file has no fourth column). The walk signs in, skips
a welcome tour, then opens each of the role's pages from the sidebar (the
ways between pages of a compact window) as the keyboard walk knows them.
Each opening is timed from the press until the UI thread has had no stretch
for a second: the longest stretch in between is the page's. A page put over
the window is closed with Escape after it. The sign-in itself (from Return
to the role's home) is the first row.

MODE "reader": the program runs with its accessibility bridge on, as under a
screen reader; the walk finds the entries by name, presses them through the
tree and writes their places to PLACES (a JSON file). MODE "plain": the
program runs without the bridge, as most people use it; the walk signs in
with the keyboard and clicks the places the reader walk wrote. Every wait
is on the program's log or its stretch file. RESULT_FILE gets one line per
page: mode, user, size, page, the longest stretch's wall ms, the most
processor ms of one stretch, the stretches over a frame (16 ms), then the
longest stretch's own processor ms, run-queue wait ms and blocked ms (what
is left of its wall time: the UI thread neither ran nor was ready to; "-"
for the last two when the file has no run-queue column). RESULT_FILE.frames
gets one line per stretch over a frame: mode, user, size, page, its end
(monotonic s), wall, processor, queued and blocked ms, and what made most
of it: "processor", "queued" or "blocked".
"""

import json
import os
import re
import subprocess
import sys
import time

from atspi_walk import WalkError, find, find_all, key, nodes, press, step, type_into, type_text, wait_for
import atspi_walk
from keyboard_walk import ROLES, WIDE_MIN, entry_pattern, for_size, named, router_lines

QUIET_S = 1.0  # no stretch for this long: the page's opening is over
OPEN_BOUND_S = 90.0
FRAME_MS = 16.0


def read_stretches(path):
    """(end, wall ms, processor ms, queued ms or None) per stretch."""
    out = []
    try:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if line.startswith("#") or len(fields) not in (3, 4):
                    continue
                queued = float(fields[3]) if len(fields) == 4 else None
                if queued is not None and queued < 0:
                    queued = None  # the kernel gave no run-queue figure
                out.append((float(fields[0]), float(fields[1]), float(fields[2]), queued))
    except OSError:
        pass
    return out


def parts(stretch):
    """A stretch's wall time split: processor, queued, blocked (None, None when not known)."""
    _, wall, cpu, queued = stretch
    if queued is None:
        return cpu, None, None
    return cpu, queued, max(0.0, wall - cpu - queued)


def cause(stretch):
    """What made most of a stretch: the UI thread running, waiting for a processor, or blocked."""
    cpu, queued, blocked = parts(stretch)
    if queued is None:
        return "?"
    return max((cpu, "processor"), (queued, "queued"), (blocked, "blocked"))[1]


def settle(stretch_file, since):
    """Waits until the UI thread has had no stretch for QUIET_S (and QUIET_S has
    passed since `since`); the stretches that ended after `since`."""
    end = time.monotonic() + OPEN_BOUND_S
    while True:
        now = time.monotonic()
        seen = [s for s in read_stretches(stretch_file) if s[0] >= since]
        last = max([since] + [s[0] for s in seen])
        if now - last >= QUIET_S:
            return seen
        if now > end:
            raise WalkError("the UI thread was not quiet for %.0f s within %.0f s" % (QUIET_S, OPEN_BOUND_S))
        time.sleep(0.05)


class Rows:
    def __init__(self, mode, user, size):
        self.mode, self.user, self.size = mode, user, size
        self.rows = []
        self.frames = []

    def record(self, page, seen):
        # The longest stretch by wall time and how its wall time splits, and
        # the most processor time any one stretch took (not always the same
        # stretch: a wait inside one makes it long with little processor time).
        longest = max(seen, key=lambda s: s[1], default=(0.0, 0.0, 0.0, 0.0))
        wall = longest[1]
        cpu = max((s[2] for s in seen), default=0.0)
        over = [s for s in seen if s[1] > FRAME_MS or s[2] > FRAME_MS]
        self.rows.append((page, wall, cpu, sum(1 for s in seen if s[1] > FRAME_MS), parts(longest)))
        self.frames.extend((page, s) for s in over)
        own_cpu, queued, blocked = parts(longest)
        split = "" if queued is None else " (%.1f cpu, %.1f queued, %.1f blocked)" % (own_cpu, queued, blocked)
        step("%-14s longest %6.1f ms%s, most UI cpu %6.1f ms, %d over a frame" % (page, wall, split, cpu, self.rows[-1][3]))

    def write(self, path):
        def ms(v):
            return "-" if v is None else "%.1f" % v
        with open(path, "a") as out:
            for page, wall, cpu, over, (own_cpu, queued, blocked) in self.rows:
                out.write("%s\t%s\t%s\t%s\t%.1f\t%.1f\t%d\t%.1f\t%s\t%s\n" % (
                    self.mode, self.user, self.size, page, wall, cpu, over, own_cpu, ms(queued), ms(blocked)))
        with open(path + ".frames", "a") as out:
            for page, s in self.frames:
                own_cpu, queued, blocked = parts(s)
                out.write("%s\t%s\t%s\t%s\t%.6f\t%.1f\t%.1f\t%s\t%s\t%s\n" % (
                    self.mode, self.user, self.size, page, s[0], s[1], own_cpu, ms(queued), ms(blocked), cause(s)))


def log_text(log):
    with open(log, errors="replace") as f:
        return f.read()


def reader_walk(p, user, size, stretch_file, rows, places_file):
    """By name through the accessibility tree; the entries' places are kept for the plain walk."""
    width, height = (int(v) for v in size.split("x"))
    role = ROLES[user]
    p.resize(width, height)
    places = []
    step("sign in as " + user)
    type_into(find(p.app, "text", "Username"), user)
    type_into(find(p.app, "text", "Password"), "demo1234")
    since = time.monotonic()
    key("Return")
    p.wait_log(r"\[Router\] at /" + role["landing"], "the role's home")
    rows.record("(sign-in)", settle(stretch_file, since))
    if role["tour"]:
        since = time.monotonic()
        key("Escape")
        atspi_walk.gone(p.app, "push button", "Salta per ora", "the welcome tour to close")
        rows.record("(tour close)", settle(stretch_file, since))
    fx, fy, _, _ = atspi_walk._box(p.frame)
    last = None
    for name in for_size(role["pages"], width >= WIDE_MIN):
        match = named(entry_pattern(name), None, True, p.frame)
        entries = [n for n in nodes(p.app) if match(n)]
        back = [n for n in find_all(p.app, "push button", "Indietro") if atspi_walk._box(n)[3] > 0]
        if not entries and back:
            # A page over the whole window (no ways between pages) is left by its "Indietro".
            x, y, w, h = atspi_walk._box(back[0])
            since = time.monotonic()
            press(back[0])
            # Going back shows the page under it again: an opening too.
            back_row = "(back from %s)" % last
            rows.record(back_row, settle(stretch_file, since))
            places.append({"page": back_row, "x": x - fx + w // 2, "y": y - fy + h // 2, "over": False})
            entries = [n for n in nodes(p.app) if match(n)]
        if not entries:
            step("page %r: not among this size's ways between pages" % name)
            continue
        x, y, w, h = atspi_walk._box(entries[0])
        routes = len(router_lines(p))
        since = time.monotonic()
        press(entries[0])
        rows.record(name, settle(stretch_file, since))
        last = name
        over = len(router_lines(p)) == routes
        places.append({"page": name, "x": x - fx + w // 2, "y": y - fy + h // 2, "over": over})
        if over:
            key("Escape")
            settle(stretch_file, time.monotonic())
    with open(places_file, "w") as out:
        json.dump(places, out)


def start_plain(binary, log):
    """The program without the accessibility bridge, as most people use it,
    writing to `log`: (the process, the open log) for end_plain."""
    output = open(log, "w")
    env = {k: v for k, v in os.environ.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
    env["QT_ACCESSIBILITY"] = "0"
    return subprocess.Popen([binary], stdout=output, stderr=subprocess.STDOUT, env=env), output


def end_plain(process, output):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
    output.close()


def placed_window(process, log, width, height, stretch_file):
    """Once the sign-in page shows: the program's window, at the screen's
    corner at that size, focused, the UI thread quiet."""
    wait_for(lambda: re.search(r"\[Router\] at /login", log_text(log)), "the sign-in page")

    def window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None
    w = wait_for(window, "the program's window")
    subprocess.run(["xdotool", "windowmove", w, "0", "0", "windowsize", w, str(width), str(height)], check=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", w], check=False)
    settle(stretch_file, time.monotonic())
    return w


def type_sign_in(user):
    """The demo account's name and password typed into the sign-in page (not sent)."""
    step("sign in as " + user)
    # The sign-in page gives its first field the focus.
    type_text(user)
    key("Tab")
    type_text("demo1234")


def plain_walk(binary, log, user, size, stretch_file, rows, places_file):
    """Without the accessibility bridge: keys and clicks at the places the reader walk found."""
    width, height = (int(v) for v in size.split("x"))
    role = ROLES[user]
    with open(places_file) as f:
        places = json.load(f)
    process, output = start_plain(binary, log)
    try:
        w = placed_window(process, log, width, height, stretch_file)
        type_sign_in(user)
        since = time.monotonic()
        key("Return")
        wait_for(lambda: re.search(r"\[Router\] at /" + role["landing"], log_text(log)), "the role's home")
        rows.record("(sign-in)", settle(stretch_file, since))
        if role["tour"]:
            since = time.monotonic()
            key("Escape")
            rows.record("(tour close)", settle(stretch_file, since))
        for place in places:
            since = time.monotonic()
            subprocess.run(["xdotool", "mousemove", "--window", w, str(place["x"]), str(place["y"]), "click", "1"],
                           check=True)
            rows.record(place["page"], settle(stretch_file, since))
            if place["over"]:
                key("Escape")
                settle(stretch_file, time.monotonic())
            # The pointer away from the sidebar: a hover is not a page's work.
            subprocess.run(["xdotool", "mousemove", "--window", w, str(width - 5), str(height - 5)], check=True)
    finally:
        end_plain(process, output)


def main():
    binary, log, requests, out, user, size, stretch_file, result_file, mode, places_file = sys.argv[1:11]
    rows = Rows(mode, user, size)
    try:
        if mode == "reader":
            p = atspi_walk.Program(binary, log, requests, out)
            try:
                reader_walk(p, user, size, stretch_file, rows, places_file)
            finally:
                p.close()
        else:
            plain_walk(binary, log, user, size, stretch_file, rows, places_file)
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)
    rows.write(result_file)


if __name__ == "__main__":
    main()
