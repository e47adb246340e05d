#!/usr/bin/env python3
"""Whole-program timings of the real zephran and zepword in an 80x25 tmux pane.

Each flow runs on a fresh copy of the build's demo drive with the bible texts
in C:\\ZEPHRAN\\TEXT. Keys go one at a time with a pause (the workbench throws
away keys typed ahead of its reads); a figure is the wall-clock time from
sending the key that starts the work until capture-pane first shows its
result, so the pauses never count. Each flow runs several times; the median
is printed. A flow that fails prints n/a with a note, and the others go on.

  whole_program.py <build dir> [tsv output]

Environment: ZEPHRAN_BENCH_TEXTS (genesis.txt, kjv2mb.txt), ZEPHRAN_BENCH_RUNS
(repetitions, default 5), ZEPHRAN_BENCH_FLOWS (a comma list of flow names
to run, e.g. "startup,dictionary"; default all), ZEPHRAN_BENCH_NOWHERE (the number the value find
looks for, default 2, which no run of words reaches with the demo cypher),
ZEPHRAN_BENCH_SHEET_PAGES (screens the spreadsheet's block reaches down past
the first, default 8). ESCDELAY, when set, goes to curses in the programs
(the wait for the rest of an escape sequence, in milliseconds).
"""

import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

KEY_PAUSE = 0.12        # seconds between keys that only move
SETTLE = 0.25           # after a key that opens a new screen, before the next
POLL = 0.002            # between two captures while a figure is timed
MENU_BAR = "Display     Select    Search     Zephran"


class FlowError(Exception):
    pass


