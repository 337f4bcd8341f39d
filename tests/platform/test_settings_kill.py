#!/usr/bin/env python3
"""Kills a process that writes the settings store with SIGKILL at random moments, ROUNDS times.

After each kill the store must hold the last value the writer reported stored, or the one it was
writing; it must pass SQLite's integrity check, open in the game without being moved aside, and the
game must read the same value.

usage: test_settings_kill.py WRITER NIGHTRESCUE [ROUNDS]   (ROUNDS defaults to 1000)
"""
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def main():
    writer, game = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    rng = random.Random(1)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="nr-kill-") as data:
        db = os.path.join(data, "settings.db")
        last = 0
        for r in range(rounds):
            p = subprocess.Popen([writer, data, str(last + 1)], stdout=subprocess.PIPE)
            time.sleep(rng.uniform(0.001, 0.03))
            p.send_signal(signal.SIGKILL)
            out, _ = p.communicate()
            reported = [int(x) for x in out.split()]
            if reported:
                last = reported[-1]
            value = 0
            check = "ok"
            if os.path.exists(db):  # a writer killed before it made the store leaves none
                con = sqlite3.connect(db)
                check = con.execute("PRAGMA integrity_check").fetchone()[0]
                has_table = con.execute(
                    "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'").fetchone()[0]
                row = con.execute("SELECT value FROM settings WHERE key = 'Coins'").fetchone() if has_table else None
                con.close()
                value = row[0] if row else 0
            if check != "ok":
                sys.exit(f"round {r}: integrity check says {check!r}")
            if value not in (last, last + 1):
                sys.exit(f"round {r}: the store holds {value}; the writer last reported {last}")
            got = subprocess.run([game, "settings", "get", "Coins", "--data-dir", data],
                                 capture_output=True, text=True)
            if got.returncode != 0 or int(got.stdout) != value:
                sys.exit(f"round {r}: the game read {got.stdout!r} (exit {got.returncode}), expected {value}")
            last = value
            if any(".damaged-" in f for f in os.listdir(data)):
                sys.exit(f"round {r}: a healthy store was moved aside")
    print(f"{rounds} kills in {time.monotonic() - started:.1f} s, {last} values committed between them: "
          "every value old or new, integrity ok")
    print(f"{rounds} passed, 0 failed")


if __name__ == "__main__":
    main()
