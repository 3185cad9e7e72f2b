"""The README's ten-line script is examples/ten_lines.py as it stands, and it grows curls that reach the Alembic
archive and the picture that it writes."""

import os
import re
import runpy
import sys
import tempfile
from pathlib import Path

import host

ROOT = Path(sys.argv[1])
EXAMPLE = ROOT / "examples/ten_lines.py"

(block,) = re.findall(r"```python\n(.*?)```", (ROOT / "README.md").read_text(), re.S)
assert block == EXAMPLE.read_text(), "The README's script differs from examples/ten_lines.py"
assert len(block.splitlines()) <= 11, "The README's script has grown past ten lines"

with tempfile.TemporaryDirectory() as folder:
    os.chdir(folder)
    runpy.run_path(str(EXAMPLE))
    assert Path("curls.png").read_bytes().startswith(b"\x89PNG")
    assert Path("curls.abc").stat().st_size > 0
    hair = host.find("Curls")
    assert [modifier.type_name for modifier in hair.children] == ["Guides from Mesh", "Hair from Guides", "Curl"], [
        modifier.type_name for modifier in hair.children
    ]