class Pane:
    """One program in a tmux server of its own."""

    count = 0

    def __init__(self, build, texts, name):
        Pane.count += 1
        self.build = os.path.abspath(build)
        self.socket = "zep-bench-%s-%d-%d" % (name, os.getpid(), Pane.count)
        self.dir = tempfile.mkdtemp(prefix=self.socket + "-")
        self.drive = os.path.join(self.dir, "drive")
        demo = os.path.join(self.build, "demo")
        try:
            self.make_drive(demo, texts)
        except BaseException:
            shutil.rmtree(self.dir, ignore_errors=True)
            raise

    def make_drive(self, demo, texts):
        if not os.path.isdir(os.path.join(demo, "ZEPHRAN")):
            raise FlowError("no demo drive in " + demo)
        for host in ("genesis.txt", "kjv2mb.txt"):
            if not os.path.isfile(os.path.join(texts, host)):
                raise FlowError("no %s in %s (bench/run.sh writes it)" % (host, texts))
        shutil.copytree(demo, self.drive)
        text_dir = os.path.join(self.drive, "ZEPHRAN", "TEXT")
        os.makedirs(text_dir, exist_ok=True)
        for host, dos in (("genesis.txt", "GENESIS.TXT"), ("kjv2mb.txt", "KJV2MB.TXT")):
            shutil.copyfile(os.path.join(texts, host), os.path.join(text_dir, dos))
        os.makedirs(os.path.join(self.drive, "ZEPHRAN", "DIC"), exist_ok=True)
        os.makedirs(os.path.join(self.drive, "ZEPHRAN", "PHR"), exist_ok=True)

    def tmux(self, *args, capture=False):
        cmd = ["tmux", "-L", self.socket] + list(args)
        if capture:
            return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode(
                "utf-8", "replace")
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return ""

    def start(self, program, argv0=None, arguments="", env=None):
        """Starts the program held at a gate; returns the time the gate opened.

        The pane's shell waits on a tmux channel, so the tmux server's own
        start-up is not counted: the clock starts when the gate opens."""
        path = os.path.join(self.build, "bin", program)
        if not os.access(path, os.X_OK):
            raise FlowError(path + " not built")
        run = os.path.join(self.dir, "run.sh")
        exec_line = "exec -a '%s' '%s' %s" % (argv0, path, arguments) if argv0 else "exec '%s' %s" % (
            path, arguments)
        with open(run, "w") as f:
            f.write("#!/bin/bash\n"
                    "cd '%s'\n"
                    "export ZEPHRAN_DRIVES='C=%s'\n"
                    "%s"
                    "tmux -L '%s' wait-for gate\n"
                    "( %s )\n"
                    "echo EXIT=$?\n"
                    "sleep 600\n" % (self.dir, self.drive,
                                      "".join("export %s='%s'\n" % kv for kv in (env or {}).items()),
                                      self.socket, exec_line))
        os.chmod(run, 0o755)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", run)
        # The shell must be waiting before the gate opens.
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if self.tmux("list-panes", "-F", "#{pane_current_command}", capture=True).strip() == "tmux":
                break
            time.sleep(0.01)
        time.sleep(0.05)
        t0 = time.perf_counter()
        self.tmux("wait-for", "-S", "gate")
        return t0

    def kill(self):
        self.tmux("kill-server")
        # The server leaves its socket file behind.
        sock = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), self.socket)
        try:
            os.remove(sock)
        except OSError:
            pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def screen(self):
        return self.tmux("capture-pane", "-p", capture=True)

    def line(self, r):
        lines = self.screen().split("\n")
        return lines[r] if r < len(lines) else ""

    def send(self, key):
        self.tmux("send-keys", key)

    def key(self, key, pause=KEY_PAUSE):
        self.send(key)
        time.sleep(pause)

    def type(self, text):
        for ch in text:
            self.key(ch)

    def wait(self, test, seconds=10, what=""):
        """Polls the screen until test(screen) holds; the screen, or FlowError."""
        deadline = time.monotonic() + seconds
        while True:
            s = self.screen()
            if test(s):
                return s
            if time.monotonic() >= deadline:
                raise FlowError("timed out waiting for %s; screen:\n%s" % (what or "the screen", s))
            time.sleep(0.02)

    def wait_text(self, text, seconds=10):
        s = self.wait(lambda s: text in s, seconds, repr(text))
        time.sleep(SETTLE)
        return s

    def timed(self, key, test, seconds=60, what="", t0=None):
        """Sends key (unless t0 is given) and returns the seconds until
        test(screen) first holds, with the screen."""
        if t0 is None:
            t0 = time.perf_counter()
            self.send(key)
        deadline = t0 + seconds
        while True:
            s = self.screen()
            t = time.perf_counter()
            if test(s):
                return t - t0, s
            if t >= deadline:
                raise FlowError("timed out after %gs waiting for %s; screen:\n%s" % (seconds, what, s))
            time.sleep(POLL)

    # Menus.

    def bar_to(self, description):
        """Moves along the menu bar until row 1 shows the description."""
        for _ in range(9):
            if description in self.line(1):
                time.sleep(SETTLE)
                return
            self.key("Right", SETTLE)
        raise FlowError("menu entry %r not reached; screen:\n%s" % (description, self.screen()))

    def item_to(self, item):
        """Moves down a pull-down or list until the highlighted item is item."""
        for _ in range(12):
            m = re.search("\u25ba([^\u2551\u2502]*)", self.screen())
            if m and m.group(1).strip().startswith(item):
                return
            self.key("Down", SETTLE)
        raise FlowError("item %r not reached; screen:\n%s" % (item, self.screen()))

    def choose_from_block_view(self, description, item):
        """From Block View to the menu bar, then the pull-down described and its item."""
        self.key("Escape", SETTLE)
        self.wait_text(MENU_BAR)
        self.bar_to(description)
        self.item_to(item)
        self.key("Enter", SETTLE)

    def status_row(self):
        m = re.match(r"\[(\d{5})\]\[(\d{8})\]", self.line(1))
        return int(m.group(1)) if m else None

    def open_text(self, dos_name, expect):
        """Select a Text File and the named text; Block View shows expect."""
        self.wait_text("Select a Text File")
        self.key("Enter", SETTLE)
        self.wait_text(dos_name)
        self.select_entry(dos_name)
        time.sleep(SETTLE)
        dt, s = self.timed("Enter", lambda s: ("[Block View Mode]" in s and expect in s) or "too large" in s, 60,
                           "Block View")
        if "too large" in s:
            time.sleep(SETTLE)
            dt2, s = self.timed("Space", lambda s: "[Block View Mode]" in s and expect in s, 60, "Block View")
            dt += dt2
        time.sleep(SETTLE)
        return dt

    def select_entry(self, dos_name):
        """Moves the file list's highlight onto the name (End, then Up)."""
        self.key("End", SETTLE)
        names = sorted(n for n in os.listdir(os.path.join(self.drive, "ZEPHRAN", "TEXT"))
                       if os.path.isfile(os.path.join(self.drive, "ZEPHRAN", "TEXT", n)))
        if dos_name not in names:
            raise FlowError(dos_name + " not on the drive")
        for _ in range(len(names) - 1 - names.index(dos_name)):
            self.key("Up", SETTLE)


