#!/usr/bin/python3
"""Runs the built tournix-pool on pools in a temporary directory: the text
reports equal the console's byte for byte, CSV and JSON read back with
Python's own parsers, and every exit status and message a user meets.

Usage: pool_cli_test.py path/to/tournix-pool SOURCE_DIR"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import atexit

BINARY, SOURCE = sys.argv[1], sys.argv[2]
DATA = os.path.join(SOURCE, "tests", "data")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, pool=None):
    cmd = [BINARY] + (["--dir", pool] if pool else []) + list(args)
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def make_pool(through, picks=os.path.join(DATA, "reports", "TOURNIX.DAT")):
    pool = tempfile.mkdtemp(prefix="tournix-pool-test.")
    atexit.register(shutil.rmtree, pool, True)
    for r in range(0, through + 1):
        name = "FIELD.DAT" if r == 0 else "ROUND%d.DAT" % r
        shutil.copy(os.path.join(DATA, "2023", name), pool)
    with open(os.path.join(pool, "WEIGHTS.DAT"), "wb") as f:
        f.write(b"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n")
    if picks:
        shutil.copy(picks, os.path.join(pool, "TOURNIX.DAT"))
    return pool


def fixture(name):
    with open(os.path.join(DATA, "reports", name), "rb") as f:
        return f.read()


def entries(pool):
    with open(os.path.join(pool, "TOURNIX.DAT"), "rb") as f:
        lines = f.read().split(b"\r\n")[:-1]
    return [lines[i:i + 64] for i in range(0, len(lines), 64)]


def write_entries(pool, entries_):
    with open(os.path.join(pool, "TOURNIX.DAT"), "wb") as f:
        for e in entries_:
            f.write(b"".join(line + b"\r\n" for line in e))


# The text reports are the console's, byte for byte.
for through in (2, 6):
    pool = make_pool(through)
    rc, out, err = run("standings", pool=pool)
    check(rc == 0 and out == fixture("standings_round%d.txt" % through),
          "standings text after round %d" % through)
    check(err == "", "nothing on standard error: %r" % err)
pool = make_pool(6)
rc, out, err = run("games", "--seed", "7", pool=pool)
check(rc == 0 and out == fixture("game_results_round6.txt"), "games text")
# The all-picks fixture's pool ends in an entry cut off after five picks.
with open(os.path.join(pool, "TOURNIX.DAT"), "ab") as f:
    f.write(b"Late Larry\r\nPurdue\r\nMemphis\r\nDuke\r\nTennessee\r\nKentucky\r\n")
rc, out, err = run("picks", pool=pool)
check(rc == 0 and out == fixture("all_picks.txt"), "picks text")

# The victory words: the same seed gives the same bytes; without one the
# seed drawn is told on standard error.
with open(os.path.join(pool, "SYNONYMS.DAT"), "wb") as f:
    f.write(b"edged\r\nrouted\r\nstunned\r\noutlasted\r\n")
a = run("games", "--seed", "12345", pool=pool)
b = run("games", "--seed", "12345", pool=pool)
check(a[0] == 0 and a[1] == b[1] and b"routed" in a[1] and b"defeated" not in a[1],
      "games: the same seed, the same words")
rc, out, err = run("games", pool=pool)
seed = err.strip().rsplit(" ", 1)[-1]
check(rc == 0 and err.startswith("tournix-pool: games: --seed ") and seed.isdigit(),
      "games without a seed tells it: %r" % err)
check(run("games", "--seed", seed, pool=pool)[1] == out, "the seed told gives the same bytes")

# Names with commas, quotes and UTF-8 survive CSV and JSON.
pool = make_pool(2)
es = entries(pool)
names = ["Doe, Pat [145]", '"Quoted" Quinn, Jr.', "Zoë Ångström [151]",
         "Chalk Charlie", "A \"b\" c", "Underdog Una"]
for e, name in zip(es, names):
    e[0] = name.encode("utf-8")
write_entries(pool, es)
rc, out, err = run("standings", "--format", "csv", pool=pool)
rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
check(rc == 0 and rows[0] == ["rank", "name", "score", "max_possible", "round1", "round2",
                              "round3", "round4", "round5", "round6"], "standings csv header")
check(sorted(r[1] for r in rows[1:]) == sorted(names), "standings csv names: %r" % rows)
for r in rows[1:]:
    check(int(r[2]) == sum(int(x) for x in r[4:]), "rounds add up to the score: %r" % r)
check([r[0] for r in rows[1:]] == ["1", "1", "3", "3", "3", "6"], "ranks: %r" % rows)
rc, out, err = run("standings", "--format", "json", pool=pool)
doc = json.loads(out)
check(doc["through_round"] == 2 and doc["players"] == 6, "standings json header")
check([s["name"] for s in doc["standings"]] == [r[1] for r in rows[1:]],
      "json names in the csv's order")
check(doc["standings"][0]["tiebreaker"] == 145, "json tiebreaker")
rc, out, err = run("picks", "--format", "csv", pool=pool)
rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
check(rc == 0 and len(rows) == 1 + 6 * 63 and rows[0] == ["name", "round", "game", "pick",
                                                           "status"], "picks csv shape")
check(set(r[0] for r in rows[1:]) == set(names), "picks csv names")
check(set(r[4] for r in rows[1:]) == {"right", "wrong", "open"}, "picks statuses")
check(all(r[4] == "open" for r in rows[1:] if int(r[1]) > 2), "later rounds are open")
rc, out, err = run("picks", "--format", "json", pool=pool)
doc = json.loads(out)
check([e["name"] for e in doc["entries"]] == names and len(doc["entries"][0]["picks"]) == 63,
      "picks json")
rc, out, err = run("games", "--format", "json", pool=pool)
doc = json.loads(out)
check(len(doc["games"]) == 48 and doc["games"][0] == {
    "round": 1, "game": 1, "winner": "Fairleigh Dickinson", "loser": "Purdue"}, "games json")

# The tiebreaker, only once the final is in.
rc, out, err = run("standings", "--final-points", "150", pool=pool)
check(rc == 2 and "ROUND6.DAT" in err, "--final-points before the final: %d %r" % (rc, err))
pool = make_pool(6)
es = entries(pool)
for e, tb in zip(es, [b"[160]", b"[149]", b"", b"[150]", b"[140]", b"[152]"]):
    e[0] = e[0].split(b" [")[0] + (b" " + tb if tb else b"")
write_entries(pool, es)
plain = list(csv.reader(io.StringIO(run("standings", "--format", "csv", pool=pool)[1].decode())))
tied = list(csv.reader(io.StringIO(
    run("standings", "--format", "csv", "--final-points", "150", pool=pool)[1].decode())))
check(sorted(plain[1:], key=lambda r: r[1]) != [] and len(tied) == len(plain), "tiebreak rows")
by_score = {}
for r in tied[1:]:
    by_score.setdefault(int(r[2]), []).append(r[1])
for score, group in by_score.items():
    def distance(name):
        if not name.endswith("]"):
            return float("inf")
        return abs(int(name.rsplit("[", 1)[1][:-1]) - 150)
    check([distance(n) for n in group] == sorted(distance(n) for n in group),
          "tied on %d ordered by the tiebreaker: %r" % (score, group))

# Bad pools: the console's reasons, file and line, exit 1.
pool = make_pool(2)
with open(os.path.join(pool, "ROUND1.DAT"), "rb") as f:
    r1 = f.read().split(b"\r\n")
r1[2] = b"Purdue"
with open(os.path.join(pool, "ROUND1.DAT"), "wb") as f:
    f.write(b"\r\n".join(r1))
rc, out, err = run("standings", pool=pool)
check(rc == 1 and out == b"" and err == (
    "tournix-pool: %s/ROUND1.DAT:3: The results file for round 1 contains inconsistent data! "
    "In the game between Duke and Oral Roberts, the results file indicates the winner is "
    "Purdue.\n" % pool), "inconsistent round: %r" % err)
rc, out, err = run("check", pool=pool)
check(rc == 1 and b"ROUND1.DAT:3: error: inconsistent data" in out, "check finds it")
pool = make_pool(2)
os.remove(os.path.join(pool, "WEIGHTS.DAT"))
rc, out, err = run("standings", "--format", "csv", pool=pool)
check(rc == 1 and "WEIGHTS.DAT: Unable to open the file containing round weights" in err,
      "no weights: %r" % err)
pool = make_pool(2)
es = entries(pool)
es[-1] = es[-1][:30]
write_entries(pool, es)
rc, out, err = run("standings", pool=pool)
check(rc == 1 and err == "tournix-pool: %s/TOURNIX.DAT:321: Did not find enough picks for player "
      "Chalk Twin. This indicates a fatal error in your TOURNIX.DAT file\n" % pool,
      "short entry: %r" % err)
pool = make_pool(0)
os.remove(os.path.join(pool, "FIELD.DAT"))
for sub in ("standings", "games", "picks"):
    rc, out, err = run(sub, pool=pool)
    check(rc == 1 and "FIELD.DAT: no field" in err, "%s without a field: %r" % (sub, err))
pool = make_pool(2, picks=None)
rc, out, err = run("standings", pool=pool)
check(rc == 1 and "Not able to open file containing picks" in err, "no picks: %r" % err)

# check: warnings alone leave exit 0.
pool = make_pool(2)
es = entries(pool)
es[3][1] = b"Fairleigh Dickinson"  # its quoted pick, cut to 19, names no team
es.append(list(es[0]))
write_entries(pool, es)
rc, out, err = run("check", pool=pool)
check(rc == 0 and b"TOURNIX.DAT:385: warning: the same player line as line 1" in out
      and b"TOURNIX.DAT:385: warning: the same bracket as the entry at line 1" in out
      and b"error" not in out, "check warnings: %d %r" % (rc, out))

# Usage: help everywhere, bad usage exit 2.
for args in ([], ["--help"], ["standings", "--help"], ["games", "--help"], ["picks", "--help"],
             ["check", "--help"]):
    rc, out, err = run(*args)
    if args:
        check(rc == 0 and b"Usage" in out, "%r: %d" % (args, rc))
    else:
        check(rc == 2 and "subcommand" in err, "no subcommand: %d %r" % (rc, err))
for args in (["standings", "--format", "xml"], ["nonsense"], ["games", "--seed", "x"],
             ["standings", "--final-points", "-3"]):
    rc, out, err = run(*args)
    check(rc == 2 and out == b"", "%r: exit %d" % (args, rc))

print("FAILED: %d" % len(failures) if failures else "pool cli ok")
sys.exit(1 if failures else 0)
