#!/usr/bin/env python3
"""Lists every text of the given .ts catalogs that has no usable translation: unfinished or empty,
or whose translation drops or adds an argument (%1...) or a mnemonic (&X). Fails when any."""
import re
import sys
import xml.etree.ElementTree as ET

ARG = re.compile(r"%(\d)")
MNEMONIC = re.compile(r"&(?!&)")


def problems(ts):
    found = []
    for context in ET.parse(ts).getroot().iter("context"):
        where = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            forms = [f.text or "" for f in translation.iter("numerusform")] or [translation.text or ""]
            if translation.get("type") == "unfinished" or not all(forms):
                found.append((where, source, "not translated"))
                continue
            for text in forms:
                if sorted(set(ARG.findall(text))) != sorted(set(ARG.findall(source))):
                    found.append((where, source, "arguments differ: " + text))
                elif len(MNEMONIC.findall(text.replace("&&", ""))) != len(MNEMONIC.findall(source.replace("&&", ""))):
                    found.append((where, source, "mnemonic differs: " + text))
    return found


def main():
    total = 0
    for ts in sys.argv[1:]:
        for where, source, what in problems(ts):
            total += 1
            print(f"{ts.rsplit('/', 1)[-1]}: {where}: {source!r}: {what}")
    if total:
        print(f"{total} text(s) without a usable translation; "
              "run scripts/update-translations.sh and translate them", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
