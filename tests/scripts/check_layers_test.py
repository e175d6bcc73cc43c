#!/usr/bin/env python3
"""The layer check on small trees of its own: it passes on an ordered tree and fails on each kind of
include that runs against the order; and it passes on the project's src/."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
CHECK = ROOT / "scripts" / "check-layers.py"


def run_check(*arguments):
    done = subprocess.run([sys.executable, str(CHECK), *arguments], capture_output=True, text=True)
    return done.returncode, done.stdout


class LayerCheckTest(unittest.TestCase):
    def tree(self, files):
        """A src/ of the given files ({path under src/: included paths}); its path."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        src = Path(folder.name) / "src"
        for relative, included in files.items():
            path = src / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("#pragma once\n" + "".join(f'#include "{name}"\n' for name in included))
        return str(src)

    def ordered(self):
        return {
            "core/format.h": [],
            "services/usage/usage.h": ["core/format.h"],
            "services/links/share.h": ["services/usage/usage.h"],
            "services/live/live_shell.h": [],
            "services/hub/hub_shell.h": ["services/live/live_shell.h"],
            "services/now/now_rules.h": ["services/usage/usage.h"],
            "services/home_shell_state.h": ["services/hub/hub_shell.h", "services/now/now_rules.h"],
            "ui/design/hub.h": [],
            "ui/widgets/text_label.h": ["ui/design/hub.h"],
            "ui/components/cards.h": ["ui/widgets/text_label.h"],
            "ui/nav/nav_item.h": ["ui/design/hub.h"],
            "ui/band/section_rail.h": ["ui/nav/nav_item.h", "ui/components/cards.h"],
            "ui/live/live_war_card.h": ["ui/components/cards.h", "services/live/live_shell.h"],
            "ui/hub/hub_profile_tab.h": ["ui/live/live_war_card.h"],
            "ui/now/now_tab.h": ["ui/hub/hub_profile_tab.h"],
            "ui/shell/home_shell.h": ["ui/now/now_tab.h", "services/home_shell_state.h"],
        }

    def test_an_ordered_tree_passes(self):
        status, out = run_check("--src", self.tree(self.ordered()))
        self.assertEqual(status, 0, out)
        self.assertIn("every include follows the order", out)

    def test_a_ui_folder_that_includes_a_later_one_fails(self):
        files = self.ordered()
        files["ui/widgets/text_label.h"] = ["ui/shell/home_shell.h"]
        status, out = run_check("--src", self.tree(files))
        self.assertEqual(status, 1, out)
        self.assertIn("src/ui/widgets/text_label.h:2: ui/widgets/ includes ui/shell/, which comes after it", out)
        self.assertIn("1 include(s) against the order", out)

    def test_a_services_folder_that_includes_a_later_one_fails(self):
        files = self.ordered()
        files["services/live/live_shell.h"] = ["services/home_shell_state.h"]
        status, out = run_check("--src", self.tree(files))
        self.assertEqual(status, 1, out)
        self.assertIn("services/live/ includes services/, which comes after it", out)

    def test_folders_of_one_rank_include_none_of_each_other(self):
        files = self.ordered()
        files["services/now/now_rules.h"] = ["services/hub/hub_shell.h"]
        status, out = run_check("--src", self.tree(files))
        self.assertEqual(status, 1, out)
        self.assertIn("services/now/ includes services/hub/, which stands beside it", out)

    def test_a_ui_folder_with_no_place_in_the_order_fails(self):
        files = self.ordered()
        files["ui/screens/main_window.h"] = ["ui/shell/home_shell.h"]
        status, out = run_check("--src", self.tree(files))
        self.assertEqual(status, 1, out)
        self.assertIn("src/ui/screens/main_window.h: a folder with no place in the order", out)

    def test_the_library_order_still_holds(self):
        files = self.ordered()
        files["services/usage/usage.h"] = ["ui/design/hub.h"]
        status, out = run_check("--src", self.tree(files))
        self.assertEqual(status, 1, out)
        self.assertIn("velloran_services includes velloran_ui", out)

    def test_the_matrix_counts_the_includes_between_folders(self):
        status, out = run_check("--src", self.tree(self.ordered()), "--matrix", "ui")
        self.assertEqual(status, 0, out)
        self.assertIn("0 pair(s) of folders include each other", out)
        row = next(line for line in out.splitlines() if line.startswith("band "))
        self.assertEqual(row.split()[1:], [".", ".", "1", "1", ".", ".", ".", ".", "."])

    def test_the_project_tree_passes(self):
        status, out = run_check()
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
