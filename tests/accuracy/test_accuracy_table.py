"""Every row of the accuracy table: its worst error over the row's seeded
arguments stays within the row's bound (units of 2^-104).  The same rows and
seeds give the figures of docs/accuracy.md and of the headers' doc blocks.
Each row prints its worst case with the arguments in hex."""
import pytest

from accuracy_table import DOMAINS, measure, row_id
from dd_eval import hexpair

ASSERTED = [row for row in DOMAINS if row.bound is not None]


@pytest.mark.parametrize("row", ASSERTED, ids=[row_id(row) for row in ASSERTED])
def test_worst_error_within_bound(row):
    m = measure(row)
    where = ", ".join(hexpair(p) for p in m["worst_arg"])
    print("%s: worst %.3g units of 2^-104 (%.1f digits) at %s" % (row_id(row), m["worst"], m["worst_digits"], where))
    assert m["worst"] <= row.bound, where
