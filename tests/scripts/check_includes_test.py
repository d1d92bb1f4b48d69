"""scripts/check-includes on small trees: each forbidden include fails and is named; allowed ones pass.

  python3 tests/scripts/check_includes_test.py
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-includes"

# (file, the header it includes, what the check says; None: allowed)
CASES = [
    ("game/support/KillTime.cpp", "backend/gl/renderer.h", "game must not include backend"),
    ("game/support/KillTime.cpp", "platform/physics/internal/physics_solver.h",
     "game must not include platform's internal headers"),
    ("game/duel/Ring.h", "app/host.h", "game must not include app"),
    ("platform/core/scene.cpp", "game/flow/GameManager.h", "platform must not include game"),
    ("platform/ui/ui.cpp", "content/recipes/humanoid.h", "platform must not include content"),
    ("platform/core/log.cpp", "backend/gl/renderer.h", "platform must not include backend"),
    ("backend/gl/renderer.cpp", "game/flow/GameManager.h", "backend must not include game"),
    ("app/session.cpp", "platform/core/internal/live_list.h",
     "app must not include platform's internal headers"),
    ("game/support/KillTime.cpp", "platform/core/runtime.h", None),
    ("content/recipes/clips.cpp", "game/characters/AnimatorController.h", None),
    ("backend/gl/renderer.cpp", "platform/render/render.h", None),
    ("app/session.cpp", "backend/gl/renderer.h", None),
    ("platform/render/render.cpp", "platform/core/internal/live_list.h", None),
]


def check(files):
    """Runs the script on a tree of {path: text}; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            file = pathlib.Path(root) / path
            file.parent.mkdir(parents=True, exist_ok=True)
            file.write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True, text=True, check=False)
        return run.returncode, run.stdout


class CheckIncludes(unittest.TestCase):
    def test_each_forbidden_include_fails_and_each_allowed_one_passes(self):
        for file, header, expected in CASES:
            with self.subTest(file=file, header=header):
                code, out = check({file: f'#include <vector>\n\n#include "{header}"\n'})
                if expected is None:
                    self.assertEqual((code, out), (0, ""))
                else:
                    self.assertEqual(code, 1)
                    self.assertIn(f'{file}:3: #include "{header}"  ({expected})', out)

    def test_a_cycle_between_folders_fails_with_both_edges(self):
        code, out = check({
            "game/duel/Ring.h": '#include "game/flow/GameManager.h"\n',
            "game/flow/GameManager.h": '#include "game/duel/Ring.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("folder cycle: game/duel -> game/flow -> game/duel", out)
        self.assertIn("game/flow/GameManager.h:1:", out)


if __name__ == "__main__":
    unittest.main()