# The flows. Each puts {figure name: seconds} into out as it measures them
# (names with a leading _ are notes), or raises FlowError.

def flow_startup(build, texts, out):
    pane = Pane(build, texts, "start")
    try:
        t0 = pane.start("zephran")
        dt, _ = pane.timed(None, lambda s: MENU_BAR in s and "Select a Text File" in s, 30, "the menu bar", t0)
        out["startup_manager"] = dt
    finally:
        pane.kill()
    pane = Pane(build, texts, "startw")
    try:
        t0 = pane.start("zepword", "C:\\ZEPHRAN\\ZEPWORD.EXE", "ZEPTALK 1.11")
        dt, _ = pane.timed(None, lambda s: MENU_BAR in s and "Select a Text File" in s, 30, "the menu bar", t0)
        out["startup_zepword"] = dt
    finally:
        pane.kill()
    return out


def flow_big_text(build, texts, nowhere, out):
    """Loading the 2 MB text, End to its last page, a value find that fails."""
    pane = Pane(build, texts, "big")
    try:
        pane.start("zephran")
        pane.wait_text("Select a Text File", 30)
        pane.key("Enter", SETTLE)
        pane.wait_text("KJV2MB.TXT")
        pane.select_entry("KJV2MB.TXT")
        # The text has more rows than the row numbers hold: the load stops
        # with a box, which waits for a key. The figure adds the load up to
        # the box and the key from the box to Block View.
        dt, s = pane.timed("Enter", lambda s: "too large for the text buffer" in s or
                           ("[Block View Mode]" in s and "Genesis 1" in s), 120, "the loaded text")
        if "too large" in s:
            time.sleep(SETTLE)
            dt2, s = pane.timed("Space", lambda s: "[Block View Mode]" in s and "Genesis 1" in s, 60,
                                "Block View")
            dt += dt2
        out["load_2mb_to_block_view"] = dt
        time.sleep(SETTLE)

        # End: bottom of the screen, then End again: bottom of the text.
        first = pane.status_row()
        pane.key("End", SETTLE)
        pane.wait(lambda s: pane.status_row() != first, 10, "the bottom of the screen")
        time.sleep(SETTLE)
        screen_bottom = pane.status_row()
        dt, s = pane.timed("End", lambda s: re.search(r"^\[(\d{5})\]", s.split("\n")[1]) is not None and
                           int(s.split("\n")[1][1:6]) > screen_bottom + 100, 60, "the last page")
        out["end_to_last_page"] = dt
        out["_last_row"] = pane.status_row()
        time.sleep(SETTLE)

        # Home, Home: the top of the text; F and the number; Enter.
        pane.key("Home", SETTLE)
        pane.key("Home", SETTLE)
        pane.wait(lambda s: pane.status_row() == 1, 10, "the top of the text")
        pane.key("f", SETTLE)
        pane.wait_text("Enter Search Number >")
        pane.type(str(nowhere))
        time.sleep(SETTLE)
        seen_scan = [False]  # the panel was seen, so a screen without it is the end
        looked_found = [None]

        def finished(s):
            if "NO MATCHING TEXT VALUE FOUND" in s:
                return True
            if "Scanning Text..." in s:
                seen_scan[0] = True
                return False
            # A find marks the phrase, and row 1 shows its total.
            m = re.match(r"\[\d{5}\]\[(\d{8})\]", s.split("\n")[1] if "\n" in s else "")
            if (seen_scan[0] or (m and int(m.group(1)) == nowhere)) and "Enter Search Number" not in s:
                # The box comes a moment after the panel goes; only a screen
                # that stays without it for half a second is a find.
                if looked_found[0] is None:
                    looked_found[0] = time.perf_counter()
                elif time.perf_counter() - looked_found[0] > 0.5:
                    raise FlowError("%d was found in the text (choose another with ZEPHRAN_BENCH_NOWHERE)"
                                    % nowhere)
            else:
                looked_found[0] = None
            return False

        dt, _ = pane.timed("Enter", finished, 120, "the no-match box")
        out["value_find_nowhere_2mb"] = dt
    finally:
        pane.kill()
    return out


