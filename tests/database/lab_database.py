#!/usr/bin/python3
"""The lab database against a real PostgreSQL server of its own.

  lab_database.py DATABASE_WRITER PROGRAM

1. Twenty benches (database_writer, each its own record folder) store 500
   passes each while the server is restarted twice (once as after a crash)
   and stopped for 10 s; then `PROGRAM --upload` sends what waits. Every pass
   id of every local record is in `passes` once, and nothing else is.
2. Faults, with the program itself: a connection string that is no string, a
   refused password, a schema of another version, a `passes` table of
   another layout, a server that never answers. Each gets one line, the pass
   completes on time and its row waits in the record until it goes up.
3. The results window's set-ups as the server groups them (lab_series)
   against pandas' grouping of the 20 local records: the same set-ups, counts,
   means, lowest and highest.
"""
import csv
import glob
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from pg_server import Server, free_port

WRITER, PROGRAM, SERIES = sys.argv[1], sys.argv[2], sys.argv[3]
PASSWORD = "bench-secret-7"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def pass_ids(folder):
    ids = []
    for path in sorted(glob.glob(os.path.join(folder, "results*.csv"))):
        with open(path, newline="", encoding="utf-8") as f:
            ids += [row["pass id"] for row in csv.DictReader(f)]
    return ids


