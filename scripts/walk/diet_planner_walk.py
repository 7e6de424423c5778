"""The nutritionist's diet planner and the client's diet, walked by name and
from the keyboard in the real program (scripts/e2e-diet-planner runs it).

demo.nutri (on a device that holds the demo's own foods) searches the
client list for Giulia Rossi, reaches the list with Tab and opens her
record with Enter. In the planner, for each food: its name typed in
"Cerca alimento…", Tab to the list of foods, Enter on the food, the meal
chosen in the food's menu ("Aggiungi a · Lunedì"), the amount typed and
Enter. Three foods go to Monday's "Colazione"; "Giorno successivo" shows
Tuesday, and a yoghurt goes to its breakfast. One of Monday's rows is
taken out again from the keyboard (Tab to the meal, Delete). "Assegna
dieta" sends the targets and the seven days (the backend's request log).
Then demo.client, on a device of her own, opens "Dieta" and Monday in the
week strip, which holds what was just sent. Every wait is on the programs'
logs, the backend's request log or the accessibility tree.

    diet_planner_walk.py BINARY WORK_FOLDER BACKEND_REQUESTS OUT_FOLDER WIDTHxHEIGHT
"""

import os
import re

from atspi_walk import (Program, WalkError, describe, find, find_all, is_focused, key, press, sign_in, step, tab_to,
                        type_into, type_text, wait_for)

GIULIA = "Giulia Rossi"
WEEK_DAY_PLAN = re.compile(r"/api/nutritionist/client/[^ /]+/weekly-meal-plan")
# Monday's breakfast (the food typed, the name its chip starts with, the amount), then Tuesday's.
MONDAY = [("bresaola della", "Bresaola della", "80"), ("farro perlato", "Farro perlato", "150"),
          ("zucchine alla griglia", "Zucchine alla griglia", "200")]
TUESDAY = [("skyr", "Skyr", "150")]


def home(work, who, seen_tour=False):
    folder = os.path.join(work, "home-" + who)
    os.makedirs(os.path.join(folder, ".config", "Movara"), exist_ok=True)
    if seen_tour:
        # The client home's first-visit tour has its own walk: seen here.
        with open(os.path.join(folder, ".config", "Movara", "Movara.ini"), "a") as f:
            f.write("[General]\nclient_home_tour_v1=true\nwelcome_seen=true\n")
    return {"HOME": folder, "XDG_CONFIG_HOME": os.path.join(folder, ".config"),
            "XDG_DATA_HOME": os.path.join(folder, ".local/share"), "XDG_CACHE_HOME": os.path.join(folder, ".cache"),
            "XDG_STATE_HOME": os.path.join(folder, ".local/state"),
            "MOVARA_INSTANCE_KEY": "movara-diet-planner-e2e-%s-%d" % (who, os.getpid())}


def meal(p, label):
    """A meal of the shown day, named by its label and how many foods it holds."""
    return find(p.app, "list", re.compile(r"^%s, " % re.escape(label)), "the meal %s" % label)


def meal_count(p, label):
    node = meal(p, label)
    words = node.name.split(", ")[1]
    return 0 if words.startswith("nessun") else int(words.split()[0])


def kcal_of(text):
    """The number of "1.304 kcal", "120,8 kcal" (either look of thousands and decimals)."""
    number = re.search(r"([\d.,]+) kcal$", text).group(1)
    if "," in number:
        return float(number.replace(".", "").replace(",", "."))
    return float(number.replace(".", ""))


def meal_kcal(p, label):
    """The kcal of a meal's rows in the planner, read from their names, and how many rows."""
    node = meal(p, label)
    rows = [node.getChildAtIndex(i).name for i in range(node.childCount)]
    rows = [r for r in rows if r and r.endswith(" kcal")]
    return sum(kcal_of(r) for r in rows), len(rows)


def add_food(p, typed, chip, amount, slot):
    step("%s (%s) to %s, from the keyboard" % (chip, amount, slot))
    before = meal_count(p, slot)
    type_into(find(p.app, "text", "Cerca alimento…", "the food search"), typed)
    foods = find(p.app, "list", "Alimenti", "the list of foods")
    wait_for(lambda: [n for n in find_all(foods, "list item") if n.name.startswith(chip)] and
             all(n.name.startswith(chip) for n in find_all(foods, "list item")), "the list to show %s" % chip)
    tab_to(foods, 6)
    key("Home")
    key("Return")
    press(find(p.app, "menu item", slot, "%s in the food's menu" % slot))
    amount_field = find(p.app, "text", "Quantità", "the amount dialog")
    wait_for(lambda: is_focused(amount_field), "the amount field to take the keyboard")
    type_text(amount)
    key("Return")
    wait_for(lambda: meal_count(p, slot) == before + 1, "%s to hold one food more" % slot)


