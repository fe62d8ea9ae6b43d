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
                              "round3", "round4", "round5", "round6", "winner"],
      "standings csv header")
check(sorted(r[1] for r in rows[1:]) == sorted(names), "standings csv names: %r" % rows)
for r in rows[1:]:
    check(int(r[2]) == sum(int(x) for x in r[4:10]), "rounds add up to the score: %r" % r)
    check(r[10] == "false", "no winner before the final: %r" % r)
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
# A later round's pick is open while its team is still in (won round 2),
# wrong once it is out.
with open(os.path.join(pool, "ROUND2.DAT"), "rb") as f:
    still_in = set(t.decode() for t in f.read().split(b"\r\n") if t)
check(all(r[4] == ("open" if r[3] in still_in else "wrong") for r in rows[1:] if int(r[1]) > 2)
      and any(r[4] == "wrong" for r in rows[1:] if int(r[1]) > 2), "later rounds: open or out")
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

# outlook: who can still win. The demo pool is the 2023 field after round
# 2 with 12 entries: 15 games left, so exact over 2^15 outcomes.
DEMO = os.path.join(SOURCE, "demo")
OUTLOOK_HEADER = ["name", "score", "max_score", "outcomes", "first_alone", "first_shared",
                  "best_finish", "worst_finish", "can_win"]
rc, out, err = run("outlook", "--format", "csv", pool=DEMO)
rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
check(rc == 0 and err == "" and rows[0] == OUTLOOK_HEADER, "outlook csv header: %r %r" % (rows[:1], err))
check([r[0] for r in rows[1:]] == [e[0].decode() for e in entries(DEMO)],
      "outlook rows in the order of TOURNIX.DAT")
standing = {r[1]: r for r in csv.reader(io.StringIO(
    run("standings", "--format", "csv", pool=DEMO)[1].decode(), newline=""))}
for r in rows[1:]:
    check(standing[r[0]][2] == r[1] and standing[r[0]][3] == r[2],
          "outlook score and max as the standings: %r" % r)
    check(r[3] == "32768" and int(r[4]) + int(r[5]) <= 32768 and r[8] in ("yes", "no")
          and (r[8] == "yes") == (int(r[4]) + int(r[5]) > 0) and 1 <= int(r[6]) <= int(r[7]) <= 12,
          "outlook row consistent: %r" % r)
check(sum(int(r[4]) for r in rows[1:]) <= 32768, "alone first at most once an outcome")
rc, out, err = run("outlook", pool=DEMO)
check(rc == 0 and out.startswith(b"Outlook after round 2, 15 games left: exact, every one of the "
                                 b"32768 outcomes; model coin"), "outlook text head: %r" % out[:120])
doc = json.loads(run("outlook", "--format", "json", "--model", "seed", pool=DEMO)[1])
check(doc["method"] == "exact" and doc["model"] == "seed" and doc["games_left"] == 15
      and len(doc["entries"]) == 12, "outlook json head")
check(abs(sum(e["share"] for e in doc["entries"]) - 1) < 1e-9, "the shares of first add up to 1")
check([[e["first_alone"], e["first_shared"]] for e in doc["entries"]] ==
      [[int(r[4]), int(r[5])] for r in rows[1:]], "exact counts do not depend on the model")
check(all(set(e["champions"]) <= set(t.decode() for t in
          open(os.path.join(DEMO, "ROUND2.DAT"), "rb").read().split(b"\r\n") if t)
          for e in doc["entries"]), "champions are teams still in")

# The rooting guide: eight games of round 3, every entry for each.
rc, out, err = run("outlook", "--next", "--format", "csv", pool=DEMO)
guide = list(csv.reader(io.StringIO(out.decode(), newline="")))
check(rc == 0 and guide[0] == ["round", "game", "first_team", "second_team", "name",
                               "chance_if_first", "chance_if_second", "root_for"]
      and len(guide) == 1 + 8 * 12 and set(r[0] for r in guide[1:]) == {"3"}, "rooting csv")
for r in guide[1:]:
    a, b = float(r[5]), float(r[6])
    check(r[7] == (r[2] if a > b else r[3] if b > a else r[7]), "root for: %r" % r)
doc = json.loads(run("outlook", "--next", "--format", "json", pool=DEMO)[1])
check(len(doc["rooting"]) == 8 and doc["rooting"][0]["first_team"] == guide[1][2], "rooting json")
# Whom to root for is one rule: the JSON says what the CSV says, row by row.
check([r[7] for r in guide[1:]] == [w for g in doc["rooting"] for w in g["root_for"]],
      "root_for alike in CSV and JSON")
# Under the coin, the chance of first is the mean of its two sides.
for g in doc["rooting"]:
    for e, a, b in zip(doc["entries"], g["chance_if_first"], g["chance_if_second"]):
        check(abs((a + b) / 2 - e["chance_first"]) < 1e-9, "rooting sides average to the chance")

# Threads and shards never change the bytes.
for args in (["--format", "json", "--next"], ["--simulate", "30000", "--seed", "7", "--format", "csv"],
             ["--if", "3.1=Florida", "--if", "6.1=Houston", "--next", "--format", "json"],
             ["--if", "4.1=Flor", "--simulate", "30000", "--seed", "7", "--model", "seed", "--format", "csv"]):
    whole = run("outlook", *args, pool=DEMO)
    check(whole[0] == 0 and run("outlook", "--threads", "1", *args, pool=DEMO)[1] == whole[1],
          "one thread, the same bytes: %r" % args)
    tmp = tempfile.mkdtemp(prefix="tournix-pool-shards.")
    atexit.register(shutil.rmtree, tmp, True)
    compute = [a for a in args if a not in ("--format", "json", "csv")]
    fmt = args[args.index("--format"):args.index("--format") + 2]
    parts = []
    for k in range(1, 6):
        rc, out, err = run("outlook", "--shard", "%d/5" % k, *compute, pool=DEMO)
        parts.append(os.path.join(tmp, "part%d.json" % k))
        with open(parts[-1], "wb") as f:
            f.write(out)
        check(rc == 0 and json.loads(out)["shard"] == k, "shard %d of 5" % k)
    # --next comes from the shards, like every option that changes the answer.
    merged = run("outlook", "--merge", *(parts[::-1] + fmt), pool=DEMO)
    check(merged[0] == 0 and merged[1] == whole[1], "shards merged equal one run: %r %r" % (args, merged[2]))
    if "--next" in args:
        rc, out, err = run("outlook", "--merge", *parts, "--next", pool=DEMO)
        check(rc == 2 and out == b"" and "--next" in err, "--next again with --merge: %r" % err)
        merged = run("outlook", "--merge", *parts, pool=DEMO)
        check(merged[0] == 0 and merged[1] == run("outlook", *compute, pool=DEMO)[1],
              "merged --next shards give the rooting guide as text")
    if "--if" in args:
        # The fixes come from the shards too; shards of other fixes are refused.
        rc, out, err = run("outlook", "--merge", *parts, "--if", "3.1=Florida", pool=DEMO)
        check(rc == 2 and out == b"" and "--if" in err, "--if again with --merge: %r" % err)
        other_fixes = [a for a in compute if a != "--if" and "=" not in a] + ["--if", "4.1=Tennessee"]
        rc, out, err = run("outlook", "--shard", "5/5", *other_fixes, pool=DEMO)
        with open(parts[4], "wb") as f:
            f.write(out)
        rc, out, err = run("outlook", "--merge", *parts, pool=DEMO)
        check(rc == 2 and "other games fixed (--if)" in err, "shards of other fixes: %r" % err)
    rc, out, err = run("outlook", "--merge", *parts[:4], pool=DEMO)
    check(rc == 2 and "shard 5 of 5 is missing" in err, "a shard missing: %r" % err)
    rc, out, err = run("outlook", "--merge", parts[0], *parts, pool=DEMO)
    check(rc == 2 and "shard 1 again" in err, "a shard twice: %r" % err)
