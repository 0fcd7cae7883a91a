"""Case tables: the entries list_cases.py reads from a module's source are the
cases unittest finds in it, and a table list_cases cannot name is refused by
both, before any case runs."""
import importlib.util
import io
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

GOOD = '''
import unittest
import harness as h


def twice(test, n):
    test.assertEqual(n * 2, n + n)


@h.table
class Table(unittest.TestCase):
    cases = [
        ("one", twice, 1),
        ("big_7", twice, 7),
    ]

    def case(self, test, *args):
        test(self, *args)

    def test_by_hand(self):
        pass


class Plain(unittest.TestCase):
    def test_alone(self):
        pass
'''

# what a table's cases line holds, and what list_cases says of it
BAD = [
    ("a name not written out", '[(NAME, 1)]', "does not begin with its name"),
    ("a name with a space", '[("two words", 1)]', "does not begin with its name"),
    ("a name not ASCII", '[("caf\u00e9", 1)]', "does not begin with its name"),
    ("a name twice", '[("a", 1), ("a", 2)]', "has a twice"),
    ("a list made at run time", 'list(ROWS)', "is not a list written out"),
]


def module_source(cases):
    return textwrap.dedent('''
        import unittest
        import harness as h
        NAME, ROWS = "x", [("x", 1)]


        @h.table
        class Table(unittest.TestCase):
            cases = %s

            def case(self, n):
                pass
        ''') % cases


class CaseTables(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pengorm-tables-")
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, name, source):
        path = os.path.join(self.dir, name + ".py")
        with open(path, "w") as f:
            f.write(source)
        return path

    def listed(self, path):
        return subprocess.run([sys.executable, os.path.join(HERE, "list_cases.py"), path],
                              capture_output=True, text=True)

    def loaded(self, name, path):
        found = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        suite = unittest.TestLoader().loadTestsFromModule(module)
        return module, [t.id() for group in suite for t in group]

    def test_each_row_is_an_entry_and_unittest_finds_the_same_cases(self):
        path = self.write("good_tables", GOOD)
        listed = self.listed(path)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.split(), ["good_tables.Table.test_by_hand", "good_tables.Table.test_one",
                                                 "good_tables.Table.test_big_7", "good_tables.Plain.test_alone"])
        module, ids = self.loaded("good_tables", path)
        self.assertEqual(sorted(ids), sorted(listed.stdout.split()))
        result = unittest.TextTestRunner(stream=io.StringIO()).run(
            unittest.TestLoader().loadTestsFromName("Table.test_big_7", module))
        self.assertEqual((result.testsRun, result.wasSuccessful()), (1, True))

    def test_a_row_calls_the_case_with_the_rest_of_the_row(self):
        path = self.write("failing_row", GOOD.replace('("big_7", twice, 7)', '("big_7", lambda t, n: t.fail(n), 7)'))
        module, _ = self.loaded("failing_row", path)
        result = unittest.TextTestRunner(stream=io.StringIO()).run(
            unittest.TestLoader().loadTestsFromName("Table.test_big_7", module))
        self.assertEqual(len(result.failures), 1)
        self.assertIn("AssertionError: 7", result.failures[0][1])

    def test_a_table_list_cases_cannot_name_fails_the_listing_and_the_import(self):
        for what, cases, says in BAD:
            with self.subTest(what):
                path = self.write("bad_table", module_source(cases))
                listed = self.listed(path)
                self.assertNotEqual(listed.returncode, 0)
                self.assertIn(says, listed.stderr)
                self.assertEqual(listed.stdout, "")
        # the decorator checks what it can see at run time: the names themselves
        for cases in ('[("two words", 1)]', '[("caf\u00e9", 1)]', '[("a", 1), ("a", 2)]', '[(3, 1)]'):
            with self.subTest(cases):
                with self.assertRaises(ValueError):
                    self.loaded("bad_table", self.write("bad_table", module_source(cases)))


if __name__ == "__main__":
    unittest.main()
