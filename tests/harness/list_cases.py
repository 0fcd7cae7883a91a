"""Prints the cases of a unittest module as module.Class.test_name, one a line,
read from its source (the module is not imported): each `def test_...` of a class, and
each row of the `cases` table of a class decorated with @table (see
cases.py), by the name its row begins with. The configure step makes each a
ctest entry; a table it cannot read fails the configure step."""
import ast
import sys

from cases import NAME  # this directory, run as a script: the rule the decorator checks


def decorated_table(node):
    return any((isinstance(d, ast.Name) and d.id == "table") or (isinstance(d, ast.Attribute) and d.attr == "table")
               for d in node.decorator_list)


def table_rows(path, node):
    for item in node.body:
        if (isinstance(item, ast.Assign) and len(item.targets) == 1 and isinstance(item.targets[0], ast.Name)
                and item.targets[0].id == "cases"):
            if not isinstance(item.value, ast.List):
                sys.exit("%s:%d: %s.cases is not a list written out" % (path, item.lineno, node.name))
            names = []
            for row in item.value.elts:
                first = row.elts[0] if isinstance(row, ast.Tuple) and row.elts else None
                if not (isinstance(first, ast.Constant) and isinstance(first.value, str) and NAME.match(first.value)):
                    sys.exit("%s:%d: a row of %s.cases does not begin with its name" % (path, row.lineno, node.name))
                if first.value in names:
                    sys.exit("%s:%d: %s.cases has %s twice" % (path, row.lineno, node.name, first.value))
                names.append(first.value)
            return names
    sys.exit("%s:%d: %s is a @table without a cases list" % (path, node.lineno, node.name))


for path in sys.argv[1:]:
    module = path.rsplit("/", 1)[-1][:-len(".py")]
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and item.name.startswith("test"):
                    print("%s.%s.%s" % (module, node.name, item.name))
            if decorated_table(node):
                for name in table_rows(path, node):
                    print("%s.%s.test_%s" % (module, node.name, name))
