#!/usr/bin/env python3
"""Pairs each framework benchmark with its baseline and prints a Markdown table with the ratio.

Naming rule: a benchmark `BM_Name` is compared with `BM_Name_Baseline` (arguments such as /10000
are kept on both sides)."""
import json
import sys


def main(path):
    with open(path) as f:
        data = json.load(f)
    # With repetitions, each benchmark's median stands for it; otherwise its single run.
    times = {}
    medians = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[b["run_name"]] = (b["real_time"], b["time_unit"])
            continue
        times.setdefault(b.get("run_name", b["name"]), (b["real_time"], b["time_unit"]))
    times.update(medians)
    rows = []
    for name, (t, unit) in times.items():
        base, _, args = name.partition("/")
        if base.endswith("_Baseline"):
            continue
        partner = base + "_Baseline" + ("/" + args if args else "")
        if partner in times:
            bt, bunit = times[partner]
            ratio = t / bt if bt > 0 else float("inf")
            rows.append((name, f"{t:.1f} {unit}", f"{bt:.1f} {bunit}", f"{ratio:.2f}x"))
        else:
            rows.append((name, f"{t:.1f} {unit}", "-", "-"))
    print("| benchmark | framework | baseline | ratio |")
    print("|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
