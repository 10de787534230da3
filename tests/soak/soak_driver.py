"""The soak run's driver (scripts/soak starts it through scripts/run-demo --driver): while the demo
sites report changes every second, it opens and closes screens of the signed-in app through the
accessibility interface and samples the app's resident memory; at the end it checks that the
memory stayed flat after the warm-up, that every event a site sent reached the model, that the
request queue stayed bounded and that the app logged no warning. The events the devices hold
count with the rest: a device keeps ten days of readings and its newest record.

With VELMO_SOAK_ACCELERATED set (scripts/soak --accelerated) it walks nothing: a site sends a
week of its events in minutes, and the app's resident memory must stay under PEAK_LIMIT_KIB
throughout.

    soak_driver.py MINUTES        (VELMO_DEMO_RUN and VELMO_APP_PID come from run-demo)
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens", "atspi"))
import pyatspi  # noqa: E402

from atspi_tree import application, items, names, wait_for  # noqa: E402

# The longest the request queue may get. At sign-in every site is asked for its environment and
# told the phone's registration, caller, status and position (five requests each); a screen asks
# for a few things at a time (a device screen: ten days of history).
QUEUE_BOUND_PER_SITE = 5
QUEUE_BOUND_SCREENS = 20
# Memory may drift this much from the warm-up's end to the run's end.
RSS_TOLERANCE = 0.05
# The accelerated run's ceiling: 150 MB.
PEAK_LIMIT_KIB = 150 * 1000 * 1000 // 1024
HELD = r"velmo\.link\.events: event for .* held by"
SAMPLE_SECONDS = 10
TABS = ["Console", "Devices", "Snapshots", "Triggers", "Favorites"]


def log(message):
    print("soak: " + message, flush=True)


def descendant(pid, named):
    """The process `pid` or the first of its descendants whose name passes `named`, or None."""
    queue = [pid]
    while queue:
        current = queue.pop(0)
        try:
            with open("/proc/%d/comm" % current) as comm:
                if named(comm.read().strip()):
                    return current
            with open("/proc/%d/task/%d/children" % (current, current)) as children:
                queue.extend(int(child) for child in children.read().split())
        except OSError:
            continue
    return None


def app_process(pid):
    """The velmo-remote process: the one started, or the first of its descendants (a wrapper)."""
    return descendant(pid, lambda name: name == "velmo-remote")


def web_engine_running(pid):
    """Whether the app has started the browser engine's helper process (the first web page)."""
    return descendant(pid, lambda name: name.startswith("QtWebEngineProc")) is not None


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def press(node):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == "Press":
            action.doAction(index)
            return True
    return False


def press_named(app, role, name):
    found = [node for node in items(app, role) if node.name == name]
    return bool(found) and press(found[0])


class Tour:
    """One step at a time through the tabs, into a row of each list and back out."""

    def __init__(self, app, started):
        self.app = app
        self.started = started
        self.round = 0
        self.steps = 0
        self.misses = []
        self.next_row = dict((tab, 0) for tab in TABS)
        # The rows each tab listed last time, and those opened once. A list grows while the app
        # runs (the news feed arrives after the console first shows): a tab is covered when every
        # row it lists now has been opened once, and only then has the app met all its screens.
        self.listed = dict((tab, None) for tab in TABS)
        self.opened = dict((tab, set()) for tab in TABS)

    def covered(self, tab):
        return self.listed[tab] is not None and self.listed[tab] <= self.opened[tab]

    def every_screen_seen(self):
        return all(self.covered(tab) for tab in TABS)

    def step(self):
        # First every row of one tab after the other, then the tabs in turn.
        pending = [tab for tab in TABS if not self.covered(tab)]
        tab = pending[0] if pending else TABS[self.round % len(TABS)]
        self.round += 1
        self.steps += 1
        if not press_named(self.app, pyatspi.ROLE_PAGE_TAB, tab):
            self.misses.append("tab %s not found" % tab)
            return
        rows = wait_for(lambda: items(self.app, pyatspi.ROLE_LIST_ITEM), seconds=10) or []
        # A row that opens a screen of its own (a device, a snapshot list, the settings), then back.
        rows = [row for row in rows if row.name and not row.name.startswith("Unable")]
        self.listed[tab] = set(row.name for row in rows)
        if not rows:
            return
        unopened = [row for row in rows if row.name not in self.opened[tab]]
        if unopened:
            row = unopened[0]
        else:
            row = rows[self.next_row[tab] % len(rows)]
            self.next_row[tab] += 1
        name = row.name
        buttons_before = set(names(self.app, pyatspi.ROLE_PUSH_BUTTON))
        if not press(row):
            return
        if name not in self.opened[tab]:
            self.opened[tab].add(name)
            log("%.0f s: opened %s / %s" % (time.time() - self.started, tab, name))
        back = wait_for(lambda: [node for node in items(self.app, pyatspi.ROLE_PUSH_BUTTON)
                                 if node.name == tab or node.name == "Velmo Remote"
                                 if node.name not in buttons_before], seconds=5)
        if back:
            self.steps += 1
            press(back[0])


