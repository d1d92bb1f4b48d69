"""scripts/check-fields on small trees: a public member left out of describe() fails, a described
or marked one passes.

  python3 tests/scripts/check_fields_test.py
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-fields"

HEADER = """#pragma once
namespace rd {
class Spinner : public Behaviour {
 public:
  float speed = 90;
  Ref<Object> target{};
  std::vector<int> steps = {1, 2};
  bool spinning = false, {marked}
  {block}
  int turns = 0;
  int laps = 0;

  // Where it points, and what runs at each lap.
  float heading = 0;
  std::function<void(int)> onLap;
  static int count;
  void Reverse() { speed = -speed; }
  bool operator==(const Spinner&) const = default;
  struct Step {
    int at = 0;
  };
  static void describe(TypeBuilder<Spinner>& t);

 private:
  float hidden_ = 0;
};
}  // namespace rd
"""
SOURCE = """#include "game/support/Spinner.h"
void Spinner::describe(TypeBuilder<Spinner>& t) {
  RD_FIELDS(Spinner, speed, steps, heading, onLap).field("goal", &Spinner::target);
}
"""


def check(header, source=SOURCE):
    """Runs the script on a tree with one component; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        folder = pathlib.Path(root) / "game" / "support"
        folder.mkdir(parents=True)
        (folder / "Spinner.h").write_text(header, encoding="utf-8")
        (folder / "Spinner.cpp").write_text(source, encoding="utf-8")
        (pathlib.Path(root) / "platform").mkdir()
        run = subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True, text=True, check=False)
        return run.returncode, run.stdout


def spinner(marked="wound = false;", block="// Not content: counted while it runs."):
    return HEADER.replace("{marked}", marked).replace("{block}", block)


class CheckFields(unittest.TestCase):
    def test_members_described_or_marked_pass(self):
        self.assertEqual(check(spinner(marked="wound = false;  // not a content field")), (0, ""))

    def test_each_member_left_out_is_named(self):
        cases = [
            ("an unmarked member of a list", spinner(), ["Spinner.spinning", "Spinner.wound"]),
            ("a block without the mark", spinner(marked="wound = false;  // not content", block="// Counted."),
             ["Spinner.turns", "Spinner.laps"]),
            ("fields dropped from describe()", spinner(marked="wound = false;  // not content"),
             ["Spinner.heading", "Spinner.onLap"]),
        ]
        for what, header, expected in cases:
            with self.subTest(what):
                source = SOURCE.replace(", heading, onLap", "") if "dropped" in what else SOURCE
                code, out = check(header, source)
                self.assertEqual(code, 1, out)
                named = sorted(line.split(": ")[1].split(" ")[0] for line in out.splitlines())
                self.assertEqual(named, sorted(expected), out)
                self.assertIn("game/support/Spinner.h:", out)

    def test_a_describe_that_cannot_be_found_fails(self):
        code, out = check(spinner(marked="wound = false;  // not content"), source="")
        self.assertEqual(code, 1)
        self.assertIn("Spinner: no describe() body found", out)


if __name__ == "__main__":
    unittest.main()
