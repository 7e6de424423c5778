"""Pointer gestures on controls found in the accessibility tree (atspi_walk.py):
a secondary click, a drag from one control onto another, a press held on a
control. The points are the middles of the controls' places as the tree gives
them, read when the gesture starts; between the moves of a drag the walk waits
on the program (the pointer's place read back), never a fixed pause."""

import subprocess

import pyatspi

from atspi_walk import WalkError, wait_for


def middle(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise WalkError("%r has no place on the screen" % node.name)
    return box.x + box.width // 2, box.y + box.height // 2


def _xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def pointer():
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("X", -1)), int(values.get("Y", -1))


def move_to(x, y):
    """Moves the pointer and waits until the display reports it there."""
    _xdo("mousemove", "--sync", x, y)
    wait_for(lambda: pointer() == (x, y), "the pointer at %d,%d" % (x, y), 10)


def secondary_click(node):
    """A secondary (right) click in the middle of node: what opens a bubble's or a row's action menu."""
    x, y = middle(node)
    move_to(x, y)
    _xdo("click", 3)


def drag(source, target, steps=12, until=None, what=None, start=None, end=None):
    """Presses on source, moves in steps onto target and lets go. source and
    target are nodes or (x, y) points. With `until`, the button is let go only
    once until() holds (the drop place lit under the pointer), waited on with
    a bound."""
    x1, y1 = start or (middle(source) if not isinstance(source, tuple) else source)
    x2, y2 = end or (middle(target) if not isinstance(target, tuple) else target)
    move_to(x1, y1)
    _xdo("mousedown", 1)
    try:
        for s in range(1, steps + 1):
            move_to(x1 + (x2 - x1) * s // steps, y1 + (y2 - y1) * s // steps)
        if until is not None:
            wait_for(until, what or "the drop place under the pointer", 20)
    finally:
        _xdo("mouseup", 1)