def nutritionist(binary, work, requests, out, width, height):
    p = Program(binary, os.path.join(work, "nutri.log"), requests, out, home(work, "nutri"))
    try:
        p.resize(width, height)
        sign_in(p, "demo.nutri", "nutritionist", "the nutritionist's clients")

        step("open %s from the client list with the keyboard" % GIULIA)
        search = find(p.app, "text", re.compile(r"^Cerca clienti"), "the client search")
        type_into(search, "giulia")
        wait_for(lambda: [n.name for n in find_all(p.app, "list item", re.compile(r"^[A-Z]\w+ \w+"))
                          if n.name.startswith("Giulia")] == [GIULIA], "the list to show %s alone" % GIULIA)
        row = find(p.app, "list item", GIULIA)
        tab_to(row.parent, 8)
        key("Return")
        p.wait_request("GET", re.compile(r"/api/nutritionist/client/[^ /]+/diet-consistency"), 200, "her record read")
        find(p.app, "list", "Alimenti", "the diet planner")
        p.shot("%dx%d-1-record.png" % (width, height))

        for typed, chip, amount in MONDAY:
            add_food(p, typed, chip, amount, "Colazione")
        p.shot("%dx%d-2-monday.png" % (width, height))

        step("one of Monday's rows taken out again: Tab to the meal, End, Delete")
        breakfast = meal(p, "Colazione")
        held = meal_count(p, "Colazione")
        tab_to(breakfast, 20)
        key("End")
        key("Delete")
        wait_for(lambda: meal_count(p, "Colazione") == held - 1, "the last row to go")
        typed, chip, amount = MONDAY[-1]
        add_food(p, typed, chip, amount, "Colazione")
        monday_breakfast = meal_kcal(p, "Colazione")

        step("Tuesday: the next day, a yoghurt for its breakfast")
        press(find(p.app, "push button", "Giorno successivo"))
        find(p.app, "label", "Martedì", "Tuesday shown")
        for typed, chip, amount in TUESDAY:
            add_food(p, typed, chip, amount, "Colazione")
        p.shot("%dx%d-3-tuesday.png" % (width, height))

        step("Assegna dieta: the targets, then the seven days")
        days = p.request_count("POST", WEEK_DAY_PLAN, 200)
        press(find(p.app, "push button", "Assegna dieta"))
        p.wait_request("POST", "/api/nutritionist/assign_diet", 200, "the targets sent")
        p.wait_request("POST", WEEK_DAY_PLAN, 200, "the seven days sent", days + 7)
        p.shot("%dx%d-4-assigned.png" % (width, height))
        return monday_breakfast
    except WalkError:
        print("[walk] what the nutritionist's window shows:\n" + describe(p.app), flush=True)
        raise
    finally:
        p.close()


def client(binary, work, requests, out, width, height, breakfast):
    p = Program(binary, os.path.join(work, "client.log"), requests, out, home(work, "client", seen_tour=True))
    try:
        p.resize(width, height)
        sign_in(p, "demo.client", "home", "the client's home")
        step("Dieta: today, then Monday, which holds the foods just sent")
        press(find(p.app, None, "Dieta", "the Dieta tab"))
        p.wait_log(r"\[Router\] at /diet", "the diet page")
        p.wait_request("GET", "/api/client/weekly-meal-plan", 200, "her weekly plan read")
        # Wide: the week strip's Monday. Compact: the day view, stepped back to Monday.
        strip_day = re.compile(r"^(Oggi, )?LUN \d+$")
        wait_for(lambda: find_all(p.app, "push button", strip_day) or find_all(p.app, "push button", "Giorno precedente"),
                 "the week strip or the day view")
        p.shot("%dx%d-5-client-today.png" % (width, height))
        if find_all(p.app, "push button", strip_day):
            press(find(p.app, "push button", strip_day, "Monday in the week strip"))
        else:
            for _ in range(7):
                if find_all(p.app, "label", re.compile(r"^Lun \d+")):
                    break
                shown = [n.name for n in find_all(p.app, "label", re.compile(r"^\w{3} \d+ \w{3}$"))]
                press(find(p.app, "push button", "Giorno precedente"))
                wait_for(lambda: [n.name for n in find_all(p.app, "label", re.compile(r"^\w{3} \d+ \w{3}$"))] != shown,
                         "the day before")
            find(p.app, "label", re.compile(r"^Lun \d+"), "Monday in the day view")
        # Monday's breakfast is the nutritionist's: its foods (the wide page lists them), its calories
        # (the compact day view shows the meal's total; each sent row is a whole number).
        kcal, rows = breakfast

        def breakfast_total():
            labels = [n.name for n in find_all(p.app, "label")]
            if "Colazione" not in labels:
                return None
            after = labels[labels.index("Colazione") + 1:]
            return next((kcal_of(t) for t in after if re.fullmatch(r"[\d.]+ kcal", t)), None)
        if width >= 1024:
            find(p.app, None, re.compile(r"Bresaola della"), "Monday's breakfast from the nutritionist")
        else:
            wait_for(lambda: breakfast_total() is not None and abs(breakfast_total() - kcal) <= rows,
                     "Monday's breakfast at %.1f kcal, as the nutritionist made it" % kcal)
        p.shot("%dx%d-6-client-monday.png" % (width, height))
    except WalkError:
        print("[walk] what the client's window shows:\n" + describe(p.app), flush=True)
        raise
    finally:
        p.close()


def walk(binary, work, requests, out, size):
    width, height = (int(v) for v in size.split("x"))
    breakfast = nutritionist(binary, work, requests, out, width, height)
    client(binary, work, requests, out, width, height, breakfast)


if __name__ == "__main__":
    import sys
    try:
        walk(*sys.argv[1:6])
    except WalkError as error:
        print("[walk] failed: %s" % error, flush=True)
        sys.exit(1)