def open_genesis(build, texts, name, env=None):
    pane = Pane(build, texts, name)
    pane.start("zephran", env=env)
    try:
        pane.wait_text("Select a Text File", 30)
        pane.load_time = pane.open_text("GENESIS.TXT", "Genesis 1")
    except BaseException:
        pane.kill()
        raise
    return pane


def ask_range_1_1000(pane, target):
    """From Block View to the range search 1-1000 with its report target chosen."""
    pane.choose_from_block_view("Locate Text Phrases by Numerical Value", "Locate Phrases by Number Range")
    pane.wait_text("Enter Starting Value:")
    pane.type("1")
    pane.key("Enter", SETTLE)
    pane.wait_text("Enter Ending Value:")
    pane.type("1000")
    pane.key("Enter", SETTLE)
    pane.wait_text("Print Phrase Report to:")
    pane.item_to(target)


def flow_phrase_search(build, texts, run, out):
    pane = open_genesis(build, texts, "phrase")
    out["load_genesis_to_block_view"] = pane.load_time
    try:
        ask_range_1_1000(pane, "ASCII File")
        pane.key("Enter", SETTLE)
        pane.wait_text("Phrase Analysis")
        name = "RANGE%d" % run
        pane.type(name)
        time.sleep(SETTLE)
        dt, s = pane.timed("Enter", lambda s: "Grand Total Found is" in s, 600, "the grand total")
        report = os.path.join(pane.drive, "ZEPHRAN", "PHR", name + ".PHR")
        if not os.path.isfile(report) or os.path.getsize(report) == 0:
            found = [os.path.join(r, f) for r, _, fs in os.walk(pane.drive) for f in fs if f == name + ".PHR"]
            if not found or os.path.getsize(found[0]) == 0:
                raise FlowError("no %s.PHR was written" % name)
            report = found[0]
        out["phrase_range_1_1000_genesis"] = dt
        out["_phr_bytes"] = os.path.getsize(report)
        m = re.search(r"Grand Total Found is (\d+)", s)
        if m:
            out["_phr_total"] = int(m.group(1))
        pane.key("Space", SETTLE)
    finally:
        pane.kill()
    return out


def flow_phrase_printer(build, texts, out):
    """The same range search printed on LPT1, its target a host file."""
    printed = tempfile.mktemp(prefix="zep-bench-lpt1-")
    pane = open_genesis(build, texts, "print", {"ZEPHRAN_LPT1": printed})
    try:
        ask_range_1_1000(pane, "Printer")
        time.sleep(SETTLE)
        dt, s = pane.timed("Enter", lambda s: "Grand Total Found is" in s, 600, "the grand total")
        if not os.path.isfile(printed) or os.path.getsize(printed) == 0:
            raise FlowError("nothing reached the printer file")
        out["phrase_range_1_1000_genesis_printer"] = dt
        out["_printed_bytes"] = os.path.getsize(printed)
        pane.key("Space", SETTLE)
    finally:
        pane.kill()
        try:
            os.remove(printed)
        except OSError:
            pass
    return out


