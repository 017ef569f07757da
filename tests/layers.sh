#!/usr/bin/env bash
# The program's folders stand on floors: the run time's layers, the shipped modules above
# them, the quen program's rooms on top. A file includes headers of its own folder or of a
# folder on a lower floor: never one above, and never one beside it on the same floor. This
# lists every include that breaks that rule, and any include of a folder it does not know.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
declare -A floor=(
  [host/core]=0 [host/tables]=1 [host/objects]=2 [host/desktop]=3
  [toollib]=4 [datepicker]=4 [listpicker]=4 [example]=4 [classform]=5 [demo]=6
  [app/project]=7 [app/check]=8 [app/script]=8 [app/sessions]=9 [app/designer]=9
  [app/server]=10 [app/cli]=11
)
# Beneath the table interface stand the stores, side by side, and over them the one room
# that chooses a store: a store may use the interface, the chooser both; the interface uses
# neither, and no layer above reaches past the interface into them.
declare -A beneath=([host/tables/sqlite]=1 [host/tables/postgres]=1 [host/tables/open]=2)

# The folder a file or header belongs to: a room beneath the interface, else the deepest one
# listed.
folder_of() {
  local dir=$1
  while [ "$dir" != . ] && [ -z "${beneath[$dir]:-}" ] && [ -z "${floor[$dir]:-}" ]; do
    dir=$(dirname "$dir")
  done
  echo "$dir"
}
floor_of() {
  local folder=$1
  if [ -n "${beneath[$folder]:-}" ]; then folder=$(dirname "$folder"); fi
  echo "${floor[$folder]:-}"
}
# Where a folder stands on its floor: 0 for the floor's own, else its step beneath.
step_of() {
  echo "${beneath[$1]:-0}"
}

bad=0
for top in host app toollib datepicker listpicker example classform demo; do
  [ -d "$top" ] || continue
  while IFS= read -r -d '' file; do
    own=$(folder_of "$(dirname "$file")")
    own_floor=$(floor_of "$own")
    if [ -z "$own_floor" ]; then
      echo "$file: in no folder of the program's floors"
      bad=1
      continue
    fi
    while IFS= read -r header; do
      target=$(folder_of "$(dirname "$header")")
      [ "$target" = "$own" ] && continue
      target_floor=$(floor_of "$target")
      if [ -z "$target_floor" ]; then
        echo "$file includes $header: a folder on no floor"
        bad=1
      elif [ "$target_floor" -eq "$own_floor" ] && [ "$own_floor" = "${floor[host/tables]}" ]; then
        own_step=$(step_of "$own")
        target_step=$(step_of "$target")
        if [ "$target_step" -gt "$own_step" ]; then
          echo "$file includes $header: an include that runs up"
          bad=1
        elif [ "$target_step" -eq "$own_step" ]; then
          echo "$file includes $header: one store using another"
          bad=1
        fi
      elif [ -n "${beneath[$target]:-}" ] && [ "$target_floor" -lt "$own_floor" ]; then
        echo "$file includes $header: past the table interface"
        bad=1
      elif [ "$target_floor" -gt "$own_floor" ]; then
        echo "$file includes $header: an include that runs up"
        bad=1
      elif [ "$target_floor" -eq "$own_floor" ]; then
        echo "$file includes $header: an include that runs sideways"
        bad=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done < <(find "$top" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done
exit $bad
