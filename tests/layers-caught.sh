#!/usr/bin/env bash
# The layering check catches each kind of include it forbids, and passes a tree that keeps
# to the floors. Each case is a small tree of its own in a fresh folder.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A tree whose files include one header each: lines of "FILE HEADER".
make_tree() {
  local dir=$1 file header
  while read -r file header; do
    mkdir -p "$dir/$(dirname "$file")" "$dir/$(dirname "$header")"
    touch "$dir/$header"
    printf '#include "%s"\n' "$header" >>"$dir/$file"
  done
}
# expect NAME STATUS WORDS: the check ends with STATUS and, when WORDS is set, says them.
expect() {
  local name=$1 status=$2 words=$3 out got=0
  out=$(bash "$check" "$work/$name" 2>&1) || got=$?
  if [ "$got" != "$status" ] || { [ -n "$words" ] && [[ "$out" != *"$words"* ]]; }; then
    echo "FAIL $name: status $got, said: $out"
    failed=1
  fi
}

while IFS='|' read -r name status words file header; do
  echo "$file $header" | make_tree "$work/$name"
  expect "$name" "$status" "$words"
done <<'CASES'
down-in-host|0||host/desktop/Form.cpp|host/core/Value.h
down-from-program|0||app/server/WebServer.cpp|app/sessions/Session.h
module-on-host|0||classform/Registry.cpp|host/desktop/Desktop.h
store-on-interface|0||host/tables/sqlite/SqliteStore.cpp|host/tables/TableStore.h
chooser-on-store|0||host/tables/open/StoreFactory.cpp|host/tables/postgres/PostgresStore.h
chooser-on-interface|0||host/tables/open/StoreFactory.cpp|host/tables/TableStore.h
up-in-host|1|runs up|host/core/Value.cpp|host/desktop/Desktop.h
up-in-program|1|runs up|app/sessions/Sessions.cpp|app/server/WebGuard.h
module-on-program|1|runs up|classform/Registry.cpp|app/project/Project.h
host-on-module|1|runs up|host/desktop/Desktop.cpp|toollib/Tesmid.h
sideways-rooms|1|runs sideways|app/check/Check.cpp|app/script/Script.h
sideways-modules|1|runs sideways|datepicker/Almuth.cpp|listpicker/Brisel.h
store-on-store|1|one store using another|host/tables/sqlite/Sqlite.cpp|host/tables/postgres/PostgresText.h
interface-on-store|1|runs up|host/tables/TCursor.cpp|host/tables/postgres/PostgresConnection.h
interface-on-chooser|1|runs up|host/tables/Fixtures.cpp|host/tables/open/StoreFactory.h
store-on-chooser|1|runs up|host/tables/sqlite/SqliteStore.cpp|host/tables/open/StoreFactory.h
layer-past-interface|1|past the table interface|host/objects/TableFrame.cpp|host/tables/sqlite/Sqlite.h
unknown-folder|1|on no floor|app/cli/main.cpp|tests/support/TestDesktop.h
unlisted-room|1|in no folder|app/tools/Tool.cpp|host/core/Value.h
CASES
exit $failed