def flow_dictionary(build, texts, run, out):
    pane = open_genesis(build, texts, "dict")
    try:
        pane.choose_from_block_view("Select, Print, Add to or Build a Zephran Dictionary File", "Add Text to Dictionary")
        pane.wait_text("No Dictionary File was Found!")
        pane.key("Enter", SETTLE)
        pane.wait_text("Create a New Dictionary File?")
        pane.key("Enter", SETTLE)
        pane.wait_text("Enter a New Dictionary File Name")
        name = "GEN%d" % run
        pane.type(name)
        time.sleep(SETTLE)
        dt, _ = pane.timed("Enter", lambda s: "Merge Completed" in s, 600, "Merge Completed")
        dic = os.path.join(pane.drive, "ZEPHRAN", "DIC", name + ".DIC")
        if not os.path.isfile(dic) or os.path.getsize(dic) < 100:
            raise FlowError("no %s.DIC with words was written" % name)
        out["dictionary_from_genesis"] = dt
        with open(dic, "rb") as f:
            out["_dic_words"] = f.read().count(b"\n")
    finally:
        pane.kill()
    return out


def words_in_rows(texts, first, last):
    """About how many words Genesis has on display rows first..last (lines
    cut at 79 characters, words as runs of letters)."""
    rows = []
    with open(os.path.join(texts, "genesis.txt"), encoding="latin-1") as f:
        for line in f.read().split("\n"):
            line = line.rstrip("\r")
            rows.extend([line[i:i + 79] for i in range(0, len(line), 79)] or [""])
    return sum(len(re.findall(r"[A-Za-z']+", r)) for r in rows[first - 1:last])


def flow_spreadsheet(build, texts, pages, out):
    """A block from the top of Genesis down `pages` screens, then Spreadsheet."""
    pane = open_genesis(build, texts, "sheet")
    try:
        pane.key("Right", SETTLE)
        pane.key("+", SETTLE)
        before = pane.line(1)[:17]
        pane.key("End", SETTLE)
        for _ in range(pages):
            pane.key("PageDown", SETTLE)
        pane.wait(lambda s: s.split("\n")[1][:17] != before, 10, "the marked block")
        time.sleep(SETTLE)
        out["_block_rows"] = "2-%s, about %d words" % (pane.status_row(),
                                                       words_in_rows(texts, 2, pane.status_row() or 2))
        pane.key("Enter", SETTLE)
        pane.wait_text("TEXT PROCESS SELECTION MENU")
        pane.item_to("Spreadsheet")
        dt, s = pane.timed("Enter", lambda s: "[Spreadsheet]" in s and "SELECTION MENU" not in s, 300,
                           "the spreadsheet")
        out["spreadsheet_from_block"] = dt
    finally:
        pane.kill()
    return out


def flow_keys(build, texts, out):
    """In Block View of Genesis: PgDn until the status row moves, and Esc
    until the menu is back (Enter returns to Block View, untimed); the median
    of seven presses of each. Esc is the key curses holds back for a moment,
    in case more of an escape sequence follows."""
    pane = open_genesis(build, texts, "keys")
    try:
        esc, other = [], []
        for _ in range(7):
            row = pane.status_row()
            dt, _ = pane.timed("PageDown", lambda s: pane_row(s) not in (None, row), 10, "the next page")
            other.append(dt)
            time.sleep(SETTLE)
            dt, _ = pane.timed("Escape", lambda s: "[Block View Mode]" not in s and "Display Current Text" in s,
                               10, "the menu")
            esc.append(dt)
            time.sleep(SETTLE)
            pane.key("Enter", SETTLE)
            pane.wait(lambda s: "[Block View Mode]" in s, 10, "Block View again")
            time.sleep(SETTLE)
        out["key_esc_block_view_to_menu"] = statistics.median(esc)
        out["key_pgdn_block_view"] = statistics.median(other)
    finally:
        pane.kill()
    return out


def pane_row(screen):
    m = re.match(r"\[(\d{5})\]\[(\d{8})\]", screen.split("\n")[1] if "\n" in screen else "")
    return int(m.group(1)) if m else None