def count(path, pattern):
    expression = re.compile(pattern)
    with open(path, errors="replace") as text:
        return sum(1 for line in text if expression.search(line))


def matching(path, pattern):
    expression = re.compile(pattern)
    with open(path, errors="replace") as text:
        return [line.rstrip("\n") for line in text if expression.search(line)]


def held_so_far(app_log):
    """Events the model has taken so far, from the app's log as it is written."""
    try:
        return count(app_log, HELD)
    except OSError:
        return 0


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def site_logs(run):
    """The logs of the demo's sites in the run folder: home, cabin, site3..."""
    return [os.path.join(run, name) for name in sorted(os.listdir(run))
            if re.match(r"^(home|cabin|site\d+)\.log$", name)]


def wait_until_settled(app_log, seconds=600):
    """After the sites' last rounds: until the events held stop growing (at most `seconds`)."""
    last = -1
    deadline = time.time() + seconds
    while time.time() < deadline:
        held = held_so_far(app_log)
        if held == last:
            return
        last = held
        time.sleep(10)


def check_log(run, app_log, failures):
    """Every event sent held, the request queue bounded, no warning: the counts, for the summary."""
    sent = sum(count(path, r"velmo\.site\.events: event for .* to demo@") for path in site_logs(run))
    held = count(app_log, HELD)
    unknown = count(app_log, r"velmo\.link\.events: event for unknown device")
    log("events: %d sent by %d sites, %d held by the model, %d for unknown devices"
        % (sent, len(site_logs(run)), held, unknown))
    if sent == 0 or held != sent or unknown:
        failures.append("events lost: %d sent, %d held, %d unknown" % (sent, held, unknown))

    lengths = [int(m.group(1)) for line in matching(app_log, r"velmo\.link\.queue: requests waiting: (\d+)")
               for m in [re.search(r"requests waiting: (\d+)", line)]]
    longest = max(lengths) if lengths else 0
    bound = QUEUE_BOUND_SCREENS + QUEUE_BOUND_PER_SITE * len(site_logs(run))
    log("request queue: %d requests queued, longest wait line %d (bound %d)" % (len(lengths), longest, bound))
    if longest > bound:
        failures.append("the request queue reached %d (bound %d)" % (longest, bound))

    # Qt's AT-SPI bridge warns when the driver asks about a screen that has just closed: the
    # screen reader's race, counted apart.
    bridge = r"^\S+ (warning|critical|fatal) qt\.accessibility\.atspi: "
    warnings = [line for line in matching(app_log, r"^\S+ (warning|critical|fatal) ")
                if not re.search(bridge, line)]
    log("app log: %d warnings (and %d from Qt's AT-SPI bridge about closed screens)"
        % (len(warnings), count(app_log, bridge)))
    for line in warnings[:20]:
        log("  " + line)
    if warnings:
        failures.append("%d warnings in the app's log" % len(warnings))
    return {"events_sent": sent, "events_held": held, "queue_longest": longest, "warnings": len(warnings)}


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def finish(run, summary, failures):
    with open(os.path.join(run, "soak-summary.txt"), "w") as out:
        out.write(repr(summary) + "\n")
    for failure in failures:
        log("FAIL: " + failure)
    if not failures:
        log("PASS")
    return 1 if failures else 0


def write_samples(run, samples):
    with open(os.path.join(run, "rss.csv"), "w") as out:
        out.write("seconds,rss_kib,events_held\n")
        for seconds, rss, held in samples:
            out.write("%.0f,%d,%d\n" % (seconds, rss, held))


