"""Prints the cases of a unittest module as module.Class.test_name, one a line,
read from its source (nothing imported): the configure step makes each a ctest entry."""
import ast
import sys

for path in sys.argv[1:]:
    module = path.rsplit("/", 1)[-1][:-len(".py")]
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and item.name.startswith("test"):
                    print("%s.%s.%s" % (module, node.name, item.name))
