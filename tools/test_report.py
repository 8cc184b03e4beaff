#!/usr/bin/env python3
"""Summarises a ctest run from its JUnit file: every failed test with its output in full, one line per
reason that tests were skipped for, and a last line "N passed, N failed".

  tools/test_report.py RESULTS.xml
"""
import sys
import xml.etree.ElementTree as ET


def skip_reason(output):
    """The reason a test gave for skipping: Google Test's message after "FILE:LINE: Skipped", or a line of
    the program's own that starts with "skipped"."""
    lines = output.splitlines()
    for k, line in enumerate(lines):
        if line.endswith(": Skipped") and k + 1 < len(lines) and lines[k + 1].strip():
            return lines[k + 1].strip()
    for line in lines:
        if line.lower().startswith("skipped"):
            return line.split(":", 1)[-1].strip() or line.strip()
    return "no reason given"


def main(path):
    try:
        cases = ET.parse(path).getroot().iter("testcase")
    except (OSError, ET.ParseError) as error:
        print(f"test: no results to report ({error})")
        return 1
    passed, failed, skipped = 0, [], {}
    for case in cases:
        name = case.get("name")
        output = case.findtext("system-out") or ""
        status = case.get("status")
        if case.find("skipped") is not None or status == "notrun" and case.find("failure") is None:
            skipped.setdefault(skip_reason(output), []).append(name)
        elif case.find("failure") is not None or status == "fail":
            failed.append((name, case.get("time", "?"), output))
        else:
            passed += 1
    for name, seconds, output in failed:
        print(f"\n---- FAILED {name} ({float(seconds):.2f} s)")
        print(output.rstrip() or "(no output)")
    if failed:
        print("\nfailed: " + ", ".join(name for name, _, _ in failed))
    for reason, names in sorted(skipped.items()):
        more = f" and {len(names) - 2} more" if len(names) > 2 else ""
        print(f"skipped {len(names)}: {reason} ({', '.join(names[:2])}{more})")
    print(f"{passed} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
