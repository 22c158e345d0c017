#!/usr/bin/env python3
"""Seed inputs for the content fuzz target: the shipped content folder packed into one input
(see fuzz/ContentPack.h), and one pack per scene with the build list naming that scene alone.
Files that are not JSON are packed empty: only their presence matters to loading."""
import os
import sys


def pack(root, build=None):
    parts = []
    for base, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            full = os.path.join(base, name)
            rel = os.path.relpath(full, root)
            body = open(full, encoding="utf-8").read() if name.endswith(".json") else ""
            if rel == "build.json" and build is not None:
                body = build
            parts.append("@@@ " + rel + "\n" + body)
    return "\n".join(parts)


def main():
    root, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "shipped.pack"), "w", encoding="utf-8") as f:
        f.write(pack(root))
    import json
    scenes = json.load(open(os.path.join(root, "build.json")))["scenes"]
    for i, scene in enumerate(scenes):
        with open(os.path.join(out, "scene%d.pack" % i), "w", encoding="utf-8") as f:
            f.write(pack(root, json.dumps({"scenes": [scene]})))


if __name__ == "__main__":
    main()
