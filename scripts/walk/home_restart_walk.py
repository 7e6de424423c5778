"""The demo client's home across a restart, by name (scripts/e2e-home-restart runs it).

Signs demo.client in through the sign-in page's fields, waits for the
dashboard painted with data and keeps home-signed-in.png; closes the program,
makes the backend's answer to the home bundle late (SIGUSR1, waiting for the
backend to say so), starts the program again and checks that the dashboard is
painted with the client's data before that answer could have arrived (so from
the copy on disk): home-restart-from-disk.png at that moment, once the
dashboard stands still, and home-restart-network.png once the program has
read the bundle's answer. Every wait is on the program's log, the backend's
log or the window's pixels, with a bound.

    home_restart_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER BACKEND_PID DELAY_MS
"""

import os
import re
import signal
import sys
import time

from atspi_walk import Program, WalkError, describe, find, sign_in, standing, step, wait_for

FIRST_PAINT = re.compile(r"\[Dashboard\] first paint with data epoch_ms=(\d+)")
# A heading on a card, faded in with the page (the date above the cards lies
# on the glowing background, which never stands still).
HEADING = "La tua settimana"
HELD = re.compile(r"GET /api/client/data .* held (\d+) ms from epoch_ms=(\d+)")


def pictured(p, what):
    """Waits until the page stands in its place and a card's heading
    (faded in by the entrance) is drawn still."""
    standing(p, what)
    p.still(find(p.app, "label", HEADING, "the week's card"), what)


def backend_text(p):
    with open(p.requests, errors="replace") as f:
        return f.read()


def main():
    binary, first_log, requests, out, backend_pid, delay = sys.argv[1:7]
    delay = int(delay)
    second_log = os.path.join(os.path.dirname(first_log), "second.log")
    p = None
    try:
        # 1. Sign in and see the dashboard with data.
        p = Program(binary, first_log, requests, out)
        p.resize(1200, 800)
        sign_in(p, "demo.client", "home", "the client's home")
        p.wait_log(FIRST_PAINT.pattern, "the dashboard painted with data")
        p.resize(1440, 900)
        pictured(p, "the signed-in home to stand still")
        p.shot("home-signed-in.png")
        step("home-signed-in")
        p.close()

        # 2. A slow answer to the home bundle, then the restart.
        os.kill(int(backend_pid), signal.SIGUSR1)
        wait_for(lambda: re.search(r"now %d ms slower" % delay, backend_text(p)), "the backend to slow the bundle")
        start = int(time.time() * 1000)
        p = Program(binary, second_log, requests, out, first=r"\[Router\] at /home")
        p.wait_log(FIRST_PAINT.pattern, "the dashboard with data after the restart")
        painted = int(FIRST_PAINT.search(p.log_text()).group(1))
        asked = wait_for(lambda: HELD.search(backend_text(p)), "the bundle asked for after the restart")
        due = int(asked.group(2)) + int(asked.group(1))
        # The entrance fades the page in: pictured once it stands still.
        pictured(p, "the restarted home to stand still")
        p.shot("home-restart-from-disk.png")
        shot = int(time.time() * 1000)
        early = due - painted
        step("dashboard painted with data %d ms after the start, %d ms before the bundle's answer could arrive"
             % (painted - start, early))
        if due - shot <= 0:
            step("note: the from-disk screenshot was taken after the answer was due")
        # The backend sends the held answer at the instant it announced.
        wait_for(lambda: int(time.time() * 1000) >= due, "the bundle's answer to be sent", delay / 1000 + 90)
        pictured(p, "the home after the answer to stand still")
        p.shot("home-restart-network.png")
        step("home-restart-network")
        if early <= 0:
            raise WalkError("the data came no earlier than the network answered")
    except WalkError as error:
        if p is not None:
            try:
                print("[walk] what the window shows:\n" + describe(p.app), flush=True)
            except Exception:
                pass
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)
    finally:
        if p is not None:
            p.close()


if __name__ == "__main__":
    main()
