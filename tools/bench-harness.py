#!/usr/bin/env python3
"""Runs every bench_* executable of a release build several times and prints one
table of medians with their spread.

A benchmark reports its figures in either (or both) of two ways:
  * it writes a flat JSON object {"key": number, ...} to the file given by `--json FILE`;
  * it prints lines `BENCH key value` on its standard output.
Each key may come from one benchmark only, once per run: a key reported twice
fails the whole run, naming the key and where it came from.

Writes OUT (a flat object key -> median, plus the numeric metadata keys
meta_cores, meta_loadavg_1m, meta_runs) and OUT's sibling bench-meta.json
(commit, cores, load averages, runs, and every key's runs, min, max and spread).

usage: bench-harness.py BUILD_DIR OUT_JSON [--runs N] [--only NAME[,NAME...]]
"""
import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

BENCH_LINE = re.compile(r"^BENCH\s+([A-Za-z0-9_.\-]+)\s+(\S+)\s*$")


class DuplicateKey(Exception):
    pass


def find_benches(build: Path):
    found = []
    for exe in sorted((build / "bench").glob("*/bench_*")):
        if exe.is_file() and os.access(exe, os.X_OK):
            found.append(exe)
    return found


def parse_number(text, where):
    try:
        value = float(text)
    except ValueError:
        raise ValueError(f"{where}: '{text}' is not a number")
    if not math.isfinite(value):
        raise ValueError(f"{where}: '{text}' is not a finite number")
    return value


def run_once(exe: Path, part: Path):
    """One run of one benchmark: its figures as key -> number."""
    if part.exists():
        part.unlink()
    proc = subprocess.run([str(exe), "--json", str(part)], stdout=subprocess.PIPE, stderr=sys.stderr, text=True)
    sys.stdout.write(proc.stdout)
    if proc.returncode != 0:
        raise RuntimeError(f"{exe.name} exited with status {proc.returncode}")
    figures = {}

    def put(key, value, where):
        if key in figures:
            raise DuplicateKey(f"key '{key}' written twice by {exe.name} ({where})")
        figures[key] = value

    for line in proc.stdout.splitlines():
        m = BENCH_LINE.match(line.strip())
        if m:
            put(m.group(1), parse_number(m.group(2), f"{exe.name} stdout"), "stdout BENCH line")
    if part.exists():
        text = part.read_text()
        # A JSON object that names a key twice is a duplicate too, so read the pairs ourselves.
        def pairs_hook(pairs):
            seen = {}
            for k, v in pairs:
                if k in seen:
                    raise DuplicateKey(f"key '{k}' written twice in {exe.name}'s --json file")
                seen[k] = v
            return seen

        data = json.loads(text, object_pairs_hook=pairs_hook) if text.strip() else {}
        if not isinstance(data, dict):
            raise ValueError(f"{exe.name}: --json file is not a JSON object")
        for k, v in data.items():
            if isinstance(v, bool) or not isinstance(v, (int, float)):
                raise ValueError(f"{exe.name}: key '{k}' is not a number")
            put(k, parse_number(str(v), f"{exe.name} --json"), "--json file")
    return figures


def git_commit(root: Path):
    try:
        out = subprocess.run(["git", "-C", str(root), "rev-parse", "HEAD"], capture_output=True, text=True, check=True)
        dirty = subprocess.run(["git", "-C", str(root), "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout.strip()
        return out.stdout.strip() + ("-dirty" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def fmt(v):
    if float(v).is_integer() and abs(v) < 1e9:
        return str(int(v))
    a = abs(v)
    if a >= 1e6 or a < 1e-3:
        return f"{v:.4g}"
    if a >= 100:
        return f"{v:.1f}"
    return f"{v:.4g}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("out")
    ap.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "5")))
    ap.add_argument("--only", default=os.environ.get("BENCH_ONLY", ""))
    args = ap.parse_args()
    build, out = Path(args.build), Path(args.out)
    runs = max(1, args.runs)
    benches = find_benches(build)
    if args.only:
        wanted = {n if n.startswith("bench_") else "bench_" + n for n in args.only.split(",")}
        benches = [b for b in benches if b.name in wanted]
    if not benches:
        sys.exit(f"no bench_* executables under {build}/bench (build with -DVEXO_BENCH=ON)")
    out.parent.mkdir(parents=True, exist_ok=True)
    parts = build / "bench-parts"
    parts.mkdir(exist_ok=True)

    load_before = os.getloadavg()
    started = time.time()
    samples = {}  # key -> list of values
    owner = {}  # key -> bench name
    try:
        for exe in benches:
            for r in range(runs):
                print(f"== {exe.name} (run {r + 1} of {runs})", flush=True)
                figures = run_once(exe, parts / f"{exe.name}.json")
                for k, v in figures.items():
                    if owner.setdefault(k, exe.name) != exe.name:
                        raise DuplicateKey(f"key '{k}' written by both {owner[k]} and {exe.name}")
                    samples.setdefault(k, []).append(v)
    except (DuplicateKey, ValueError, RuntimeError) as e:
        sys.exit(f"bench: {e}")
    load_after = os.getloadavg()

    medians, spread = {}, {}
    for k in sorted(samples):
        vals = samples[k]
        med = statistics.median(vals)
        medians[k] = int(med) if med.is_integer() and abs(med) < 2**53 else med
        spread[k] = {
            "bench": owner[k],
            "runs": vals,
            "min": min(vals),
            "max": max(vals),
            "spread_pct": (max(vals) - min(vals)) / abs(med) * 100 if med else 0.0,
        }
    pinned = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    cores = len(pinned) or (os.cpu_count() or 0)
    result = dict(medians)
    result["meta_cores"] = cores
    result["meta_cores_machine"] = os.cpu_count() or 0
    result["meta_loadavg_1m"] = round(max(load_before[0], load_after[0]), 2)
    result["meta_runs"] = runs
    out.write_text(json.dumps(result, indent=2, sort_keys=True) + "\n")
    meta = {
        "commit": git_commit(Path(__file__).resolve().parent.parent),
        "cores": cores,
        "cores_pinned": pinned,
        "cores_machine": os.cpu_count() or 0,
        "loadavg_before": [round(x, 2) for x in load_before],
        "loadavg_after": [round(x, 2) for x in load_after],
        "runs": runs,
        "seconds": round(time.time() - started, 1),
        "figures": spread,
    }
    (out.parent / "bench-meta.json").write_text(json.dumps(meta, indent=2, sort_keys=True) + "\n")

    width = max(len(k) for k in medians)
    print()
    print(f"commit {meta['commit']}, {cores} of {os.cpu_count()} cores, load {load_before[0]:.1f} -> {load_after[0]:.1f}, "
          f"median of {runs} runs")
    print(f"{'figure':<{width}}  {'median':>12}  {'min':>12}  {'max':>12}  {'spread':>7}")
    for k in sorted(medians):
        s = spread[k]
        print(f"{k:<{width}}  {fmt(medians[k]):>12}  {fmt(s['min']):>12}  {fmt(s['max']):>12}  {s['spread_pct']:6.1f}%")
    print(f"\nwrote {out} and {out.parent / 'bench-meta.json'}")


if __name__ == "__main__":
    main()