def accelerated(pid, run, app_log, minutes, started):
    """A week of a site's events in `minutes`: resident memory sampled, its peak held to the limit."""
    deadline = started + minutes * 60
    samples = []
    while True:
        rss = resident_kib(pid)
        if rss is None:
            log("FAIL: the app is gone")
            return 1
        samples.append((time.time() - started, rss, held_so_far(app_log)))
        if time.time() >= deadline:
            break
        time.sleep(SAMPLE_SECONDS)
    wait_until_settled(app_log)
    samples.append((time.time() - started, resident_kib(pid), held_so_far(app_log)))
    write_samples(run, samples)
    failures = []
    peak = peak_kib(pid)
    log("resident memory: %d KiB at the start, %d KiB at the end, highest sample %d KiB, peak (VmHWM) %d KiB;"
        " %d events held after %.0f s" % (samples[0][1], samples[-1][1], max(r for _, r, _ in samples), peak,
                                          samples[-1][2], samples[-1][0]))
    if peak > PEAK_LIMIT_KIB:
        failures.append("resident memory peaked at %d KiB, above %d KiB" % (peak, PEAK_LIMIT_KIB))
    summary = {"minutes": minutes, "accelerated": True, "rss_start_kib": samples[0][1],
               "rss_end_kib": samples[-1][1], "rss_peak_kib": peak, "seconds": samples[-1][0]}
    summary.update(check_log(run, app_log, failures))
    return finish(run, summary, failures)


def main():
    minutes = float(sys.argv[1])
    run = os.environ["VELMO_DEMO_RUN"]
    app_log = os.path.join(run, "app.log")
    started = time.time()
    deadline = started + minutes * 60
    # The warm-up lasts until every screen has been opened once and the first web page has started
    # the browser engine (about 100 MB at once, whenever the walk first reaches a news item), and
    # at least a minute or a fifth of the run.
    warm_up = max(60.0, minutes * 60 * 0.2)

    pid = wait_for(lambda: app_process(int(os.environ["VELMO_APP_PID"])), seconds=30)
    if pid is None:
        log("FAIL: velmo-remote did not start")
        return 1
    if os.environ.get("VELMO_SOAK_ACCELERATED"):
        return accelerated(pid, run, app_log, minutes, started)
    # The accessibility bus after the application, as the AT-SPI tests start it.
    time.sleep(2)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    try:
        app = wait_for(application, seconds=60)
        if app is None or not wait_for(lambda: "Favorites" in names(app, pyatspi.ROLE_PAGE_TAB), seconds=60):
            log("FAIL: the app never showed its tabs on the accessibility bus")
            return 1
        tour = Tour(app, started)
        seen_all = None
        web_engine = None
        samples = []
        next_sample = time.time()
        while time.time() < deadline:
            if time.time() >= next_sample:
                rss = resident_kib(pid)
                if rss is None:
                    log("FAIL: the app is gone")
                    return 1
                samples.append((time.time() - started, rss, held_so_far(app_log)))
                next_sample += SAMPLE_SECONDS
                if web_engine is None and web_engine_running(pid):
                    web_engine = time.time() - started
                    warm_up = max(warm_up, web_engine)
                    log("the browser engine started by %.0f s" % web_engine)
            try:
                tour.step()
            except Exception as error:  # a screen that went away under the walk
                tour.misses.append(str(error))
            # During the warm-up, a list that grew (new rows not yet opened) starts the count
            # again; after it, a row that turns up late no longer moves the warm-up's end.
            now = time.time() - started
            if not tour.every_screen_seen():
                if now < warm_up:
                    seen_all = None
            elif not seen_all:
                seen_all = now
                warm_up = max(warm_up, seen_all)
                log("every screen opened once after %.0f s" % seen_all)
            time.sleep(0.5)
        # The sites' rounds end with the run; what is still on its way arrives.
        wait_until_settled(app_log)
        samples.append((time.time() - started, resident_kib(pid), held_so_far(app_log)))
    finally:
        bus.terminate()
        bus.wait()

    write_samples(run, samples)

    failures = []
    after = [rss for seconds, rss, held in samples if seconds >= warm_up]
    if seen_all is None:
        failures.append("the walk did not open every screen once")
    if len(after) < 6:
        failures.append("too few memory samples after the warm-up: %d" % len(after))
        growth = 0.0
    else:
        start, end = median(after[:3]), median(after[-3:])
        growth = (end - start) / start
        log("memory after %.0f s warm-up: %d KiB -> %d KiB (%+.1f%%), range %d..%d KiB, %d samples, %d events held"
            % (warm_up, start, end, growth * 100, min(after), max(after), len(after), samples[-1][2]))
        if abs(growth) > RSS_TOLERANCE:
            failures.append("resident memory moved %+.1f%% after the warm-up" % (growth * 100))

    summary = {"minutes": minutes, "rss_growth": growth, "steps": tour.steps}
    summary.update(check_log(run, app_log, failures))
    log("screens: %d steps through the tabs and rows, %d misses" % (tour.steps, len(tour.misses)))
    if tour.misses and len(tour.misses) * 10 > tour.steps:
        failures.append("the walk missed %d of %d steps: %r" % (len(tour.misses), tour.steps, tour.misses[:5]))
    return finish(run, summary, failures)


sys.exit(main())
