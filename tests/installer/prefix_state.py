#!/usr/bin/env python3
"""Prints what a Wine prefix holds, one sorted line a thing, for a before and
after comparison: every file and folder under drive_c (by path), and every
registry value of the prefix's hives (by key, name and data). Times that Wine
writes beside the keys are left out, as are the keys Wine rewrites on every
start of its server (see kVolatile).

    prefix_state.py PREFIX HOME

HOME is the home folder the prefix's Desktop and Documents lead to.
"""
import os
import re
import sys

# Keys that Wine itself writes anew whenever its desktop starts on a display:
# the display adapters and the monitors, with the time of writing; Wine 8
# writes them under CurrentControlSet, Wine 10 under ControlSet001.
kVolatile = tuple(
    f"System\\\\{control_set}\\\\Control\\\\Class\\\\{{{device_class}}}"
    for control_set in ("CurrentControlSet", "ControlSet001")
    for device_class in ("4D36E968-E325-11CE-BFC1-08002BE10318", "4D36E96E-E325-11CE-BFC1-08002BE10318")
)


def registry_lines(path):
    hive = os.path.basename(path)
    key = None
    pending = ""
    with open(path, encoding="utf-8", errors="surrogateescape") as file:
        for raw in file:
            line = pending + raw.rstrip("\n")
            if line.endswith("\\") and not line.endswith("\\\\"):
                pending = line[:-1]
                continue
            pending = ""
            line = re.sub(r",\s+", ",", line)
            if line.startswith("["):
                key = re.sub(r"\]\s+\d+$", "]", line)
                continue
            if not line or line.startswith((";", "#", "WINE REGISTRY")) or key is None:
                continue
            if any(key.startswith("[" + volatile) for volatile in kVolatile):
                continue
            yield f"reg {hive} {key} {line}"


def main():
    prefix, home = sys.argv[1:3]
    lines = []
    for kind, top in (("file", os.path.join(prefix, "drive_c")), ("home", home)):
        for root, dirs, files in os.walk(top):
            for name in dirs + files:
                lines.append(kind + " " + os.path.relpath(os.path.join(root, name), top))
    for hive in ("system.reg", "user.reg", "userdef.reg"):
        lines.extend(registry_lines(os.path.join(prefix, hive)))
    sys.stdout.write("".join(line + "\n" for line in sorted(lines)))


if __name__ == "__main__":
    main()
