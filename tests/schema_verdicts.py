#!/usr/bin/python3
"""Prints, for each JSON file given after the schema, "valid" or "invalid: REASON" against it,
one line each, in order. A file may start with a UTF-8 byte-order mark, as Notepad saves it."""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
validator = jsonschema.Draft7Validator(schema)
for path in sys.argv[2:]:
    with open(path, encoding="utf-8-sig") as file:
        document = json.load(file)
    error = jsonschema.exceptions.best_match(validator.iter_errors(document))
    print("valid" if error is None else "invalid: " + error.message.replace("\n", " "))