# A shard edited by hand: a count out of range, or counts that cannot hold.
with open(parts[0]) as f:
    good = json.load(f)
for what, edit, reason in (
        ("negative", lambda d: d["entries"][0].update(first_alone=-5),
         "entry 1: first_alone is not a whole number from 0: -5"),
        ("10^30", lambda d: d["entries"][0].update(first_alone=10**30),
         "entry 1: first_alone is not a whole number from 0: 1e+30"),
        ("above the part", lambda d: d["entries"][0].update(first_alone=d["outcomes"] + 1),
         "entry 1: first_alone and first_shared add up to more than the part's")):
    doc = json.loads(json.dumps(good))
    edit(doc)
    with open(parts[0], "w") as f:
        json.dump(doc, f)
    rc, out, err = run("outlook", "--merge", *parts, pool=DEMO)
    check(rc == 2 and out == b"" and err.startswith("tournix-pool: %s: %s" % (parts[0], reason)),
          "hand-edited shard, %s: %d %r" % (what, rc, err))
with open(parts[0], "w") as f:
    json.dump(good, f)
other = make_pool(2)
rc, out, err = run("outlook", "--merge", *parts, pool=other)
check(rc == 2 and "another pool" in err, "shards of another pool: %r" % err)
rc, out, err = run("outlook", "--merge", parts[0], os.path.join(DEMO, "FIELD.DAT"), pool=DEMO)
check(rc == 2 and "FIELD.DAT: not JSON" in err, "not a shard: %r" % err)

# Prizes: with PRIZES.DAT the outlook counts the money too, no flag needed.
paid = tempfile.mkdtemp(prefix="tournix-pool-prizes.")
atexit.register(shutil.rmtree, paid, True)
for name in os.listdir(DEMO):
    shutil.copy(os.path.join(DEMO, name), paid)
plain = run("outlook", "--format", "csv", pool=paid)[1]
before = []
for k in (1, 2):
    before.append(os.path.join(tmp, "before%d.json" % k))
    with open(before[-1], "wb") as f:
        f.write(run("outlook", "--shard", "%d/2" % k, pool=paid)[1])
with open(os.path.join(paid, "PRIZES.DAT"), "wb") as f:
    f.write(b"FEE 10\r\nPLACE 1 50%\r\nPLACE 2 30%\r\nPLACE 3 20%\r\n")
rc, out, err = run("outlook", "--format", "csv", pool=paid)
rows = list(csv.reader(io.StringIO(out.decode(), newline="")))
check(rc == 0 and rows[0] == OUTLOOK_HEADER + ["can_cash", "in_money", "expected_winnings",
                                               "place_1", "place_2", "place_3"],
      "prize columns after today's: %r" % rows[:1])
check([r[:9] for r in rows] == [r[:9] for r in csv.reader(io.StringIO(plain.decode(), newline=""))],
      "today's columns unchanged by prizes")
pot = 10 * (len(rows) - 1)
check(abs(sum(float(r[11]) for r in rows[1:]) - pot) <= 0.005 * (len(rows) - 1),
      "the expected winnings add up to the pot: %r" % [r[11] for r in rows[1:]])
for r in rows[1:]:
    check(r[9] in ("yes", "no") and (r[9] == "yes") == (int(r[10]) > 0) and
          int(r[12]) + int(r[13]) + int(r[14]) <= int(r[10]) <= int(r[3]), "prize counts of %r" % r)
doc = json.loads(run("outlook", "--format", "json", pool=paid)[1])
check(doc["paid_places"] == [1, 2, 3] and
      [[e["can_cash"], str(e["in_money"]), "%.2f" % e["expected_winnings"], str(e["place_1"]),
        str(e["place_2"]), str(e["place_3"])] for e in doc["entries"]] == [r[9:] for r in rows[1:]],
      "the JSON's prize fields are the CSV's")
prize_parts = []
for k in (1, 2, 3):
    prize_parts.append(os.path.join(tmp, "prizes%d.json" % k))
    with open(prize_parts[-1], "wb") as f:
        f.write(run("outlook", "--shard", "%d/3" % k, pool=paid)[1])
check(run("outlook", "--merge", *prize_parts, "--format", "csv", pool=paid)[1] == out,
      "shards with prizes merged equal one run")
rc, out, err = run("outlook", "--merge", *before, pool=paid)
check(rc == 2 and "another pool" in err, "shards from before the prizes were set: %r" % err)
with open(os.path.join(paid, "PRIZES.DAT"), "wb") as f:
    f.write(b"FEE 10\r\nPLACE 1 50%\r\n")
rc, out, err = run("outlook", pool=paid)
check(rc == 1 and out == b"" and "PRIZES.DAT" in err, "a PRIZES.DAT that does not read: %d %r" % (rc, err))
# --if: the outlook with some games fixed, the way up fixed too; what cannot
# be fixed is named, every one, with exit status 2.
rc, out, err = run("outlook", "--if", "6.1=Houston", "--format", "json", pool=DEMO)
doc = json.loads(out)
check(rc == 0 and doc["if"] == ["3.5=Houston", "4.3=Houston", "5.2=Houston", "6.1=Houston"]
      and doc["games_left"] == 11 and doc["outcomes"] == 2048
      and all(e["champions"] in ([], ["Houston"]) for e in doc["entries"]),
      "--if fixes the champion's way: %r" % doc.get("if"))
plain = run("outlook", pool=DEMO)[1]
rc, out, err = run("outlook", "--if", "6.1=Houston", pool=DEMO)
check(rc == 0 and out.startswith(b"What if: 3.5=Houston, 4.3=Houston, 5.2=Houston, 6.1=Houston\n"
                                 b"Outlook after round 2 and 4 games of later rounds, 11 games left"),
      "--if heads the text: %r" % out[:160])
check(run("outlook", "--format", "csv", pool=DEMO)[1].split(b"\n")[0]
      == run("outlook", "--if", "2.1=Flor", "--format", "csv", pool=DEMO)[1].split(b"\n")[0],
      "--if keeps the CSV's columns")
for fixes, reasons in (
        (["3.1=Purdue"], ["--if 3.1=Purdue: Purdue is out: it lost game 1.1 to Fairleigh Dickinson"]),
        (["2.1=Fairleigh", "6.1=Duke"], ["--if 2.1=Fairleigh Dickinson: game 2.1 is decided: Florida Atlantic won it",
                                       "--if 6.1=Duke: Duke is out: it lost game 2.2 to Tennessee"]),
        (["3.1=Flor", "4.1=Tenn"], ["--if 4.1=Tennessee conflicts with 3.1=Florida Atlantic: game 3.1 "
                                    "cannot be won by both Tennessee and Florida Atlantic"]),
        (["3.1=Zzz"], ["--if 3.1=Zzz: \"Zzz\" is not a team of game 3.1"]),
        (["3.1"], ["--if 3.1: \"3.1\" is not GAME=WINNER"])):
    rc, out, err = run("outlook", *sum([["--if", f] for f in fixes], []), pool=DEMO)
    lines = err.splitlines()
    check(rc == 2 and out == b"" and len(lines) == len(reasons)
          and all(l.startswith("tournix-pool: " + r) for l, r in zip(lines, reasons)),
          "--if %r refused: %d %r" % (fixes, rc, err))

