#!/usr/bin/python3
"""Compares the library's reading of a message (JSON written by the parser
test) with the structure and decoded bodies that Python's email package
reads from the same file. Exit status 0 when they agree."""
import email
import email.policy
import json
import sys


def describe(part):
    node = {"type": part.get_content_type()}
    if part.is_multipart():
        node["parts"] = [describe(p) for p in part.get_payload()]
    else:
        body = part.get_payload(decode=True) or b""
        node["body"] = body.hex()
    return node


def main():
    source, ours_path = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.compat32)
    theirs = describe(message)
    with open(ours_path) as f:
        ours = json.load(f)
    if ours != theirs:
        print("library: " + json.dumps(ours, indent=1))
        print("email:   " + json.dumps(theirs, indent=1))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
