#!/usr/bin/env python3
"""Triage benchmark: how well the report's index sorts a simulated league week.

    triage.py TOOL [--seeds 1-6] [--work DIR] [--matches 40] [--regenerate]

For each seed, makes the week with simulate.py (kept in WORK/week-N unless --regenerate), runs TOOL
(vorn-relatorio) over it and reads its index (the order of the rows) and each match page (the findings and
their levels). Prints per seed and over all seeds:
  - precision at k: of the first k rows of the index, k = the planted matches, how many are planted;
  - innocent with a Grave: the share of innocent matches with at least one Grave finding;
  - per cheat kind, tuned and held-out apart: recall (planted matches with at least one Grave), recall in the
    top k (planted matches among the first k rows) and the median rank of its matches in their week's index.
The truth comes from the simulator's sidecar file, never from the archives.
"""
import argparse
import html.parser
import json
import os
import shutil
import subprocess
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))


class IndexParser(html.parser.HTMLParser):
    """The index's table: header texts and, per row, the cell texts and the archive's page link."""

    def __init__(self):
        super().__init__()
        self.headers, self.rows = [], []
        self._cell = None
        self._row = None
        self._in_th = False

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self._row = {"cells": [], "link": None}
        elif tag in ("td", "th"):
            self._cell = ""
            self._in_th = tag == "th"
        elif tag == "a" and self._row is not None and self._row["link"] is None:
            self._row["link"] = dict(attrs).get("href")

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None:
            if self._in_th:
                self.headers.append(self._cell.strip())
            else:
                self._row["cells"].append(self._cell.strip())
            self._cell = None
        elif tag == "tr" and self._row is not None:
            if self._row["cells"]:
                self.rows.append(self._row)
            self._row = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data


class MatchParser(html.parser.HTMLParser):
    """A match page's findings: the text of each <strong> in a finding's <li>, "Nível: título"."""

    def __init__(self):
        super().__init__()
        self.findings = []
        self._in_li = False
        self._strong = None

    def handle_starttag(self, tag, attrs):
        if tag == "li" and (dict(attrs).get("class") or "").startswith("s"):
            self._in_li = True
        elif tag == "strong" and self._in_li:
            self._strong = ""

    def handle_endtag(self, tag):
        if tag == "strong" and self._strong is not None:
            level, _, title = self._strong.partition(": ")
            self.findings.append((level, title))
            self._strong = None
            self._in_li = False

    def handle_data(self, data):
        if self._strong is not None:
            self._strong += data


def read_report(out):
    index = IndexParser()
    index.feed(open(os.path.join(out, "index.html"), encoding="utf-8").read())
    order, findings = [], {}
    for row in index.rows:
        archive = row["cells"][0]
        order.append(archive)
        page = os.path.join(out, row["link"]) if row["link"] else None
        parser = MatchParser()
        if page and os.path.exists(page):
            parser.feed(open(page, encoding="utf-8").read())
        findings[archive] = parser.findings
    return order, findings


def seeds_of(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            seeds += list(range(int(a), int(b) + 1))
        else:
            seeds.append(int(part))
    return seeds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("--seeds", default="1-6")
    parser.add_argument("--work", default="/tmp/vorn-league")
    parser.add_argument("--matches", type=int, default=40)
    parser.add_argument("--regenerate", action="store_true")
    parser.add_argument("--tool-args", default="", help="more arguments for the tool, space-separated")
    args = parser.parse_args()

    totals = defaultdict(lambda: [0, 0])  # kind -> [with a Grave, planted]
    totals_top = defaultdict(lambda: [0, 0])
    ranks = defaultdict(list)  # kind -> rank of each planted match in its week's index (1: the first row)
    all_hits = all_k = all_innocent_grave = all_innocent = 0
    grave_titles_innocent = defaultdict(int)
    tuned = held_out = []
    for seed in seeds_of(args.seeds):
        week = os.path.join(args.work, f"week-{seed}")
        truth_file = week + ".truth.json"
        out = os.path.join(args.work, f"report-{seed}")
        if args.regenerate or not os.path.exists(truth_file):
            for folder in (week, out):
                shutil.rmtree(folder, ignore_errors=True)
            subprocess.run([sys.executable, os.path.join(HERE, "simulate.py"), week, "--seed", str(seed),
                            "--matches", str(args.matches)], check=True, stdout=subprocess.DEVNULL)
        truth = json.load(open(truth_file, encoding="utf-8"))
        tuned, held_out = truth["tuned_kinds"], truth["held_out_kinds"]
        result = subprocess.run([args.tool, week, "-o", out] + args.tool_args.split(), capture_output=True)
        if result.returncode not in (0, 1):
            sys.exit(f"{args.tool} ended with {result.returncode}: {result.stderr.decode(errors='replace')}")
        order, findings = read_report(out)
        planted = {name for name, m in truth["matches"].items() if m["cheat"]}
        k = len(planted)
        top = set(order[:k])
        hits = len(top & planted)
        innocent = [name for name, m in truth["matches"].items() if not m["cheat"]]
        innocent_grave = [name for name in innocent if any(level == "Grave" for level, _ in findings.get(name, []))]
        for name in innocent_grave:
            for title in {t for level, t in findings[name] if level == "Grave"}:
                grave_titles_innocent[title] += 1
        per_kind = defaultdict(lambda: [0, 0])
        for name in planted:
            kind = truth["matches"][name]["cheat"]
            graves = any(level == "Grave" for level, _ in findings.get(name, []))
            per_kind[kind][0] += graves
            per_kind[kind][1] += 1
            totals[kind][0] += graves
            totals[kind][1] += 1
            totals_top[kind][0] += name in top
            ranks[kind].append(order.index(name) + 1 if name in order else len(order) + 1)
            totals_top[kind][1] += 1
        all_hits += hits
        all_k += k
        all_innocent_grave += len(innocent_grave)
        all_innocent += len(innocent)
        kinds = " ".join(f"{kind}={a}/{b}" for kind, (a, b) in sorted(per_kind.items()))
        print(f"seed {seed}: precision@{k} {hits}/{k} = {hits / k:.2f}; innocent with a Grave "
              f"{len(innocent_grave)}/{len(innocent)} = {len(innocent_grave) / len(innocent):.2f}; {kinds}")

    print(f"\nall seeds: precision@k {all_hits}/{all_k} = {all_hits / all_k:.2f}; innocent with a Grave "
          f"{all_innocent_grave}/{all_innocent} = {all_innocent_grave / all_innocent:.2f}")
    for label, kinds in (("tuned", tuned), ("held-out", held_out)):
        print(f"{label} kinds (recall: planted with a Grave; top-k: planted among the first k rows):")
        for kind in kinds:
            a, b = totals[kind]
            c, _ = totals_top[kind]
            if b:
                median = sorted(ranks[kind])[len(ranks[kind]) // 2]
                print(f"  {kind:18} recall {a}/{b} = {a / b:.2f}   top-k {c}/{b} = {c / b:.2f}   "
                      f"median rank {median} of {args.matches}")
            else:
                print(f"  {kind:18} not planted in these seeds")
    print("Grave findings on innocent matches (matches with the title):")
    for title, count in sorted(grave_titles_innocent.items(), key=lambda x: -x[1]):
        print(f"  {count:3}  {title}")


if __name__ == "__main__":
    main()
