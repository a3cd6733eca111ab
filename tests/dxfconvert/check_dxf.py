#!/usr/bin/python3
"""Reads DXF files with an independent reader and audits them.

Usage: check_dxf.py FILE...  Exit status 0 when every file reads and its audit reports no
errors; otherwise the problems are printed and the status is 1. Without ezdxf: status 77.
"""
import sys

try:
    import ezdxf
except ImportError:  # the check is skipped where the reader is not installed
    print("ezdxf is not installed: the independent reader's check is skipped")
    sys.exit(77)


def main(paths):
    bad = 0
    for path in paths:
        try:
            doc = ezdxf.readfile(path)
        except Exception as exc:  # any reader failure is a fault of the file
            print(f"{path}: not readable: {exc}")
            bad += 1
            continue
        auditor = doc.audit()
        if auditor.has_errors:
            bad += 1
            for err in auditor.errors:
                print(f"{path}: audit error {err.code}: {err.message}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
