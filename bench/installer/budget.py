"""Rows of the installer benchmark (bench/installer/exports.sh) against the
budget: each export's call at most 1.2 times the System::Call floor at a
typical string and at most 5 times it at the longest string.

The cost of a row is the median over the rounds of its time per call; the
floor's is the median of every floor loop of the target. The spread is
the least and the most of the per-round ratios, each round's row against
the floor measured just before its group. By hand:
    python3 bench/installer/budget.py TIMINGS
"""
import statistics
import sys

BUDGET = {"typical": 1.2, "hello": 1.2, "longest": 5.0}


def rows(path):
    """(target, row, ours_ns, floor_ns, ratio, low, high, budget) in order."""
    loops = []  # (target, row, ns per call, index of its floor loop)
    floors = {}
    with open(path) as f:
        for line in f:
            target, row, calls, us = line.split()
            ns = float(us) * 1000.0 / int(calls)
            if row == "floor":
                floors.setdefault(target, []).append(ns)
            else:
                loops.append((target, row, ns, len(floors[target]) - 1))
    order, costs, ratios = [], {}, {}
    for target, row, ns, floor_index in loops:
        key = (target, row)
        if key not in costs:
            order.append(key)
            costs[key], ratios[key] = [], []
        costs[key].append(ns)
        ratios[key].append(ns / floors[target][floor_index])
    result = []
    for target, row in order:
        floor = statistics.median(floors[target])
        ours = statistics.median(costs[(target, row)])
        result.append((target, row, ours, floor, ours / floor,
                       min(ratios[(target, row)]), max(ratios[(target, row)]),
                       BUDGET[row.split("/")[1]]))
    return result


def verdict(ratio, low, high, budget):
    """"1.07x (1.02-1.11) of 1.20x: ok", or "over" past the budget."""
    state = "ok" if ratio <= budget else "OVER"
    return f"{ratio:.2f}x ({low:.2f}-{high:.2f}) of {budget:.2f}x: {state}"


if __name__ == "__main__":
    for target, row, ours, floor, ratio, low, high, budget in rows(sys.argv[1]):
        print(f"{target:14} {row:28} {ours / 1000:8.2f} us  floor {floor / 1000:6.2f} us"
              f"  {verdict(ratio, low, high, budget)}")
