#!/usr/bin/env bash
# The run time's folders are layers: core, tables, objects, desktop. A file includes only
# headers of its own layer or of those below it; this lists every include that runs up.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
layers=(core tables objects desktop)
rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then echo "$i"; fi
  done
}
bad=0
for layer in "${layers[@]}"; do
  own=$(rank "$layer")
  for file in host/"$layer"/*; do
    while read -r target; do
      [ -n "$target" ] || continue
      if [ "$(rank "$target")" -gt "$own" ]; then
        echo "$file includes host/$target/: an include that runs up"
        bad=1
      fi
    done < <(grep -o '^#include "host/[a-z]*/' "$file" | cut -d/ -f2 | sort -u || true)
  done
done
exit $bad