# Simulations: the seed is told, and the same seed gives the same bytes.
a = run("outlook", "--simulate", "20000", "--seed", "3", pool=DEMO)
check(a[0] == 0 and b"simulated, 20000 tournaments with seed 3" in a[1], "simulated head")
check(run("outlook", "--simulate", "20000", "--seed", "3", pool=DEMO)[1] == a[1], "same seed, same bytes")
check(run("outlook", "--simulate", "20000", "--seed", "4", pool=DEMO)[1] != a[1], "another seed differs")
rc, out, err = run("outlook", "--simulate", "20000", "--format", "csv", pool=DEMO)
seed = err.strip().rsplit(" ", 1)[-1]
check(rc == 0 and err.startswith("tournix-pool: outlook: --seed ") and seed.isdigit(),
      "the seed drawn is told: %r" % err)
check(run("outlook", "--simulate", "20000", "--seed", seed, "--format", "csv", pool=DEMO)[1] == out,
      "the seed told gives the same bytes")
rows = list(csv.reader(io.StringIO(out.decode(), newline="")))
check(rows[0] == OUTLOOK_HEADER + ["first_alone_margin", "first_shared_margin"] and
      all(r[3] == "20000" for r in rows[1:]), "simulated csv columns")
# Before round 1 every game is open: simulated by default, never exact.
fresh = make_pool(0)
rc, out, err = run("outlook", "--seed", "1", "--simulate", "5000", pool=fresh)
check(rc == 0 and b"63 games left: simulated" in out, "63 games left are simulated: %r" % out[:80])
rc, out, err = run("outlook", "--exact", pool=fresh)
check(rc == 2 and out == b"" and "63 games are left" in err, "--exact with 63 games: %r" % err)
rc, out, err = run("outlook", "--shard", "1/4", pool=fresh)
check(rc == 2 and "--seed" in err, "simulated shards need a seed: %r" % err)

