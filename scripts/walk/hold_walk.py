"""One desk computer of scripts/e2e-two-desks: demo.staff signs in by the
fields' names, the program's log shows what its automatic printing does
(READY_PATTERN: listening on the payments channel, or dormant because another
computer is the printing desk), a screenshot is kept, and the program stays
open until the file STOP_FILE exists (the run is over).

    hold_walk.py BINARY PROGRAM_LOG BACKEND_LOG OUT_FOLDER NAME READY_PATTERN STOP_FILE
"""

import os

from atspi_walk import run, wait_for
from desk_walk import sign_in, step


def walk(p, name, ready, stop):
    p.resize(1440, 900)
    sign_in(p)
    p.wait_log(ready, "%s: its automatic printing (%s)" % (name, ready))
    step("%s: ready" % name)
    p.shot("%s-ready.png" % name)
    wait_for(lambda: os.path.exists(stop), "the end of the run", 1200)
    p.shot("%s-end.png" % name)


if __name__ == "__main__":
    run(walk)
