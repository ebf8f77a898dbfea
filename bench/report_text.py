"""The exact-text section of docs/performance.md and its goal, from one run
of dubla_bench_text (Google Benchmark JSON, with repetitions; bench/report.py
writes the page).

    python3 bench/report_text.py TEXT.json    (prints the section)
"""
import json
import sys


def best_ns(path):
    """Best (minimum) CPU time per value over the repetitions: the machine may
    be shared."""
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    best = {}
    for r in runs:
        if r.get("run_type") == "aggregate":
            continue
        name = r.get("run_name", r["name"])
        ns = r["cpu_time"] / 1024.0 * {"ns": 1.0, "us": 1e3, "ms": 1e6}[r["time_unit"]]
        best[name] = min(best.get(name, ns), ns)
    return best


ROWS = [(op, vals) for op in ("to_string", "from_string") for vals in ("narrow", "wide")]


def section(best):
    lines = ["## Exact text", "",
             "`bench/bench_text_exact.cpp` (program `dubla_bench_text`): 1024 normalised values or 32-digit "
             "scientific texts with a fixed seed, |hi| in 2^[-10, 10] (narrow, the values of the C++ text rows) "
             "or log-uniform in [1e-300, 1e300] (wide); best CPU time per value of the repetitions.  "
             "`lenient` is the 32-digit text of `dubla_to_string_prec` / `dubla_from_string`, `exact` is "
             "`quadd::to_string_exact(x, 32, scientific)` (correctly rounded) / `quadd::from_string_exact` "
             "(nearest pair).", "",
             "| operation | values | lenient ns | exact ns | exact / lenient |", "|---|---|---|---|---|"]
    for op, vals in ROWS:
        s, e = best["%s_lenient/%s" % (op, vals)], best["%s_exact/%s" % (op, vals)]
        lines.append("| %s | %s | %.0f | %.0f | %.2f |" % (op, vals, s, e, e / s))
    return "\n".join(lines) + "\n"


def goals(best):
    """(goal, figure of this run, met): exact text at most 2x the lenient text."""
    worst = max((best["%s_exact/%s" % r] / best["%s_lenient/%s" % r], "%s %s" % r) for r in ROWS)
    return [("Exact text: every row at most 2× the lenient text", "worst %.2f× (%s)" % worst, worst[0] <= 2.0)]


if __name__ == "__main__":
    print(section(best_ns(sys.argv[1])))
