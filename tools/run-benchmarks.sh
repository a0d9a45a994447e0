#!/usr/bin/env bash
# Runs every bench_* executable of a release build; each writes its metrics
# to a JSON file of its own, and they are merged into one flat object.
set -euo pipefail
build="$1"; out="$2"
mkdir -p "$(dirname "$out")"
parts=()
while IFS= read -r exe; do
  name=$(basename "$exe")
  part="$build/$name.json"
  echo "== $name"
  "$exe" --json "$part"
  parts+=("$part")
done < <(find "$build/bench" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort)
python3 - "$out" "${parts[@]}" <<'PY'
import json, sys
merged = {}
for path in sys.argv[2:]:
    with open(path) as f:
        merged.update(json.load(f))
with open(sys.argv[1], "w") as f:
    json.dump(merged, f, indent=2, sort_keys=True)
print(json.dumps(merged, indent=2, sort_keys=True))
PY