def median_runs(name, runs, fn, notes):
    """Runs fn runs times; the samples of each figure. A run that fails keeps
    the figures it had measured before, notes why, and ends the repetitions."""
    samples = {}
    for i in range(runs):
        out = {}
        failed = None
        try:
            fn(i + 1, out)
        except FlowError as e:
            failed = e
        except Exception as e:  # a fault of the driver must not end the table
            failed = FlowError("driver error: %r" % e)
        for k, v in out.items():
            samples.setdefault(k, []).append(v)
        if failed is not None:
            notes.append("%s (run %d): %s" % (name, i + 1, str(failed).split("\n")[0]))
            sys.stderr.write("%s run %d failed: %s\n" % (name, i + 1, failed))
            break
    return samples


def main():
    # A run ended from outside (timeout, kill) still ends its tmux servers.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) < 2:
        sys.stderr.write("usage: whole_program.py <build dir> [tsv output]\n")
        return 2
    build = sys.argv[1]
    tsv = sys.argv[2] if len(sys.argv) > 2 else None
    texts = os.environ.get("ZEPHRAN_BENCH_TEXTS", os.path.join(build, "texts"))
    runs = max(1, int(os.environ.get("ZEPHRAN_BENCH_RUNS", "5")))
    nowhere = int(os.environ.get("ZEPHRAN_BENCH_NOWHERE", "2"))
    sheet_pages = int(os.environ.get("ZEPHRAN_BENCH_SHEET_PAGES", "8"))

    flows = [
        ("startup", ["startup_manager", "startup_zepword"], lambda i, out: flow_startup(build, texts, out)),
        ("2 MB text", ["load_2mb_to_block_view", "end_to_last_page", "value_find_nowhere_2mb"],
         lambda i, out: flow_big_text(build, texts, nowhere, out)),
        ("phrase search", ["load_genesis_to_block_view", "phrase_range_1_1000_genesis"],
         lambda i, out: flow_phrase_search(build, texts, i, out)),
        ("phrase printer", ["phrase_range_1_1000_genesis_printer"],
         lambda i, out: flow_phrase_printer(build, texts, out)),
        ("dictionary", ["dictionary_from_genesis"], lambda i, out: flow_dictionary(build, texts, i, out)),
        ("spreadsheet", ["spreadsheet_from_block"],
         lambda i, out: flow_spreadsheet(build, texts, sheet_pages, out)),
        ("keys", ["key_esc_block_view_to_menu", "key_pgdn_block_view"],
         lambda i, out: flow_keys(build, texts, out)),
    ]
    only = os.environ.get("ZEPHRAN_BENCH_FLOWS")
    if only:
        wanted = [w.strip() for w in only.split(",")]
        flows = [f for f in flows if any(w in f[0] for w in wanted)]
    if shutil.which("tmux") is None:
        sys.stderr.write("whole_program: tmux is not installed\n")
    rows = []
    notes = []
    for name, figures, fn in flows:
        if shutil.which("tmux") is None:
            samples = {}
        else:
            samples = median_runs(name, runs, fn, notes)
        for fig in figures:
            if fig in samples:
                ms = statistics.median(samples[fig]) * 1000.0
                rows.append((fig, "%.1f" % ms, "ms", "median of %d" % len(samples[fig])))
            else:
                rows.append((fig, "n/a", "ms", "not measured, see notes"))
        for k, v in samples.items():
            if k.startswith("_"):
                notes.append("%s: %s = %s" % (name, k[1:], v[-1]))

    figure = {r[0]: r[1] for r in rows}
    try:
        notes.append("printer port against the file: %.2fx" % (
            float(figure["phrase_range_1_1000_genesis_printer"]) / float(figure["phrase_range_1_1000_genesis"])))
    except (KeyError, ValueError, ZeroDivisionError):
        pass
    width = max((len(r[0]) for r in rows), default=0)
    for r in rows:
        print("%-*s  %12s %s  (%s)" % (width, r[0], r[1], r[2], r[3]))
    for n in notes:
        print("note: " + n)
    if tsv:
        with open(tsv, "w") as f:
            for r in rows:
                f.write("%s\t%s\t%s\n" % (r[0], r[1], r[2]))
            for n in notes:
                f.write("#note\t%s\n" % n)
    return 0


if __name__ == "__main__":
    sys.exit(main())
