"""Appends the exact-text section to docs/performance.md from one run of
dubla_bench_text (Google Benchmark JSON, with repetitions).

    python3 bench/report_text.py text.json docs/performance.md
"""
import json
import sys


def main(json_path, md_path):
    with open(json_path) as f:
        runs = json.load(f)["benchmarks"]
    # Best (minimum) CPU time per value over the repetitions: the machine may be shared.
    best = {}
    for r in runs:
        if r.get("run_type") == "aggregate":
            continue
        name = r.get("run_name", r["name"])
        ns = r["cpu_time"] / 1024.0 * {"ns": 1.0, "us": 1e3, "ms": 1e6}[r["time_unit"]]
        best[name] = min(best.get(name, ns), ns)
    lines = ["", "## Exact text", "",
             "`bench/bench_text_exact.cpp` (program `dubla_bench_text`): 1024 normalised values or 32-digit "
             "scientific texts with a fixed seed, |hi| in 2^[-10, 10] (narrow, the values of the text rows above) "
             "or log-uniform in [1e-300, 1e300] (wide); best CPU time per value of the repetitions.  "
             "`lenient` is the 32-digit text of `dubla_to_string_prec` / `dubla_from_string`, `exact` is "
             "`quadd::to_string_exact(x, 32, scientific)` (correctly rounded) / `quadd::from_string_exact` "
             "(nearest pair).  Goal: exact at most 2x lenient.", "",
             "| operation | values | lenient ns | exact ns | exact / lenient |", "|---|---|---|---|---|"]
    for op in ("to_string", "from_string"):
        for vals in ("narrow", "wide"):
            s, e = best["%s_lenient/%s" % (op, vals)], best["%s_exact/%s" % (op, vals)]
            lines.append("| %s | %s | %.0f | %.0f | %.2f |" % (op, vals, s, e, e / s))
    with open(md_path, "a") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