# Ratings: every team of the field, else the missing one is named.
teams = [t.decode() for t in open(os.path.join(DEMO, "FIELD.DAT"), "rb").read().split(b"\r\n") if t]
ratings = os.path.join(tempfile.mkdtemp(prefix="tournix-pool-ratings."), "elo.csv")
atexit.register(shutil.rmtree, os.path.dirname(ratings), True)
with open(ratings, "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["team", "rating"])
    for i, t in enumerate(teams):
        w.writerow([t, 1500 + (64 - i) * 3])
rc, out, err = run("outlook", "--ratings", ratings, "--format", "json", pool=DEMO)
check(rc == 0 and json.loads(out)["model"] == "ratings", "ratings model: %r" % err)
with open(ratings, "w", newline="") as f:
    csv.writer(f).writerows([[t, 1500] for t in teams[1:]])
rc, out, err = run("outlook", "--ratings", ratings, pool=DEMO)
check(rc == 2 and out == b"" and err == "tournix-pool: %s: no rating for %s\n" % (ratings, teams[0]),
      "a team without a rating: %r" % err)

# A ratings file saved by a spreadsheet: a byte-order mark, the header in
# capitals.
with open(ratings, "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f)
    w.writerow(["Team", "Rating"])
    for i, t in enumerate(teams):
        w.writerow([t, 1500 + (64 - i) * 3])
rc, out, err = run("outlook", "--ratings", ratings, "--format", "json", pool=DEMO)
check(rc == 0 and json.loads(out)["model"] == "ratings", "ratings with a BOM and Team,Rating: %r" % err)

# --seed is a 64-bit number: beyond it, or below 0, refused rather than clamped.
for s_, ok in (("18446744073709551615", True), ("18446744073709551616", False),
               ("99999999999999999999999", False), ("-1", False), ("0x10", True)):
    rc, out, err = run("outlook", "--simulate", "100", "--seed", s_, "--format", "json", pool=DEMO)
    if ok:
        check(rc == 0 and json.loads(out)["seed"] == int(s_, 0), "--seed %s: %d %r" % (s_, rc, err))
    else:
        check(rc == 2 and out == b"" and "--seed" in err, "--seed %s refused: %d %r" % (s_, rc, err))

# One game left is "1 game left"; with none left the guide's CSV is its header.
pool = make_pool(5)
rc, out, err = run("outlook", pool=pool)
check(rc == 0 and out.startswith(b"Outlook after round 5, 1 game left: exact"), "1 game left: %r" % out[:60])
pool = make_pool(6)
rc, out, err = run("outlook", "--next", "--format", "csv", pool=pool)
check(rc == 0 and out == b"round,game,first_team,second_team,name,chance_if_first,chance_if_second,"
      b"root_for\r\n", "--next --format csv when every game is decided: %r" % out)

# An empty TOURNIX.DAT: every subcommand says what it has, with its headers,
# and exits 0.
pool = make_pool(2, picks=None)
open(os.path.join(pool, "TOURNIX.DAT"), "wb").close()
for args in (["standings"], ["standings", "--format", "csv"], ["picks"], ["picks", "--format", "json"],
             ["games"], ["check"], ["outlook"], ["outlook", "--format", "json"], ["outlook", "--next"]):
    rc, out, err = run(*args + (["--seed", "1"] if args == ["games"] else []), pool=pool)
    check(rc == 0, "%r on an empty TOURNIX.DAT: %d %r" % (args, rc, err))
rc, out, err = run("outlook", "--format", "csv", pool=pool)
check(rc == 0 and out == b",".join(x.encode() for x in OUTLOOK_HEADER) + b"\r\n",
      "outlook csv of no entries: %r %r" % (out, err))
rc, out, err = run("outlook", pool=pool)
check(rc == 0 and out.startswith(b"Outlook after round 2, 15 games left") and b"Can win" in out,
      "outlook text of no entries: %r" % out)
doc = json.loads(run("outlook", "--next", "--format", "json", pool=pool)[1])
check(doc["entries"] == [] and len(doc["rooting"]) == 8, "outlook json of no entries: %r" % doc)
tmp = tempfile.mkdtemp(prefix="tournix-pool-shards.")
atexit.register(shutil.rmtree, tmp, True)
empty_parts = []
for k in (1, 2):
    rc, out, err = run("outlook", "--shard", "%d/2" % k, pool=pool)
    empty_parts.append(os.path.join(tmp, "empty%d.json" % k))
    with open(empty_parts[-1], "wb") as f:
        f.write(out)
rc, out, err = run("outlook", "--merge", *empty_parts, pool=pool)
check(rc == 0 and out == run("outlook", pool=pool)[1], "shards of no entries merge: %r" % err)

# Each pool file is opened once in a run of the outlook.
if shutil.which("strace"):
    trace = os.path.join(tmp, "trace")
    # The leak checker of a sanitizer build does not run under a tracer.
    env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    p = subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", trace, BINARY, "--dir", DEMO,
                        "--quiet", "outlook"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env)
    with open(trace) as f:
        opened = [line for line in f if "/demo/" in line and "ENOENT" not in line]
    files = [line.split('"')[1].rsplit("/", 1)[1] for line in opened]
    check(p.returncode == 0 and sorted(files) == sorted(set(files)) and "TOURNIX.DAT" in files,
          "the outlook opens each pool file once: %r" % files)
else:
    print("strace is not installed: the count of opens is not checked")

# Names with commas, quotes and UTF-8 survive the outlook's CSV and JSON.
pool = make_pool(2)
es = entries(pool)
for e, name in zip(es, names):
    e[0] = name.encode("utf-8")
write_entries(pool, es)
rc, out, err = run("outlook", "--format", "csv", pool=pool)
check(rc == 0 and [r[0] for r in csv.reader(io.StringIO(out.decode("utf-8"), newline=""))][1:] == names,
      "outlook csv names: %r" % out[:300])
rc, out, err = run("outlook", "--format", "json", "--next", pool=pool)
check(rc == 0 and [e["name"] for e in json.loads(out)["entries"]] == names, "outlook json names")
rc, out, err = run("outlook", "--next", pool=pool)
check(rc == 0 and "Zoë Ångström [151]" in out.decode("utf-8"), "outlook text names")

# A bad pool: the console's reasons, exit 1.
pool = make_pool(2)
os.remove(os.path.join(pool, "WEIGHTS.DAT"))
rc, out, err = run("outlook", pool=pool)
check(rc == 1 and out == b"" and "WEIGHTS.DAT: Unable to open" in err, "outlook without weights: %r" % err)

# Usage: help everywhere, bad usage exit 2.
for args in ([], ["--help"], ["standings", "--help"], ["games", "--help"], ["picks", "--help"],
             ["check", "--help"], ["outlook", "--help"]):
    rc, out, err = run(*args)
    if args:
        check(rc == 0 and b"Usage" in out, "%r: %d" % (args, rc))
    else:
        check(rc == 2 and "subcommand" in err, "no subcommand: %d %r" % (rc, err))
for args in (["standings", "--format", "xml"], ["nonsense"], ["games", "--seed", "x"],
             ["standings", "--final-points", "-3"], ["outlook", "--shard", "0/3"],
             ["outlook", "--shard", "4/3"], ["outlook", "--shard", "x"], ["outlook", "--simulate", "0"],
             ["outlook", "--model", "elo"], ["outlook", "--exact", "--simulate", "9"],
             ["outlook", "--merge", "--seed", "1", os.path.join(DATA, "2023", "FIELD.DAT")],
             ["outlook", "--ratings", "no-such-file.csv"], ["outlook", "--merge"]):
    rc, out, err = run(*args)
    check(rc == 2 and out == b"", "%r: exit %d" % (args, rc))

# result: a whole season game by game, each winner typed as a player would.
def lines_of(path):
    with open(path, "rb") as f:
        return f.read().split(b"\r\n")[:-1]


def round_name(r):
    return "FIELD.DAT" if r == 0 else "ROUND%d.DAT" % r


def in_pool(pool, name):
    return os.path.join(pool, name)


real = [lines_of(os.path.join(DATA, "2023", round_name(r))) for r in range(7)]
pool = make_pool(0)
for r in range(1, 7):
    whole = make_pool(r - 1)  # the same results as round files
    for g in range(1, len(real[r]) + 1):
        winner = real[r][g - 1].decode()
        other = [t for t in real[r - 1][2 * g - 2:2 * g] if t != real[r][g - 1]]
        typed = winner.lower()
        if g % 2 and not (other and other[0].decode().lower().startswith(typed[:4])):
            typed = typed[:4]
        game = "%d.%d" % (r, g) if g % 3 else str(sum(len(x) for x in real[1:r]) + g)
        rc, out, err = run("result", game, typed, "--yes", pool=pool)
        check(rc == 0 and out.decode().startswith("game %d.%d: %s won against " % (r, g, winner)),
              "result %s %s: %d %r %r" % (game, typed, rc, out, err))
        if g == len(real[r]) // 2:
            # Half a round: the text is the console's, of whole rounds; the
            # data count the games recorded.
            rc, out, err = run("standings", pool=pool)
            check(rc == 0 and out == run("standings", pool=whole)[1],
                  "standings text mid-round %d" % r)
            check(("%d game%s of GAMES.DAT left out" % (g, "s" if g > 1 else "")) in err,
                  "left out told: %r" % err)
            rows = list(csv.reader(io.StringIO(
                run("standings", "--format", "csv", pool=pool)[1].decode(), newline="")))
            pat = [row for row in rows if row[1] == "Pat Doe [145]"][0]
            check(int(pat[3 + r]) == g * r, "the chalk entry has round %d's %d games: %r"
                  % (r, g, pat))
            doc = json.loads(run("standings", "--format", "json", pool=pool)[1])
            check(doc["through_round"] == r - 1 and
                  doc["decided_games"] == sum(len(x) for x in real[1:r]) + g,
                  "json decided games: %r" % doc["decided_games"])
            games = list(csv.reader(io.StringIO(
                run("games", "--format", "csv", pool=pool)[1].decode(), newline="")))
            check(len(games) - 1 == doc["decided_games"] and
                  games[-1][:3] == [str(r), str(g), winner], "games csv mid-round: %r" % games[-1])
            picks = list(csv.reader(io.StringIO(
                run("picks", "--format", "csv", pool=pool)[1].decode(), newline="")))
            statuses = [p[4] for p in picks[1:] if p[0] == "Pat Doe [145]" and p[1] == str(r)]
            check(statuses[:g] == ["right"] * g and "right" not in statuses[g:],
                  "picks of the games recorded are right: %r" % statuses)
            rc, out, err = run("games", "--seed", "3", pool=pool)
            check(rc == 0 and out == run("games", "--seed", "3", pool=whole)[1] and
                  "left out" in err, "games text mid-round %d" % r)
            if r < 6:
                check(not os.path.exists(in_pool(pool, round_name(r))), "no round file yet")
    # The round's last game made the round file with option R's bytes.
    with open(in_pool(pool, round_name(r)), "rb") as f:
        check(f.read() == b"".join(t + b"\r\n" for t in real[r]), "ROUND%d.DAT bytes" % r)
    check(not os.path.exists(in_pool(pool, "GAMES.DAT")), "GAMES.DAT gone after round %d" % r)
    complete = make_pool(r)
    for fmt in ("text", "csv", "json"):
        check(run("standings", "--format", fmt, pool=pool) ==
              run("standings", "--format", fmt, pool=complete),
              "standings %s after round %d as from round files" % (fmt, r))
check(run("standings", pool=pool)[1] == fixture("standings_round6.txt"), "the season's standings")

# Refusals: the reason on standard error, nothing written.
pool = make_pool(1)
check(run("result", "2.1", "florida", "--yes", pool=pool)[0] == 0, "2.1 recorded")
with open(in_pool(pool, "GAMES.DAT"), "rb") as f:
    before = f.read()
for args, status, message in (
        (["3.1", "fl"], 2, "game 3.1 is not under way: its teams are not known until game 2.2"),
        (["2.1", "fair"], 2, "game 2.1 is not under way: it is decided, Florida Atlantic won"),
        (["1.1", "purdue"], 2, "it is decided, Fairleigh Dickinson won (ROUND1.DAT)"),
        (["2.3", "k"], 2, '"k" is ambiguous in game 2.3: it fits Kentucky and Kansas State'),
        (["35", "duke"], 2, '"duke" is not a team of game 2.3: its teams are Kentucky and '
                            'Kansas State'),
        (["2.17", "duke"], 2, '"2.17" is not a game: round 2 has games 1 to 16'),
        (["64", "duke"], 2, '"64" is not a game: games are numbered 1 to 63'),
        (["2.3", "kentucky", "--points", "140"], 2, "--points is the final's total points"),
        (["2.3", "kentucky", "--points", "140", "--dry-run"], 2,
         "--points is the final's total points"),
        (["2.1", "fair", "--correct", "--points", "140"], 2, "not with --correct or --undo"),
        (["2.3"], 2, "WINNER is required")):
    rc, out, err = run("result", *args, "--yes", pool=pool)
    check(rc == status and message in err, "result %r: %d %r" % (args, rc, err))
with open(in_pool(pool, "GAMES.DAT"), "rb") as f:
    check(f.read() == before, "refusals write nothing")
# A pool with errors: the console's reason, exit 1.
with open(in_pool(pool, "ROUND1.DAT"), "r+b") as f:
    f.write(b"Dukes")
rc, out, err = run("result", "2.3", "kentucky", "--yes", pool=pool)
check(rc == 1 and "ROUND1.DAT:1: The results file for round 1 contains inconsistent data!" in err,
      "result on a bad pool: %d %r" % (rc, err))

# Without --yes: asked on a terminal, nothing written without one.
import pty
pool = make_pool(1)
rc, out, err = run("result", "2.1", "florida", pool=pool)  # stdin is no terminal here
check(rc == 2 and b"GAMES.DAT: game 2.1 added" in out and "--yes" in err and
      not os.path.exists(in_pool(pool, "GAMES.DAT")), "no terminal: %d %r" % (rc, err))
for answer, status in ((b"n\n", 1), (b"\n", 1), (b"yes\n", 0)):
    master, slave = pty.openpty()
    os.write(master, answer)
    p = subprocess.run([BINARY, "--dir", pool, "result", "2.1", "florida"], stdin=slave,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(slave)
    os.close(master)
    check(p.returncode == status and b"Write these changes? [y/N]" in p.stderr and
          os.path.exists(in_pool(pool, "GAMES.DAT")) == (status == 0),
          "asked, answer %r: %d %r" % (answer, p.returncode, p.stderr))

# The final's points: the tiebreaker in the data, and the pool's winners.
pool = make_pool(5)
es = entries(pool)
for e, tb in zip(es, [b"[160]", b"[149]", b"", b"[150]", b"[140]", b"[152]"]):
    e[0] = e[0].split(b" [")[0] + (b" " + tb if tb else b"")
write_entries(pool, es)
rc, out, err = run("result", "6.1", "uconn", "--points", "150", "--yes", pool=pool)
check(rc == 0 and b"FINAL.DAT: the final's total points, 150" in out and
      b"ROUND6.DAT: created, the winner of round 6" in out, "the final with its points: %r" % out)
with open(in_pool(pool, "FINAL.DAT"), "rb") as f:
    check(f.read() == b"150\r\n", "FINAL.DAT")
for fmt in ("csv", "json"):
    check(run("standings", "--format", fmt, pool=pool)[1] ==
          run("standings", "--format", fmt, "--final-points", "150", pool=pool)[1],
          "FINAL.DAT orders the %s as --final-points" % fmt)
rows = list(csv.reader(io.StringIO(run("standings", "--format", "csv", pool=pool)[1].decode(),
                                   newline="")))
check(rows[0][-1] == "winner" and [r[-1] for r in rows[1:]].count("true") >= 1 and
      all((r[-1] == "true") == (r[0] == "1") for r in rows[1:]), "winner marks rank 1: %r" % rows)
doc = json.loads(run("standings", "--format", "json", pool=pool)[1])
check(doc["final_points"] == 150 and
      [s["name"] for s in doc["standings"] if s["winner"]] ==
      [r[1] for r in rows[1:] if r[-1] == "true"], "json winners: %r" % doc["standings"][:2])
other = run("standings", "--format", "csv", "--final-points", "100", pool=pool)[1]
os.remove(in_pool(pool, "FINAL.DAT"))
check(other == run("standings", "--format", "csv", "--final-points", "100", pool=pool)[1],
      "--final-points wins over FINAL.DAT")
rc, out, err = run("result", "6.1", "UConn", "--points", "131", "--yes", pool=pool)
check(rc == 0 and out == b"FINAL.DAT: the final's total points, 131\n",
      "points alone after the final: %r" % out)
rc, out, err = run("result", "6.1", "san", "--points", "131", "--yes", pool=pool)
check(rc == 2 and "it is decided, UConn won (ROUND6.DAT)" in err, "points with the loser: %r" % err)

# check lists the games of GAMES.DAT that their round file contradicts.
pool = make_pool(2)
with open(in_pool(pool, "GAMES.DAT"), "wb") as f:
    f.write(b"2.1 Florida Atlantic\r\n2.2 Duke\r\n3.1 Florida Atlantic\r\n")
rc, out, err = run("check", pool=pool)
check(rc == 1 and [l for l in out.decode().splitlines() if "GAMES.DAT" in l] == [
    "%s:2: error: game 2.2: Duke recorded, but ROUND2.DAT has Tennessee as its winner"
    % in_pool(pool, "GAMES.DAT")], "check lists the differing game: %r" % out)
check(run("result", "3.2", "kansas", "--yes", pool=pool)[0] == 0, "a result beside a conflict")
with open(in_pool(pool, "GAMES.DAT"), "rb") as f:
    check(f.read() == b"2.2 Duke\r\n3.1 Florida Atlantic\r\n3.2 Kansas State\r\n",
          "the agreeing game dropped, the differing one kept")
# The shards' hash covers GAMES.DAT: a result recorded between the shards
# and their merge makes them shards of another pool. The outlook counts whole
# rounds and says what it leaves out.
pool = tempfile.mkdtemp(prefix="tournix-pool-test.")
atexit.register(shutil.rmtree, pool, True)
for name in os.listdir(DEMO):
    shutil.copy(os.path.join(DEMO, name), pool)
parts = []
for k in (1, 2):
    rc, out, err = run("outlook", "--shard", "%d/2" % k, "--simulate", "2000", "--seed", "1",
                       pool=pool)
    parts.append(os.path.join(pool, "part%d.json" % k))
    with open(parts[-1], "wb") as f:
        f.write(out)
check(run("outlook", "--merge", *parts, pool=pool)[0] == 0, "the shards merge")
check(run("result", "3.1", "florida", "--yes", pool=pool)[0] == 0, "3.1 recorded on the demo")
rc, out, err = run("outlook", "--merge", *parts, pool=pool)
check(rc == 2 and "another pool" in err, "a result between shards and merge: %d %r" % (rc, err))
rc, out, err = run("outlook", "--simulate", "2000", "--seed", "1", pool=pool)
check(rc == 0 and "left out" not in err and
      out.startswith(b"Outlook after round 2 and 1 game of round 3, 14 games left"),
      "the outlook counts the recorded game: %r %r" % (out[:80], err))

rc, out, err = run("result", "--help")
check(rc == 0 and b"GAME" in out and b"--yes" in out, "result --help")
# A word where the subcommand belongs is named, not taken for a missing subcommand.
for args in (["frob"], ["--quiet", "frob"], ["frob", "standings"]):
    rc, out, err = run(*args)
    check(rc == 2 and out == b"" and err.startswith("The following argument was not expected: frob\n"),
          "%r: exit %d %r" % (args, rc, err))

# Two spellings of one pool file: every subcommand refuses the pool, as the
# console does at start-up, and reads neither file.
pool = make_pool(2)
shutil.copy(os.path.join(pool, "FIELD.DAT"), os.path.join(pool, "field.dat"))
for args in (["standings"], ["standings", "--format", "json"], ["games"], ["picks"], ["check"],
             ["outlook"], ["page", "--out", os.path.join(pool, "pages")]):
    rc, out, err = run(*args, pool=pool)
    check(rc == 1 and out == b"" and err == "tournix-pool: %s/FIELD.DAT and %s/field.dat are one "
          "pool file in two spellings. Rename or remove one of them.\n" % (pool, pool),
          "%r with FIELD.DAT and field.dat: %d %r" % (args, rc, err))

# A pool file that is there but cannot be read is an error of check, not a
# missing file: a FIFO as TOURNIX.DAT, and a ROUND2.DAT without read
# permission (as nobody when the test runs as root, who reads anything).
pool = make_pool(2)
os.remove(os.path.join(pool, "TOURNIX.DAT"))
os.mkfifo(os.path.join(pool, "TOURNIX.DAT"))
rc, out, err = run("check", pool=pool)
check(rc == 1 and out.endswith(b"TOURNIX.DAT: error: cannot be opened (error 5: not a regular "
                               b"file, or not readable): the pool is read as if it were missing\n"),
      "check on a FIFO TOURNIX.DAT: %d %r" % (rc, out))
pool = make_pool(2)
os.chmod(pool, 0o755)
os.chmod(os.path.join(pool, "ROUND2.DAT"), 0)
as_user = None
if os.geteuid() == 0:
    import pwd
    nobody = pwd.getpwnam("nobody")
    as_user = lambda: (os.setgid(nobody.pw_gid), os.setuid(nobody.pw_uid))
p = subprocess.run([BINARY, "--dir", pool, "check"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                   preexec_fn=as_user)
check(p.returncode == 1 and p.stdout.startswith(("%s/ROUND2.DAT: error: cannot be opened (error 5: not a "
                                         "regular file, or not readable): the pool is read as if it "
                                         "were missing\n" % pool).encode()),
      "check with an unreadable ROUND2.DAT: %d %r %r" % (p.returncode, p.stdout, p.stderr))


# result --correct: game 2.3 typed wrong (Kentucky), and Kentucky entered as
# the winner of the two later games that Kansas State and Florida Atlantic
# won. The review names both later results and every standing that changes.
def pool_bytes(pool):
    return {name: open(os.path.join(pool, name), "rb").read() for name in sorted(os.listdir(pool))}


def set_line(pool, name, line, team):
    lines = lines_of(in_pool(pool, name))
    lines[line - 1] = team
    with open(in_pool(pool, name), "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))


def standings_by_name(pool):
    rows = list(csv.reader(io.StringIO(run("standings", "--format", "csv", pool=pool)[1].decode(),
                                       newline="")))[1:]
    return {r[1]: (r[2], r[3], r[0]) for r in rows}


right = make_pool(4)
wrong = make_pool(4)
for name, line in (("ROUND2.DAT", 3), ("ROUND3.DAT", 2), ("ROUND4.DAT", 1)):
    set_line(wrong, name, line, b"Kentucky")
before = pool_bytes(wrong)
rc, out, err = run("result", "2.3", "kansas", "--correct", "--yes", pool=wrong)
check(rc == 2 and out == b"" and "game 3.2 (Kentucky won, ROUND3.DAT) and game 4.1 (Kentucky won, "
      "ROUND4.DAT); correct them with it (--and GAME WINNER) or clear them (--clear-later)" in err,
      "correction refused while later results depend on it: %d %r" % (rc, err))
rc, out, err = run("result", "2.3", "kansas", "--correct", "--clear-later", "--dry-run", pool=wrong)
review = out.decode().splitlines()
check(rc == 0 and "--dry-run" in err and pool_bytes(wrong) == before, "dry run changes nothing")
check(review[:3] == ["game 2.3: Kansas State won, not Kentucky (ROUND2.DAT)",
                     "game 3.2: cleared, Kentucky's win can no longer stand (ROUND3.DAT)",
                     "game 4.1: cleared, Kentucky's win can no longer stand (ROUND4.DAT)"],
      "the review names the correction and both later results: %r" % review)
# Every standing that changes, as standings --format csv has it before and after.
was = standings_by_name(wrong)
applied = make_pool(4)
shutil.rmtree(applied)
shutil.copytree(wrong, applied)
check(run("result", "2.3", "kansas", "--correct", "--clear-later", "--yes", pool=applied)[0] == 0,
      "the correction written")
now = standings_by_name(applied)
expected = ["%s: score %s -> %s, max possible %s -> %s, rank %s -> %s" %
            (name, was[name][0], now[name][0], was[name][1], now[name][1], was[name][2],
             now[name][2]) for name in was if was[name] != now[name]]
shown = [l.split(", ", 1)[1] for l in review if l.startswith("  line ")]
check(len(expected) > 1 and sorted(shown) == sorted(expected),
      "the review's standings: %r, expected %r" % (shown, expected))
check(("Standings that change (%d of %d entries):" % (len(expected), len(was))) in review,
      "the standings' count: %r" % review)
# Entered again, the later games make the pool entered right the first time;
# HISTORY.DAT keeps what result recorded, for --undo.
for game, team in (("3.2", "kansas"), ("4.1", "florida")):
    check(run("result", game, team, "--yes", pool=applied)[0] == 0, "re-entered %s" % game)
after = pool_bytes(applied)
check(after.pop("HISTORY.DAT", None) == b"*3.2 Kansas State\r\n*4.1 Florida Atlantic\r\n" and
      after == pool_bytes(right), "re-entered: the pool entered right, byte for byte")
# Corrected together, nothing is cleared; without --yes and a terminal,
# nothing changes.
rc, out, err = run("result", "2.3", "kansas", "--correct", "--and", "3.2", "kansas", "--and", "4.1",
                   "florida", pool=wrong)
check(rc == 2 and "--yes" in err and pool_bytes(wrong) == before, "no terminal, no change: %r" % err)
check(run("result", "2.3", "kansas", "--correct", "--and", "3.2", "kansas", "--and", "4.1",
          "florida", "--yes", pool=wrong)[0] == 0 and pool_bytes(wrong) == pool_bytes(right),
      "corrected together: the pool entered right")

# On a terminal the correction asks: no changes nothing (exit 1), yes writes.
pool = make_pool(4)
set_line(pool, "ROUND4.DAT", 1, b"Kansas State")
unasked = pool_bytes(pool)
for answer, status in ((b"n\n", 1), (b"y\n", 0)):
    master, slave = pty.openpty()
    os.write(master, answer)
    p = subprocess.run([BINARY, "--dir", pool, "result", "4.1", "florida", "--correct"],
                       stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(slave)
    os.close(master)
    check(p.returncode == status and b"Write these changes? [y/N]" in p.stderr and
          p.stdout.startswith(b"game 4.1: Florida Atlantic won, not Kansas State (ROUND4.DAT)\n") and
          (pool_bytes(pool) == unasked) == (status == 1),
          "correction asked, answer %r: %d %r" % (answer, p.returncode, p.stderr))
check(pool_bytes(pool) == pool_bytes(right), "the corrected final four")
# A plain result under --dry-run shows its change and writes nothing.
pool = make_pool(4)
unasked = pool_bytes(pool)
rc, out, err = run("result", "5.1", "florida", "--dry-run", pool=pool)
check(rc == 0 and out.startswith(b"game 5.1: Florida Atlantic won against San Diego State\n") and
      pool_bytes(pool) == unasked, "result --dry-run: %d %r" % (rc, out))

# result --undo: the newest result first, one a call, saying which; a dry
# run changes nothing; then nothing is left to undo.
rc, out, err = run("result", "--undo", "--dry-run", pool=applied)
check(rc == 0 and out.startswith(b"game 4.1: Florida Atlantic's win taken back") and
      pool_bytes(applied) == dict(after, **{"HISTORY.DAT": b"*3.2 Kansas State\r\n"
                                            b"*4.1 Florida Atlantic\r\n"}),
      "undo dry run: %r" % out)
for game in ("4.1", "3.2"):
    rc, out, err = run("result", "--undo", "--yes", pool=applied)
    check(rc == 0 and out.startswith(("game %s: " % game).encode()), "undo %s: %r" % (game, out))
check(not os.path.exists(in_pool(applied, "ROUND3.DAT")) and
      not os.path.exists(in_pool(applied, "HISTORY.DAT")), "both undone")
rc, out, err = run("result", "--undo", "--yes", pool=applied)
check(rc == 2 and "nothing to undo" in err, "undo of nothing: %d %r" % (rc, err))
for args in (["--undo", "2.3"], ["2.3", "kansas", "--clear-later"], ["--undo", "--correct"],
             ["2.3", "--correct"]):
    rc, out, err = run("result", *args, pool=applied)
    check(rc == 2 and out == b"", "result %r: %d %r" % (args, rc, err))
rc, out, err = run("result", "--help")
check(rc == 0 and all(o in out for o in (b"--correct", b"--and", b"--clear-later", b"--undo",
                                         b"--dry-run")), "result --help names the options")

# outlook: the games recorded count one by one. Round 2 short of its last
# game leaves 16 games (2^16 outcomes); the last game makes ROUND2.DAT and
# the outlook that of the round file.
pool = make_pool(1)
for g in range(1, 16):
    check(run("result", "2.%d" % g, real[2][g - 1].decode(), "--yes", pool=pool)[0] == 0,
          "outlook pool: 2.%d recorded" % g)
rc, out, err = run("outlook", pool=pool)
check(rc == 0 and out.startswith(b"Outlook after round 1 and 15 games of round 2, 16 games left: "
                                 b"exact, every one of the 65536 outcomes") and "left out" not in err,
      "outlook heading mid-round: %r %r" % (out[:120], err))
doc = json.loads(run("outlook", "--format", "json", pool=pool)[1])
check(doc["through_round"] == 1 and doc["games_left"] == 16 and doc["decided_games"] == 47 and
      doc["outcomes"] == 65536, "outlook json mid-round: %r" % {k: doc[k] for k in doc if k != "entries"})
# The rooting guide: the one game of round 2 not decided.
text = run("outlook", "--next", "--format", "json", pool=pool)[1].decode()
check(text.count('"game"') == 1 and '"round": 2' in text, "outlook --next covers game 2.16 only")
shards = []
for k in (1, 2):
    rc, out, err = run("outlook", "--shard", "%d/2" % k, pool=pool)
    path = in_pool(pool, "shard%d.json" % k)
    with open(path, "wb") as f:
        f.write(out)
    shards.append(path)
check(run("outlook", "--merge", *shards, pool=pool)[1] == run("outlook", pool=pool)[1],
      "outlook shards merged mid-round")
for path in shards:
    os.remove(path)
check(run("result", "2.16", real[2][15].decode(), "--yes", pool=pool)[0] == 0, "2.16 recorded")
whole = make_pool(2)
for args in (["--format", "text"], ["--format", "csv"], ["--format", "json"], ["--next"]):
    check(run("outlook", *args, pool=pool) == run("outlook", *args, pool=whole),
          "outlook %r after the round's last game as from ROUND2.DAT" % args)

# page: a recorded game's winner on the results page, under its round so
# far, and scored in the standings as in standings --format json.
pool = make_pool(2)
check(run("result", "3.1", real[3][0].decode(), "--yes", pool=pool)[0] == 0, "page pool: 3.1")
pages = in_pool(pool, "pages")
check(run("page", "--out", pages, pool=pool)[0] == 0, "page after a recorded game")
with open(os.path.join(pages, "results.html"), "rb") as f:
    html = f.read()
loser = [t for t in real[2][0:2] if t != real[3][0]][0]
check(b"(1 of 8 games)</h2>" in html and
      (b"<strong>" + real[3][0] + b"</strong></td><td>" + loser) in html,
      "results page shows the recorded game")
with open(os.path.join(pages, "index.html"), "rb") as f:
    html = f.read()
doc = json.loads(run("standings", "--format", "json", pool=pool)[1])
pat = [row for row in doc["standings"] if row["name"] == "Pat Doe [145]"][0]
check(pat["score"] == 32 + 2 * 16 + 3 and
      ('Pat Doe [145]</a></th><td class="num">%d<' % pat["score"]).encode() in html and
      b"Outlook as of game 3.1, 14 games left: " in html and
      b"Outlook after" not in html,
      "standings page scores the recorded game: %r" % pat)

# A bad line of GAMES.DAT: the outlook counts that file, so it refuses the
# pool as the CSV and JSON do, naming the line.
pool = make_pool(2)
with open(in_pool(pool, "GAMES.DAT"), "wb") as f:
    f.write(b"3.1\r\n")
rc, out, err = run("outlook", pool=pool)
check(rc == 1 and out == b"" and "GAMES.DAT:1" in err, "outlook with a bad GAMES.DAT: %d %r" % (rc, err))

# prizes: PRIZES.DAT set, shown and cleared; what each place and each
# entry wins.
pool = make_pool(2)
rc, out, err = run("prizes", pool=pool)
check(rc == 1 and out == b"" and "the pool has no prizes" in err, "prizes unset: %d %r" % (rc, err))
rc, out, err = run("prizes", "set", "--fee", "10", "--percent", "50,30,20", pool=pool)
check(rc == 2 and b"Fee per entry: 10.00" in out and "--yes writes it" in err and
      not os.path.exists(in_pool(pool, "PRIZES.DAT")), "prizes set asks first: %d %r" % (rc, err))
rc, out, err = run("prizes", "set", "--fee", "10", "--percent", "50,30,20", "--fee-back-last", "--yes",
                   pool=pool)
with open(in_pool(pool, "PRIZES.DAT"), "rb") as f:
    written = f.read()
check(rc == 0 and written == b"FEE 10.00\r\nPLACE 1 50.00%\r\nPLACE 2 30.00%\r\nPLACE 3 20.00%\r\n"
      b"FEE BACK LAST\r\n", "prizes set writes PRIZES.DAT: %d %r %r" % (rc, err, written))
# Six entries: 60.00 in the pot, 10.00 back to 6th, the rest 50/30/20.
rc, out, err = run("prizes", pool=pool)
check(rc == 0 and out == b"Fee per entry: 10.00\nEntries: 6\nPot: 60.00\n"
      b"Prizes: 50%, 30%, 20% of the pot; the last place gets its fee back first\n"
      b"  Place 1: 25.00\n  Place 2: 15.00\n  Place 3: 10.00\n  Place 6: 10.00 (the fee back)\n",
      "prizes text: %d %r %r" % (rc, out, err))
rows = list(csv.reader(io.StringIO(run("prizes", "--format", "csv", pool=pool)[1].decode())))
check(rows == [["what", "place", "rank", "name", "amount"], ["place", "1", "", "", "25.00"],
               ["place", "2", "", "", "15.00"], ["place", "3", "", "", "10.00"],
               ["place", "6", "", "", "10.00"]], "prizes csv: %r" % rows)
rc, out, err = run("prizes", "set", "--fee", "10", "--percent", "50,30,20", "--fee-back-last", "--yes",
                   pool=pool)
check(rc == 0 and "nothing to change" in err, "prizes set again: %d %r" % (rc, err))
# The command line's mistakes: exit 2, the reason, and the file as it was.
for args, message in (
        (["--fee", "10.505", "--percent", "100"], '--fee: "10.505" is not an amount'),
        (["--fee", "-5", "--percent", "100"], '--fee: "-5" is not an amount'),
        (["--fee", "1000000000", "--percent", "100"], "below 1000000000"),
        (["--fee", "10", "--percent", "50,30"], "the percents add up to 80.00, not 100"),
        (["--fee", "10", "--percent", "50,,50"], '--percent: "" is not a percent'),
        (["--fee", "10", "--percent", "33.333,66.667"], '--percent: "33.333" is not a percent'),
        (["--fee", "10", "--amounts", "300,0"], "place 2 pays nothing"),
        (["--fee", "10", "--amounts", "300,x"], '--amounts: "x" is not an amount'),
        (["--fee", "10"], "with --percent or with --amounts"),
        (["--fee", "10", "--percent", "100", "--amounts", "5"], "excludes"),
        (["--percent", "100"], "--fee is required")):
    rc, out, err = run("prizes", "set", "--yes", *args, pool=pool)
    with open(in_pool(pool, "PRIZES.DAT"), "rb") as f:
        same = f.read() == written
    check(rc == 2 and message in err + out.decode() and same, "prizes set %r: %d %r" % (args, rc, err))
# Amounts as typed, places beyond the entries not paid and said so.
write_entries(pool, entries(pool)[:2])
rc, out, err = run("prizes", "set", "--fee", "7.5", "--amounts", "300, 150.5 ,50.25", "--yes", pool=pool)
with open(in_pool(pool, "PRIZES.DAT"), "rb") as f:
    check(rc == 0 and f.read() == b"FEE 7.50\r\nPLACE 1 300.00\r\nPLACE 2 150.50\r\nPLACE 3 50.25\r\n",
          "prizes set --amounts: %d %r" % (rc, err))
rc, out, err = run("prizes", pool=pool)
check(rc == 0 and b"Pot: 15.00\n" in out and b"  Place 2: 150.50\n" in out and
      b"Place 3 is not paid: the pool has 2 entries.\n" in out and
      b"The prizes add up to 450.50, more than the pot.\n" in out, "prizes unpaid place: %r" % out)
doc = json.loads(run("prizes", "--format", "json", pool=pool)[1])
check(doc["entries"] == 2 and doc["pot"] == 15 and doc["percent"] is False and
      doc["shares"] == [300, 150.5, 50.25] and doc["unpaid_places"] == [3] and
      doc["places"] == [{"place": 1, "amount": 300}, {"place": 2, "amount": 150.5}] and
      doc["winners"] is None, "prizes json: %r" % doc)
# The pot counts the entries of TOURNIX.DAT: none without the file; an entry
# cut short is the standings' error.
shutil.copy(in_pool(pool, "TOURNIX.DAT"), in_pool(pool, "TOURNIX.KEEP"))
os.remove(in_pool(pool, "TOURNIX.DAT"))
rc, out, err = run("prizes", pool=pool)
check(rc == 0 and b"Entries: 0\nPot: 0.00\n" in out and
      b"No place is paid: the pool has no entries.\n" in out, "prizes without entries: %r" % out)
with open(in_pool(pool, "TOURNIX.KEEP"), "rb") as f:
    lines = f.read().split(b"\r\n")
with open(in_pool(pool, "TOURNIX.DAT"), "wb") as f:
    f.write(b"\r\n".join(lines[:64 + 10]) + b"\r\n")
rc, out, err = run("prizes", pool=pool)
check(rc == 1 and out == b"" and "Did not find enough picks" in err, "prizes, an entry cut short: %r" % err)
shutil.move(in_pool(pool, "TOURNIX.KEEP"), in_pool(pool, "TOURNIX.DAT"))
# A bad file is named with its line, and clear still removes it.
with open(in_pool(pool, "PRIZES.DAT"), "wb") as f:
    f.write(b"FEE 10\r\nPLACE 1 50%\r\nPLACE 2 40%\r\n")
rc, out, err = run("prizes", pool=pool)
check(rc == 1 and out == b"" and "PRIZES.DAT:3: the percents add up to 90.00, not 100" in err,
      "prizes with a bad file: %d %r" % (rc, err))
rc, out, err = run("prizes", "clear", "--yes", pool=pool)
check(rc == 0 and not os.path.exists(in_pool(pool, "PRIZES.DAT")), "prizes clear: %d %r" % (rc, err))
rc, out, err = run("prizes", "clear", "--yes", pool=pool)
check(rc == 0 and "nothing to change" in err, "prizes clear again: %d %r" % (rc, err))
# On a terminal prizes set asks; a PRIZES.DAT changed while it asks is not
# overwritten.
for changed, status in ((False, 0), (True, 1)):
    with open(in_pool(pool, "PRIZES.DAT"), "wb") as f:
        f.write(b"FEE 1\r\nPLACE 1 100%\r\n")
    master, slave = pty.openpty()
    p = subprocess.Popen([BINARY, "--dir", pool, "prizes", "set", "--fee", "2", "--amounts", "5"],
                         stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    asked = b""
    while b"[y/N]" not in asked:
        chunk = os.read(p.stderr.fileno(), 256)
        if not chunk:
            break
        asked += chunk
    if changed:
        with open(in_pool(pool, "PRIZES.DAT"), "wb") as f:
            f.write(b"FEE 3\r\nPLACE 1 100%\r\n")
    os.write(master, b"y\n")
    out, err = p.communicate()
    os.close(slave)
    os.close(master)
    with open(in_pool(pool, "PRIZES.DAT"), "rb") as f:
        now = f.read()
    check(p.returncode == status and b"instead of:\n  Fee per entry: 1.00\n" in out and
          now == (b"FEE 3\r\nPLACE 1 100%\r\n" if changed else b"FEE 2.00\r\nPLACE 1 5.00\r\n") and
          (b"changed while the question was asked" in err) == changed,
          "prizes set asked, changed meanwhile %r: %d %r" % (changed, p.returncode, err))
# Every game decided: who wins what. Two entries tie for 1st and three for
# 3rd; without the final's points they share, with them the tiebreaker
# orders the two ahead (Pat Doe [145] nearer 131).
pool = make_pool(6)
check(run("prizes", "set", "--fee", "5", "--percent", "50,30,20", "--yes", pool=pool)[0] == 0,
      "prizes set on a finished pool")
def winners(pool):
    doc = json.loads(run("prizes", "--format", "json", pool=pool)[1])
    return doc["final_points"], [(w["rank"], w["name"], w["amount"]) for w in doc["winners"]]
check(winners(pool) == (None, [(1, "Pat Doe [145]", 12), (1, "Alexandra Bartholomew-Fitzgerald III Esq", 12),
                               (3, "Chalk Charlie", 2), (3, '"Quoted Quinn"', 2), (3, "Chalk Twin", 2)]),
      "prizes shared before the final's points: %r" % (winners(pool),))
with open(in_pool(pool, "FINAL.DAT"), "wb") as f:
    f.write(b"131\r\n")
check(winners(pool) == (131, [(1, "Pat Doe [145]", 15), (2, "Alexandra Bartholomew-Fitzgerald III Esq", 9),
                              (3, "Chalk Charlie", 2), (3, '"Quoted Quinn"', 2), (3, "Chalk Twin", 2)]),
      "prizes by the tiebreaker: %r" % (winners(pool),))
rc, out, err = run("prizes", pool=pool)
check(rc == 0 and out.endswith(b"\nWinners, ties on points broken by the final's 131 points:\n"
                               b"  1  15.00  Pat Doe [145]\n  2   9.00  Alexandra Bartholomew-Fitzgerald III Esq\n"
                               b"  3   2.00  Chalk Charlie\n  3   2.00  \"Quoted Quinn\"\n  3   2.00  Chalk Twin\n"),
      "prizes text winners: %r" % out)

print("FAILED: %d" % len(failures) if failures else "pool cli ok")
sys.exit(1 if failures else 0)
