"""What the real program does while its window is left alone on a role's first
page (scripts/idle-window runs it per role and size).

    idle_walk.py BINARY PROGRAM_LOG USER WIDTHxHEIGHT STRETCH_FILE RESULT_FILE IDLE_S

The program runs without the accessibility bridge, as most people use it. The
walk signs in with the keyboard, closes the welcome tour where the role has
one, puts the pointer in the window's far corner (a hover is not idle) and
waits until the UI thread has had no stretch for a second. Then, for IDLE_S
seconds with nothing pressed, it reads what the UI thread did: its processor
time (/proc's schedstat of the thread), the whole program's processor time,
how often the UI thread woke (its voluntary context switches: a timer, a
reply, a paint each wake it) and its busy stretches of 2 ms or more
(MOVARA_UI_STRETCH_LOG). RESULT_FILE gets one line: user, size, idle seconds,
UI-thread processor ms and per cent, the program's processor ms, the UI
thread's wake-ups and its stretches.
"""

import os
import re
import subprocess
import sys
import time

from atspi_walk import WalkError, key, step, wait_for
from keyboard_walk import ROLES
from page_stretch_walk import end_plain, log_text, placed_window, read_stretches, settle, start_plain, type_sign_in


def thread_cpu_ns(pid):
    with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
        return int(f.read().split()[0])


def process_cpu_ms(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        return int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", f.read(), re.M).group(1))


def main():
    binary, log, user, size, stretch_file, result_file, idle_s = sys.argv[1:8]
    idle_s = float(idle_s)
    width, height = (int(v) for v in size.split("x"))
    role = ROLES[user]
    process, output = start_plain(binary, log)
    try:
        w = placed_window(process, log, width, height, stretch_file)
        type_sign_in(user)
        key("Return")
        wait_for(lambda: re.search(r"\[Router\] at /" + role["landing"], log_text(log)), "the role's home")
        if role["tour"]:
            settle(stretch_file, time.monotonic())
            key("Escape")
        subprocess.run(["xdotool", "mousemove", "--window", w, str(width - 2), str(height - 2)], check=True)
        settle(stretch_file, time.monotonic())
        pid = process.pid
        step("left alone for %.0f s" % idle_s)
        start, cpu0, all0, wake0 = time.monotonic(), thread_cpu_ns(pid), process_cpu_ms(pid), wakeups(pid)
        time.sleep(idle_s)
        end, cpu1, all1, wake1 = time.monotonic(), thread_cpu_ns(pid), process_cpu_ms(pid), wakeups(pid)
        stretches = [s for s in read_stretches(stretch_file) if start <= s[0] <= end]
        ui_ms = (cpu1 - cpu0) / 1e6
        line = "%s\t%s\t%.1f\t%.1f\t%.2f\t%.0f\t%d\t%d" % (
            user, size, end - start, ui_ms, ui_ms * 100.0 / ((end - start) * 1000.0), all1 - all0, wake1 - wake0,
            len(stretches))
        step("idle: " + line.replace("\t", " "))
        with open(result_file, "a") as out:
            out.write(line + "\n")
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)
    finally:
        end_plain(process, output)


if __name__ == "__main__":
    main()
