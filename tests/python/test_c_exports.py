"""The shared object of the module exports, unmangled, exactly the six C entry
points and PyInit_dubla (everything else stays hidden)."""
import shutil
import subprocess

import pytest

import dubla

EXPECTED = {
    "PyInit_dubla",
    "dubla_from_bytes",
    "dubla_from_string",
    "dubla_print",
    "dubla_to_bytes",
    "dubla_to_string",
    "dubla_to_string_prec",
}


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm from binutils")
def test_unmangled_exported_functions():
    out = subprocess.run(["nm", "-D", "--defined-only", dubla.__file__],
                         check=True, capture_output=True, text=True).stdout
    found = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in ("T", "W", "i") and not fields[2].startswith("_Z"):
            found.add(fields[2])
    assert found == EXPECTED
