#!/usr/bin/env python3
"""Generates the bad-input corpora under tests/corpus/ from the shipped content and saves:
  tests/corpus/content/mutants.json  content mutants: {"file", "pointer", "op", "value"} where
      op "set" puts the raw JSON text `value` at the pointer, "remove" deletes it
  tests/corpus/saves/*.db            damaged and out-of-range saves, from a save that the game
      itself wrote in two minutes of autoplay
Deterministic (a fixed seed): rerun after the content or the save format changes.
Usage: scripts/make_corpora.py [path/to/shopfloor]"""
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CONTENT = os.path.join(ROOT, "content")
OUT = os.path.join(ROOT, "tests", "corpus")
rng = random.Random(23)

NUMBERS = ["1e400", "-1", "0", "2147483647", "-2147483648", "1e30", "3e38", "18446744073709551615", "0.5", "NaN"]
STRINGS = ['""', '"nope"', '"../outside.json"', '"#12345z"', '"/etc/passwd"', '"Boot"', "null", "7"]


def walk(node, ptr, out):
    out.append((ptr, node))
    if isinstance(node, dict):
        for k, v in node.items():
            walk(v, ptr + "/" + k.replace("~", "~0").replace("/", "~1"), out)
    elif isinstance(node, list):
        for i, v in enumerate(node):
            walk(v, ptr + "/" + str(i), out)


def content_mutants(count):
    files = []
    for base, _, names in os.walk(CONTENT):
        for n in names:
            if n.endswith(".json"):
                files.append(os.path.relpath(os.path.join(base, n), CONTENT))
    files.sort()
    mutants = []
    while len(mutants) < count:
        f = rng.choice(files)
        doc = json.load(open(os.path.join(CONTENT, f)))
        nodes = []
        walk(doc, "", nodes)
        ptr, node = rng.choice(nodes[1:] or nodes)
        kind = rng.random()
        if kind < 0.15 and ptr:
            mutants.append({"file": f, "pointer": ptr, "op": "remove"})
        elif isinstance(node, bool):
            mutants.append({"file": f, "pointer": ptr, "op": "set", "value": rng.choice(["1", "null", '"true"'])})
        elif isinstance(node, (int, float)):
            mutants.append({"file": f, "pointer": ptr, "op": "set", "value": rng.choice(NUMBERS)})
        elif isinstance(node, str):
            mutants.append({"file": f, "pointer": ptr, "op": "set", "value": rng.choice(STRINGS)})
        elif isinstance(node, list) and node:
            # The list twice over: duplicated components, children, calls.
            mutants.append({"file": f, "pointer": ptr, "op": "set", "value": json.dumps(node + node)})
        elif isinstance(node, dict):
            mutants.append({"file": f, "pointer": ptr, "op": "set", "value": rng.choice(["[]", "{}", "1e400", '"x"'])})
    return mutants


def played_save(exe, path):
    subprocess.run([exe, "sim", "--autoplay", "--seconds", "120", "--prefs", path],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def damaged_saves(base, out):
    good = open(base, "rb").read()

    def write(name, data):
        open(os.path.join(out, name + ".db"), "wb").write(data)

    def edited(name, sql):
        path = os.path.join(out, name + ".db")
        shutil.copy(base, path)
        db = sqlite3.connect(path)
        db.executescript(sql)
        db.commit()
        db.close()
        for side in ("-wal", "-shm"):
            if os.path.exists(path + side):
                os.remove(path + side)

    write("played", good)
    for at in (18, 19, 28, 44, 47, 52, 56, 96):
        b = bytearray(good)
        b[at] ^= 0xFF
        write("header-byte-%d-inverted" % at, bytes(b))
    for i in range(6):
        b = bytearray(good)
        at = rng.randrange(0, 100 - 64) if i < 3 else rng.randrange(100, len(b) - 64)
        b[at:at + 64] = bytes(rng.randrange(256) for _ in range(64))
        write("random-64-bytes-at-%d" % at, bytes(b))
    write("truncated-half", good[: len(good) // 2])
    write("truncated-header", good[:60])
    write("empty", b"")
    write("garbage", bytes(rng.randrange(256) for _ in range(4096)))
    write("appended-garbage", good + bytes(rng.randrange(256) for _ in range(3000)))
    edited("trigger-wipes-writes", "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;")
    edited("extra-table", "CREATE TABLE extra(x);")
    edited("key-not-utf8", "INSERT INTO prefs VALUES(CAST(x'fffe41' AS TEXT), 0, 1);")
    edited("level-minus-one", "INSERT OR REPLACE INTO prefs VALUES('Level', 0, -1);")
    edited("level-zero", "INSERT OR REPLACE INTO prefs VALUES('Level', 0, 0);")
    edited("level-int-min", "INSERT OR REPLACE INTO prefs VALUES('Level', 0, -2147483648);")
    edited("level-int-max", "INSERT OR REPLACE INTO prefs VALUES('Level', 0, 2147483647);")
    edited("score-near-max", "INSERT OR REPLACE INTO prefs VALUES('Score', 0, 2147483600);")
    edited("score-near-min", "INSERT OR REPLACE INTO prefs VALUES('Score', 0, -2147483600);")
    edited("speed-huge", "INSERT OR REPLACE INTO prefs VALUES('speedUpgrade', 1, 1e308);")
    edited("speed-nan", "INSERT OR REPLACE INTO prefs VALUES('speedUpgrade', 1, NULL);")
    edited("capacity-huge", "INSERT OR REPLACE INTO prefs VALUES('maxCollected', 0, 2147483647);")
    edited("loop-count-huge", "INSERT OR REPLACE INTO prefs VALUES('LoopCount', 0, 2147483647);")
    edited("wrong-types", "UPDATE prefs SET type = 1 - type WHERE type IN (0, 1);")


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "app", "shopfloor", "shopfloor")
    os.makedirs(os.path.join(OUT, "content"), exist_ok=True)
    saves = os.path.join(OUT, "saves")
    shutil.rmtree(saves, ignore_errors=True)
    os.makedirs(saves)
    with open(os.path.join(OUT, "content", "mutants.json"), "w") as f:
        json.dump(content_mutants(120), f, indent=0)
        f.write("\n")
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "prefs.db")
        played_save(exe, base)
        damaged_saves(base, saves)


if __name__ == "__main__":
    main()
