#!/usr/bin/env python3
"""Prints the benchmark table, and runs the peer engine's projects for the column beside ours.

  report.py table RESULT.json... [--peer PEER.json]
  report.py peer --projects DIR --out PEER.json [--rounds N] [--filter REGEX]
                 [--city-project DIR --city-data FILE]
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# Our benchmark -> {our figure: peer figure}. "time" is our time per iteration, read in ms; any other
# key is one of our counters. Peer figures are "<run>.<value>" as gathered by `peer` below, all in ms
# unless their name says otherwise. What one iteration of ours must be for the ratio to mean anything:
PEER_MAP = {
    # one frame of 10,000 behaviours whose per-frame step adds the frame time to a field
    "BM_Behaviours10k_Trivial": {"time": "A_inc.proc_mean_ms"},
    # one whole frame of an engine with nothing in it
    "BM_EmptyFrame": {"time": "A_baseline.period_mean_ms"},
    # scheduling 100,000 one-shot delayed calls, delays uniform in [0, 10) s
    "BM_DelayedCalls_Schedule100k": {"time": "C_timers.sched_ms"},
    # firing 1,000 due delayed calls (the peer's frame cost while its timers fire, scaled to 1,000)
    "BM_DelayedCalls_Fire1000": {"time": "C_timers.fire1000_ms"},
    # one 1/60 s frame of 10,000 routines each looping on a 1 s wait, averaged over the 10 s run
    "BM_Routines10k_Wait1s": {"time": "C_coro.frame_mean_ms"},
    # one 1/50 s step of the 1,000-box scene with 20 triggers
    "BM_PhysicsProjectB": {"time": "B.frame_mean_ms", "p95_ms": "B.frame_p95_ms", "enters": "B.enters",
                           "leaves": "B.exits", "sleeping": "B.sleeping"},
    "BM_BulletRaw_ProjectB": {"time": "B.frame_mean_ms", "p95_ms": "B.frame_p95_ms", "enters": "B.enters",
                              "leaves": "B.exits", "sleeping": "B.sleeping"},
    # process start to the first frame, headless; peak resident memory
    "BM_StartToFirstFrame": {"time": "D.first_idle_ms", "rss_mb": "D.maxrss_mb"},
    # the render benchmark's city (bench/peer_city, from bench_render --export-peer), driven through at
    # 1280x720 on the same software rasteriser: the peer's whole frame beside our renderer's frame at full
    # size and our whole game frame
    "BM_RenderCity/100": {"time": "city.frame_p50_ms", "p99_ms": "city.frame_p99_ms"},
    "BM_GameFrame": {"time": "city.frame_p50_ms", "p99_ms": "city.frame_p99_ms"},
}

# Shown in the peer's summary beside the figures above, for what they tell about the peer.
PEER_CONTEXT = ["A_empty.proc_mean_ms", "B.step_mean_ms", "C_timers.frame_mean_ms", "C_timers.frame_max_ms",
                "C_coro.sched_ms", "D.wall_ms", "city.draws", "city.vertices", "city.lamps",
                "city_nolamps.frame_p50_ms"]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
RUN_FIELDS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "aggregate_name",
    "aggregate_unit", "error_occurred", "error_message", "label",
}
NAME_ARGS = re.compile(r"/(iterations|repeats|min_time|min_warmup_time|threads):[^/]+"
                       r"|/(real|manual|process)_time")


# ---------------------------------------------------------------------------------------- our results

def display_name(run_name):
    return NAME_ARGS.sub("", run_name)


def load_results(paths):
    """Returns [(name, figure)] in file order; figure: time_ms, cv, counters, error."""
    groups = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print("report: skipping %s: %s" % (path, e), file=sys.stderr)
            continue
        for run in data.get("benchmarks", []):
            name = display_name(run.get("run_name", run["name"]))
            groups.setdefault(name, []).append(run)
    results = []
    for name, runs in groups.items():
        failed = [r for r in runs if r.get("error_occurred")]
        if failed:
            results.append((name, {"error": failed[0].get("error_message", "failed")}))
            continue
        aggregates = {r["aggregate_name"]: r for r in runs if r.get("run_type") == "aggregate"}
        iterations = [r for r in runs if r.get("run_type", "iteration") == "iteration"]
        main = aggregates.get("median") or (iterations[-1] if iterations else runs[-1])
        fig = {
            "time_ms": main["real_time"] * TO_MS.get(main.get("time_unit", "ns"), 1e-6),
            "counters": {k: v for k, v in main.items()
                         if k not in RUN_FIELDS and isinstance(v, (int, float))},
        }
        if "cv" in aggregates:
            fig["cv"] = aggregates["cv"]["real_time"]
        results.append((name, fig))
    return results


def mapping_for(name):
    return PEER_MAP.get(name) or PEER_MAP.get(name.split("/")[0]) or {}


# ---------------------------------------------------------------------------------------- formatting

def fmt_time(ms):
    if ms is None:
        return "-"
    for unit, scale in (("s", 1e3), ("ms", 1.0), ("us", 1e-3)):
        if abs(ms) >= scale:
            return "%s %s" % (fmt_num(ms / scale), unit)
    return "%s ns" % fmt_num(ms * 1e6)


def fmt_num(v):
    if v is None:
        return "-"
    a = abs(v)
    if a >= 1000:
        return "{:,.0f}".format(v)
    if a >= 100 or float(v).is_integer():
        return "%.0f" % v
    if a >= 10:
        return "%.1f" % v
    if a >= 1:
        return "%.2f" % v
    return "%.3g" % v


def fmt_value(key, v):
    return fmt_time(v) if key == "time" else fmt_num(v)


def target_cell(fig):
    """Targets are upper bounds: target_K bounds counter K, or our time when K is a time unit."""
    cells, missed = [], 0
    for key, bound in sorted(fig.get("counters", {}).items()):
        if not key.startswith("target_"):
            continue
        what = key[len("target_"):]
        if what in fig["counters"]:
            value = fig["counters"][what]
        elif what in TO_MS:
            value = fig["time_ms"] / TO_MS[what]
        else:
            value = None
        verdict = "" if value is None else (" ok" if value <= bound else " MISSED")
        missed += verdict == " MISSED"
        if what in TO_MS and what not in fig["counters"]:
            cells.append("<=%s %s%s" % (fmt_num(bound), what, verdict))
        else:
            cells.append("%s<=%s%s" % (what, fmt_num(bound), verdict))
    return " ".join(cells), missed


def print_table(rows, header):
    # A column that no row fills (no targets yet, say) is left out.
    keep = [i for i in range(len(header)) if i < 2 or any(r[i] for r in rows)]
    header = [header[i] for i in keep]
    rows = [[r[i] for i in keep] for r in rows]
    left = {i for i, name in enumerate(header) if name in ("Benchmark", "Counters", "Target")}
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        # Names, counters and targets read left to right; figures line up on their last digit.
        return "  ".join(c.ljust(w) if i in left else c.rjust(w)
                         for i, (c, w) in enumerate(zip(cells, widths))).rstrip()

    print(line(header))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))


def cmd_table(args):
    results = load_results(args.results)
    peer = None
    if args.peer:
        with open(args.peer) as f:
            peer = json.load(f)
    figures = peer["figures"] if peer else {}
    header = ["Benchmark", "Ours", "Counters", "Target"] + (["Peer", "Ours/Peer"] if peer else [])
    rows, missed = [], 0
    shown = set()

    def peer_cells(key, ours, peer_key):
        p = figures.get(peer_key)
        if p is None:
            return ["-", ""]
        ratio = ours / p["median"] if ours is not None and p["median"] else None
        return [fmt_value(key, p["median"]), "%.3g" % ratio if ratio is not None else "-"]

    for name, fig in results:
        shown.add(name)
        if "error" in fig:
            rows.append([name, "FAILED", fig["error"], ""] + (["", ""] if peer else []))
            continue
        counters = {k: v for k, v in fig["counters"].items() if not k.startswith("target_")}
        ours = fmt_time(fig["time_ms"]) + (" +-%.0f%%" % (fig["cv"] * 100) if "cv" in fig else "")
        target, m = target_cell(fig)
        missed += m
        row = [name, ours, " ".join("%s=%s" % (k, fmt_num(v)) for k, v in sorted(counters.items())), target]
        mapping = mapping_for(name) if peer else {}
        if peer:
            row += peer_cells("time", fig["time_ms"], mapping["time"]) if "time" in mapping else ["", ""]
        rows.append(row)
        for key, peer_key in mapping.items():
            if key != "time":
                rows.append(["  " + key, fmt_num(counters.get(key)), "", ""] +
                            peer_cells(key, counters.get(key), peer_key))
    if peer:
        # The peer's figures with nothing of ours measured beside them yet.
        for name, mapping in PEER_MAP.items():
            if name in shown or not any(k in figures for k in mapping.values()):
                continue
            for key, peer_key in mapping.items():
                label = name if key == "time" else "  " + key
                rows.append([label, "-", "", ""] + peer_cells(key, None, peer_key))
    if not rows:
        print("report: no benchmark results", file=sys.stderr)
        return 1
    print_table(rows, header)
    if missed:
        print("\n%d target(s) missed" % missed)
    if peer:
        print("\nPeer (%s, %d round(s); median [min-max]):"
              % (peer.get("engine", "?"), peer.get("rounds", 0)))
        listed = [k for m in PEER_MAP.values() for k in m.values()] + PEER_CONTEXT
        for key in sorted(set(listed) & set(figures)):
            p = figures[key]
            print("  %-28s %s [%s-%s]" % (key, fmt_num(p["median"]), fmt_num(p["min"]), fmt_num(p["max"])))
        for failure in peer.get("failures", []):
            print("  failed: %s" % failure)
    return 0


# ---------------------------------------------------------------------------------------- the peer

# Interleaved within a round, as the peer's own runner does, so that drift spreads over all figures.
PEER_RUNS = [
    ("A_baseline", "A", "baseline", 60), ("A_empty", "A", "empty", 60), ("A_inc", "A", "inc", 60),
    ("B", "B", None, 50),
    ("C_baseline", "C", "baseline", 60), ("C_timers", "C", "timers", 60), ("C_coro", "C", "coro", 60),
]
KV = re.compile(r"(\w+)=(\S+)")


def run_godot(godot, workdir, env, project, mode, fixed_fps, log_path, timeout=600, window=False):
    args = [godot] + (["--fixed-fps", str(fixed_fps)] if fixed_fps else []) + ["--path", project]
    run_env = dict(env)
    if mode:
        run_env["BENCH_MODE"] = mode
    if window and not (env.get("DISPLAY") or env.get("WAYLAND_DISPLAY")):
        args = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + args
    with open(log_path, "w") as log:
        t0 = time.time_ns()
        p = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, env=run_env, cwd=workdir,
                             stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                p.kill()
                pid, status, usage = os.wait4(p.pid, 0)
                break
            time.sleep(0.002)
        t1 = time.time_ns()
    p.returncode = os.waitstatus_to_exitcode(status)
    kv = {}
    with open(log_path, errors="replace") as f:
        for line in f:
            if line.startswith("RESULT"):
                kv.update((k, float(v)) for k, v in KV.findall(line) if re.fullmatch(r"-?[\d.]+", v))
                kv.update((k, v) for k, v in KV.findall(line) if k == "engine")
            m = re.match(r"FIRST_IDLE_MS (\d+) TICKS_US (\d+)", line)
            if m:
                kv["first_idle_ms"] = int(m.group(1)) - t0 / 1e6
                kv["engine_ticks_ms"] = int(m.group(2)) / 1000.0
    if not any(k.endswith("_ms") for k in kv) or p.returncode != 0:
        return None
    kv.update(wall_ms=(t1 - t0) / 1e6, maxrss_mb=usage.ru_maxrss / 1024.0)
    return kv


def cmd_peer(args):
    godot = shutil.which("godot3-server")
    if not godot:
        print("report: godot3-server is not installed (apt-get install godot3-server)", file=sys.stderr)
        return 1
    # The city draws: the full engine, in a window on the same software rasteriser as ours.
    godot_window = shutil.which("godot3")
    wanted = set(PEER_MAP)
    if args.filter:
        wanted = {n for n in PEER_MAP if re.search(args.filter, n)}
    used = [fig for n in wanted for fig in PEER_MAP[n].values()]
    projects = {fig[0] for fig in used}
    used += [fig for fig in PEER_CONTEXT if fig[0] in projects]
    needed = {fig.split(".")[0] for fig in used}
    if "C_timers" in needed:
        needed.add("C_baseline")  # the fire figure is measured against the empty frame
    runs = [r for r in PEER_RUNS if r[0] in needed]
    city = "city" in needed
    if city and not (godot_window and args.city_project and args.city_data):
        print("report: the city needs godot3, --city-project and --city-data; left out", file=sys.stderr)
        city = False
    if not runs and "D" not in needed and not city:
        print("report: no peer figure matches the filter", file=sys.stderr)
        with open(args.out, "w") as f:
            json.dump({"engine": "-", "rounds": 0, "figures": {}, "runs": {}, "failures": []}, f)
        return 0

    # The projects write import caches beside themselves and settings under $HOME: give them copies of
    # their own (the shared folder may be read-only) and a home that is thrown away afterwards.
    work = tempfile.mkdtemp(prefix="nr-peer-")
    try:
        for project in sorted({r[1] for r in runs} | ({"D"} & needed)):
            shutil.copytree(os.path.join(args.projects, project), os.path.join(work, project))
        if city:
            shutil.copytree(args.city_project, os.path.join(work, "city"))
        for root, dirs, files in os.walk(work):
            for entry in dirs + files:
                os.chmod(os.path.join(root, entry), 0o755)
        os.makedirs(os.path.join(work, "home"))
        env = dict(os.environ, HOME=os.path.join(work, "home"), LANG="en_US.UTF-8")
        logs = args.log_dir or os.path.join(work, "logs")
        os.makedirs(logs, exist_ok=True)
        version = subprocess.run([godot, "--version"], capture_output=True, text=True, env=env,
                                 stdin=subprocess.DEVNULL).stdout.strip().splitlines()
        raw, failures = {}, []

        def record(tag, kv, log):
            if kv is None:
                failures.append("%s (see %s)" % (tag, log))
            else:
                raw.setdefault(tag, []).append(kv)

        for rnd in range(args.rounds):
            for tag, project, mode, fps in runs:
                log = os.path.join(logs, "%s_r%d.txt" % (tag, rnd))
                print("peer: %s round %d" % (tag, rnd + 1), file=sys.stderr, flush=True)
                kv = run_godot(godot, work, env, project, mode, fps, log)
                if kv is not None:
                    kv["round"] = rnd
                record(tag, kv, log)
            if city:
                # Drawn on Mesa's software rasteriser with two threads, as our render benchmark is; once
                # with the street lamps as real lights, once without them for what they cost the peer.
                city_env = dict(env, NR_PEER_CITY=os.path.abspath(args.city_data), LP_NUM_THREADS="2",
                                LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")
                for tag, lamps in (("city", "1"), ("city_nolamps", "0")):
                    log = os.path.join(logs, "%s_r%d.txt" % (tag, rnd))
                    print("peer: %s round %d" % (tag, rnd + 1), file=sys.stderr, flush=True)
                    kv = run_godot(godot_window, work, dict(city_env, NR_PEER_LAMPS=lamps), "city", None, None,
                                   log, window=True)
                    if kv is not None:
                        kv["round"] = rnd
                    record(tag, kv, log)
        if "D" in needed:
            print("peer: D (start to first frame)", file=sys.stderr, flush=True)
            run_godot(godot, work, env, "D", None, None, os.path.join(logs, "D_warmup.txt"))
            for rnd in range(args.start_runs):
                log = os.path.join(logs, "D_r%d.txt" % rnd)
                record("D", run_godot(godot, work, env, "D", None, None, log), log)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # Firing cost per 1,000 timers: the frame's cost over the empty frame of the same round.
    base = {kv["round"]: kv["frame_mean_ms"] for kv in raw.get("C_baseline", [])}
    for kv in raw.get("C_timers", []):
        if kv["round"] in base and kv.get("fired"):
            per_frame = kv["fired"] / kv["frames"]
            kv["fire1000_ms"] = (kv["frame_mean_ms"] - base[kv["round"]]) * 1000.0 / per_frame

    figures = {}
    for tag, kvs in raw.items():
        for key in kvs[0]:
            values = [kv[key] for kv in kvs if isinstance(kv.get(key), float)]
            if values and key != "round":
                figures["%s.%s" % (tag, key)] = {"median": statistics.median(values), "min": min(values),
                                                 "max": max(values), "n": len(values)}
    engine = version[0] if version else "godot3-server"
    with open(args.out, "w") as f:
        json.dump({"engine": "Godot " + engine, "rounds": args.rounds, "figures": figures, "runs": raw,
                   "failures": failures}, f, indent=1)
    for failure in failures:
        print("peer: failed: %s" % failure, file=sys.stderr)
    return 0


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # piped into head: stop quietly
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    table = sub.add_parser("table", help="print the table of benchmark results")
    table.add_argument("results", nargs="*", help="Google Benchmark JSON files")
    table.add_argument("--peer", help="peer figures written by `report.py peer`")
    peer = sub.add_parser("peer", help="run the peer engine's projects and gather their figures")
    peer.add_argument("--projects", required=True, help="folder holding the peer projects A, B, C, D")
    peer.add_argument("--out", required=True, help="JSON file for the figures")
    peer.add_argument("--rounds", type=int, default=3, help="interleaved rounds of A, B and C")
    peer.add_argument("--start-runs", type=int, default=5, help="runs of D after one warm-up")
    peer.add_argument("--filter", help="only the projects that figures of these benchmarks need")
    peer.add_argument("--log-dir", help="keep the engine's output here")
    peer.add_argument("--city-project", help="the peer's city project (bench/peer_city)")
    peer.add_argument("--city-data", help="the city it builds, from bench_render --export-peer")
    args = parser.parse_args()
    return cmd_table(args) if args.command == "table" else cmd_peer(args)


if __name__ == "__main__":
    sys.exit(main())