def program(args, password=PASSWORD, timeout=120):
    env = dict(os.environ, PGPASSWORD=password)
    env.pop("DISPLAY", None)
    started = time.monotonic()
    r = subprocess.run([PROGRAM, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       env=env, timeout=timeout)
    return r, time.monotonic() - started


def headless(folder, database, passes=1, password=PASSWORD):
    args = ["--headless", "--simulate", "--fast-reads", "--load-resistor", "9.4", "--supply", "10",
            "--capacitor", "100", "--passes", str(passes), "--record", folder]
    return program(args + (["--database", database] if database else []), password)


def database_lines(stderr):
    return [line for line in stderr.splitlines() if " DATABASE " in line or line.startswith("DATABASE ")]


def pass_seconds(stderr):
    """Each pass's time from its first reading to its STOP CALCULATION."""
    stamps, started = [], None
    for line in stderr.splitlines():
        m = re.match(r"(\d{4}-\d\d-\d\dT[\d:.]+) (.*)", line)
        if not m:
            continue
        t = time.mktime(time.strptime(m.group(1)[:19], "%Y-%m-%dT%H:%M:%S")) + float("0" + m.group(1)[19:])
        if "Read the RESONANT FREQUENCY" in m.group(2) and started is None:
            started = t
        elif m.group(2) == "STOP CALCULATION" and started is not None:
            stamps.append(t - started)
            started = None
    return stamps


def twenty_benches(server, root):
    benches, per_bench = 20, 500
    folders = [os.path.join(root, f"bench-{n:02}") for n in range(benches)]
    env = dict(os.environ, PGPASSWORD=PASSWORD)
    started = time.monotonic()
    writers = [subprocess.Popen([WRITER, folder, server.url(), str(per_bench), f"bench-{n:02}", "10"],
                                stderr=subprocess.PIPE, text=True, env=env)
               for n, folder in enumerate(folders)]
    outputs = [None] * benches

    def collect(n):
        outputs[n] = writers[n].communicate()[1]

    readers = [threading.Thread(target=collect, args=(n,)) for n in range(benches)]
    for r in readers:
        r.start()
    time.sleep(1.5)
    server.stop("fast")
    server.start()
    time.sleep(2.5)
    server.stop("immediate")  # as after a crash
    server.start()
    time.sleep(2.0)
    server.stop("fast")
    time.sleep(10)
    server.start()
    for r in readers:
        r.join()
    ran = time.monotonic() - started
    check(all(w.returncode == 0 for w in writers), "every writer completed its passes")
    failed = sum(o.count("DATABASE Failed") for o in outputs)
    over = sum(len(re.findall(r"DATABASE \d+ pass(?:es)? uploaded", o)) for o in outputs)
    in_run = int(server.sql("SELECT count(*) FROM passes"))
    waiting = 0
    for folder in folders:
        r, _ = program(["--upload", "--record", folder, "--database", server.url()])
        check(r.returncode == 0, f"--upload {os.path.basename(folder)} leaves nothing waiting: {r.stderr.strip()}")
        waiting += int(re.search(r"(\d+) pass(?:es)? uploaded", r.stderr).group(1))
    local = [i for folder in folders for i in pass_ids(folder)]
    stored = server.sql("SELECT pass_id FROM passes").split()
    print(f"{benches} benches x {per_bench} passes in {ran:.1f} s; {failed} 'DATABASE Failed' lines, {over} "
          f"'passes uploaded' lines; {in_run} rows stored during the run, {waiting} uploaded afterwards")
    check(len(local) == benches * per_bench, f"{len(local)} rows in the local records")
    check(len(stored) == benches * per_bench, f"{len(stored)} rows in passes")
    check(len(set(stored)) == len(stored), "no pass stored twice")
    check(set(local) == set(stored), "every local pass id is in the database, and only those")
    most = max(o.count("DATABASE Failed") for o in outputs)
    check(failed >= benches, "each bench said that the database failed")
    check(most <= 3, f"at most once an outage (three outages; at most {most} lines a bench)")
    if most > 3:
        worst = max(outputs, key=lambda o: o.count("DATABASE Failed"))
        print("\n".join(l for l in worst.splitlines() if "DATABASE" in l))
    check(int(server.sql("SELECT count(DISTINCT bench) FROM passes")) == benches, "each bench named")
    grouped_like_pandas(server, folders)


def grouped_like_pandas(server, folders):
    import pandas
    frame = pandas.concat([pandas.read_csv(path, dtype={"power supply (V rms)": str, "load resistor (ohms)": str,
                                                         "load capacitor (uF)": str, "sample average": str})
                           for folder in folders for path in glob.glob(os.path.join(folder, "results*.csv"))])
    frame = frame[(frame["pass ended"] == "complete") & frame["phase angle efficiency (%)"].notna()]
    keys = ["transformer", "load capacitor (uF)", "load resistor (ohms)", "sample average", "power supply (V rms)"]
    expected = frame.groupby(keys)["phase angle efficiency (%)"].agg(["count", "mean", "min", "max"])
    env = dict(os.environ, PGPASSWORD=PASSWORD)
    r = subprocess.run([SERIES, server.url()], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    check(r.returncode == 0, "the server grouped the lab's passes: " + r.stderr.strip())
    got = {}
    for line in r.stdout.splitlines():
        f = line.split("\t")
        if len(f) >= 9:  # not "passes" or "from": the totals
            got[(f[0], f[1], f[2], f[3], float(f[4]))] = (int(f[5]), float(f[6]), float(f[7]), float(f[8]))
    want = {(k[0], k[1], k[2], k[3], float(k[4])): (int(v["count"]), v["mean"], v["min"], v["max"])
            for k, v in expected.iterrows()}
    print(f"set-ups: {len(got)} from the server, {len(want)} from pandas over the local records")
    check(got.keys() == want.keys(), "the same set-ups")
    check(all(got[k][0] == want[k][0] and all(abs(a - b) < 1e-9 * max(1, abs(b)) for a, b in zip(got[k][1:], want[k][1:]))
              for k in want if k in got), "the same counts, means, lowest and highest")


def faults(server, root):
    folder = lambda name: os.path.join(root, name)
    # A string that is none, and a password in it: refused at once, nothing run.
    for bad, says in [(f"postgresql://lab@127.0.0.1:{server.port}/lab?nosuch=1", "invalid URI query parameter"),
                      ("host=127.0.0.1 bogus=1", "invalid connection option"),
                      (f"postgresql://lab:{PASSWORD}@127.0.0.1/lab", "a password goes in PGPASSWORD")]:
        r, _ = headless(folder("bad-url"), bad)
        check(r.returncode == 2 and says in r.stderr and r.stderr.count("\n") == 1, f"refused: {says}")
        check(PASSWORD not in r.stderr, "the password is not repeated")
    check(not glob.glob(folder("bad-url") + "/*.csv"), "nothing measured on a refused string")

    baseline, _ = headless(folder("baseline"), None, passes=3)
    base = pass_seconds(baseline.stderr)

    server.sql("CREATE DATABASE v99")
    server.sql("CREATE TABLE lab_schema (version integer); INSERT INTO lab_schema VALUES (99)", "v99")
    server.sql("CREATE DATABASE othercols")
    server.sql("CREATE TABLE lab_schema (version integer); INSERT INTO lab_schema VALUES (1);"
               "CREATE TABLE passes (pass_id uuid PRIMARY KEY, efficiency real)", "othercols")
    hanging = socket.socket()
    hanging.bind(("127.0.0.1", 0))
    hanging.listen(8)  # accepts, never answers
    cases = [("password", server.url(), "wrong-password", "password authentication failed"),
             ("version", server.url("v99"), PASSWORD, "layout is version 99; this program writes version 2"),
             ("layout", server.url("othercols"), PASSWORD, "the table passes has no column"),
             ("hang", f"postgresql://lab@127.0.0.1:{hanging.getsockname()[1]}/lab", PASSWORD, "timeout expired")]
    for name, url, password, says in cases:
        r, took = headless(folder(name), url, passes=3, password=password)
        lines = database_lines(r.stderr)
        check(r.returncode == 0, f"{name}: every pass complete")
        check(len(lines) == 1 and "DATABASE Failed: " in lines[0] and says in lines[0] and re.search(r"\(\d+ pass(es)? waiting\)", lines[0]),
              f"{name}: one line: {lines}")
        check(len(pass_ids(folder(name))) == 3, f"{name}: the rows are kept in the record")
        check("wrong-password" not in r.stdout + r.stderr + open(glob.glob(folder(name) + "/results.csv")[0]).read(),
              f"{name}: no password written")
        timing = pass_seconds(r.stderr)
        print(f"{name}: passes {', '.join(f'{t:.3f}' for t in timing)} s (without a database "
              f"{', '.join(f'{t:.3f}' for t in base)} s); the run took {took:.1f} s")
        check(len(timing) == 3 and max(timing) < 1.5 * max(base) + 0.3, f"{name}: the passes did not wait on it")
    hanging.close()
    before = int(server.sql("SELECT count(*) FROM passes"))
    for name, *_ in cases:
        r, _ = program(["--upload", "--record", folder(name), "--database", server.url()])
        check(r.returncode == 0, f"{name}: the waiting rows go up once the database is right")
    check(int(server.sql("SELECT count(*) FROM passes")) == before + 3 * len(cases), "none dropped")


def main():
    root = tempfile.mkdtemp(prefix="lab-database-")
    os.chmod(root, 0o755)
    server = Server(os.path.join(root, "server"))
    try:
        twenty_benches(server, root)
        faults(server, root)
    finally:
        try:
            server.stop("immediate")
        except RuntimeError as e:
            print(e)
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
