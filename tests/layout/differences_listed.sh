#!/usr/bin/env bash
# The README's "Differences from the DOS editor" and the manual page's DIFFERENCES FROM THE DOS
# EDITOR carry the same list: each README item's opening words stand in the manual page.
set -euo pipefail
root=$1
python3 - "$root/README.md" "$root/doc/qxmcust.1" <<'PY'
import re, sys
readme, manual = (open(p, encoding="utf-8").read() for p in sys.argv[1:3])
section = readme.split("\n## Differences from the DOS editor\n")[1].split("\n## ")[0]
items = [re.sub(r"\s+", " ", i).strip() for i in re.split(r"\n- ", section)[1:]]
man = manual.split("\n.SH DIFFERENCES FROM THE DOS EDITOR\n")[1].split("\n.SH ")[0]
man = re.sub(r"\\f[BIRP]|\\&", "", man).replace("\\(mu", "×").replace("\\-", "-").replace("\\e", "\\")
man = re.sub(r"\n\.B ", " ", man)
man = re.sub(r"\s+", " ", man)
missing = [i for i in items if re.sub(r"[`*]", "", i)[:40] not in man]
for i in missing: print("not in the manual page:", i[:80])
if man.count(".IP") != len(items): print(f"{len(items)} items in the README, {man.count('.IP')} in the manual page")
sys.exit(1 if missing or man.count(".IP") != len(items) else 0)
PY
