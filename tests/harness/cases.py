"""Case tables: a unittest class decorated with @table and holding a list
`cases` of rows, each a tuple whose first item is the case's name (a string
literal of lower-case letters, digits and underscores), gets a method
test_NAME a row, which calls self.case(*the rest of the row). list_cases.py
reads the same rows from the source, so each row is a ctest entry of its own,
named by its row."""
import re

NAME = re.compile(r"[a-z0-9_]+\Z")


def table(cls):
    seen = set()
    for row in cls.cases:
        name = row[0]
        if not isinstance(name, str) or not NAME.match(name) or name in seen:
            raise ValueError("%s: case name %r is not new, or not lower-case ASCII" % (cls.__name__, name))
        seen.add(name)

        def test(self, rest=row[1:]):
            self.case(*rest)
        test.__name__ = test.__qualname__ = "test_" + name
        setattr(cls, test.__name__, test)
    return cls
