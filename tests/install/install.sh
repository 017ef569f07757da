#!/usr/bin/env bash
# Installs a build into a temporary prefix, moves the prefix, and uses it from a folder
# outside the source tree: the installed program on its own page and data, the CMake
# package and pkg-config files from another project, and a project of one's own that
# quen new writes, its module library built against the package.
set -euo pipefail
source_dir=${1:?usage: install.sh SOURCE_DIR BUILD_DIR [SANITIZE]}
build_dir=${2:?usage: install.sh SOURCE_DIR BUILD_DIR [SANITIZE]}
# Libraries built with the sanitizers link only into programs built with them.
sanitize_flags=""
case "${3:-OFF}" in ON | TRUE | 1) sanitize_flags="-fsanitize=address,undefined" ;; esac
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$work/first" >/dev/null
# A moved prefix still works: nothing points back to where it was installed or built.
mv "$work/first" "$work/prefix"
prefix=$work/prefix
quen=$prefix/bin/quen
cd "$work"

echo "== quen --version"
version=$("$quen" --version)
grep -qx "page: $prefix/share/quen/web" <<<"$version" || fail "page not found in the prefix: $version"
grep -qx "Quen directory: $prefix/share/quen/quen-data" <<<"$version" ||
  fail "Quen directory not found in the prefix: $version"

grep -qx "design schema: $prefix/share/quen/design.schema.json" <<<"$version" ||
  fail "design schema not found in the prefix: $version"

echo "== quen check"
"$quen" check >/dev/null || fail "quen check of the installed designs failed"
# The installed schema is the one a design is held against.
echo '{"title": "T", "page": {"children": [{"type": "box", "colr": 1}]}}' >"$work/bad.json"
found=$("$quen" check "$work/bad.json" || true)
grep -q 'bad.json:1:54: T.Page.#box1: error: unknown key "colr" on a box' <<<"$found" ||
  fail "quen check did not hold the design against the installed schema: $found"

echo "== quen run"
# The installed program on its own data plays as the build's does on a copy of its own.
for script in demo classes; do
  cp "$source_dir/example/$script.quen" "$work/$script.quen"
  "$quen" run "$script.quen" >"$work/installed.txt" || fail "quen run $script.quen failed"
  copy=$(mktemp -d -p "$work")
  # Without the SQLite side files, which tests reading the shipped tables meanwhile make
  # and remove.
  tar -C "$build_dir/quen-data" --exclude='*-wal' --exclude='*-shm' --exclude='*-journal' -cf - . |
    tar -C "$copy" -xf -
  "$build_dir/quen" run --alias "Quen=$copy" "$script.quen" >"$work/built.txt"
  cmp -s "$work/installed.txt" "$work/built.txt" || fail "quen run $script.quen differs from the build's"
done

echo "== quen serve"
# With no module named it serves the demonstration.
"$quen" serve --port 0 >"$work/serve.txt" 2>&1 &
server=$!
address=""
for _ in $(seq 100); do
  address=$(grep -o 'http://[^ ]*?token=[0-9a-f]*' "$work/serve.txt" || true)
  [ -n "$address" ] && break
  sleep 0.1
done
[ -n "$address" ] || fail "quen serve printed no address: $(cat "$work/serve.txt")"
grep -q "quen serves Pravel at" "$work/serve.txt" || fail "quen serve did not serve the demonstration"
token=${address##*token=}
origin=${address%%/\?*}
curl -sf "$address" -o "$work/page.html" || fail "the page was not served from $address"
# The page carries a tab ticket of its own where the installed one has its slot, and no
# person: the token admits the one shared person.
ticket=$(grep -o 'token=[0-9a-f]*' "$work/page.html" | head -n 1)
ticket=${ticket#token=}
[ -n "$ticket" ] || fail "the served page carries no tab ticket"
sed "s/{{token}}/$ticket/g; s/{{person}}//g" "$prefix/share/quen/web/index.html" |
  cmp -s - "$work/page.html" ||
  fail "the served page is not the installed one"
curl -sf "$origin/static/quen.js?token=$token" | cmp -s - "$prefix/share/quen/web/quen.js" ||
  fail "the page's script is not the installed one"
status=$(curl -s -o /dev/null -w '%{http_code}' "$origin/")
[ "$status" != 200 ] || fail "the page was served without the token"
kill -TERM "$server"
wait "$server" || fail "quen serve did not stop cleanly"
server=""
grep -q "quen serve: stopped" "$work/serve.txt" || fail "quen serve did not report its stop"

echo "== find_package(Quen)"
cmake -S "$source_dir/tests/install/consumer" -B "$work/installed" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$sanitize_flags" >/dev/null
cmake --build "$work/installed" >/dev/null
"$work/installed/consumer" "$prefix/share/quen/quen-data" | grep -qx "opened Example" ||
  fail "the program built on the installed package did not open Example"
# A module's test in C++ plays scenario text with the installed scenario player.
played=$("$work/installed/scenario" "$prefix/share/quen/quen-data") ||
  fail "the installed scenario player did not play: $played"
grep -q '^played example; failing:2: ' <<<"$played" ||
  fail "the installed scenario player did not name the failing line: $played"

echo "== pkg-config"
export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name quen.pc)")
# The standard the headers need comes with the flags, whatever the compiler's default.
c++ $sanitize_flags "$source_dir/tests/install/consumer/main.cpp" -o "$work/pkgconfig-consumer" \
  $(pkg-config --cflags --libs quen-modules)
"$work/pkgconfig-consumer" "$prefix/share/quen/quen-data" | grep -qx "opened Example" ||
  fail "the program built with pkg-config did not open Example"

echo "== quen new"
"$quen" new "$work/hello" >"$work/new.txt"
grep -q -- "-DCMAKE_PREFIX_PATH=$prefix\$" "$work/new.txt" ||
  fail "quen new did not name the prefix: $(cat "$work/new.txt")"
grep -q -- "-DCMAKE_PREFIX_PATH=$prefix\$" "$work/hello/README.md" ||
  fail "the new project's README does not name the prefix"
! grep -rqw PREFIX "$work/hello" || fail "the new project names no real prefix: $(grep -rw PREFIX "$work/hello")"
cmake -S "$work/hello" -B "$work/hello/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$sanitize_flags" >/dev/null
cmake --build "$work/hello/build" >/dev/null
# Its scenario script is its test, played by the package's quen.
ctest --test-dir "$work/hello/build" --output-on-failure >"$work/ctest.txt" ||
  fail "the new project's tests failed: $(cat "$work/ctest.txt")"
grep -q "tests passed, 0 tests failed out of [1-9]" "$work/ctest.txt" ||
  fail "the new project ran no test: $(cat "$work/ctest.txt")"
(cd "$work/hello" && "$quen" run greeter.quen) >"$work/hello.txt" ||
  fail "the new project's script failed: $(cat "$work/hello.txt")"
grep -qx 'status "greeted Ada"' "$work/hello.txt" || fail "the new project's module did not run"
"$quen" check --project "$work/hello" >/dev/null || fail "quen check of the new project failed"

echo "== the build tree as a prefix"
# The build's own quen writes a project that builds against the build tree and passes its
# test there.
tree=$(realpath "$build_dir")
"$tree/quen" new "$work/from-tree" >"$work/new.txt"
grep -q -- "-DCMAKE_PREFIX_PATH=$tree\$" "$work/new.txt" ||
  fail "quen new in the build tree did not name the build tree: $(cat "$work/new.txt")"
cmake -S "$work/from-tree" -B "$work/from-tree/build" -G Ninja -DCMAKE_PREFIX_PATH="$tree" \
  -DCMAKE_CXX_FLAGS="$sanitize_flags" >"$work/configure.txt" 2>&1 ||
  fail "a project does not configure against the build tree: $(cat "$work/configure.txt")"
cmake --build "$work/from-tree/build" >/dev/null
ctest --test-dir "$work/from-tree/build" --output-on-failure >"$work/ctest.txt" ||
  fail "the project's tests failed against the build tree: $(cat "$work/ctest.txt")"

echo "== add_subdirectory()"
# Configuring and compiling the program's own file shows the targets and include root.
cmake -S "$source_dir/tests/install/consumer" -B "$work/subfolder" -G Ninja \
  -DQUEN_SOURCE="$source_dir" -DCMAKE_CXX_FLAGS="$sanitize_flags" >/dev/null
cmake --build "$work/subfolder" --target CMakeFiles/consumer.dir/main.cpp.o >/dev/null
echo "== cpack"
# The Debian package holds the same files under /usr; unpacked, its quen finds its own.
(cd "$build_dir" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack made no package"
deb=$(find "$work/package" -maxdepth 1 -name 'quen_*.deb')
[ -n "$deb" ] || fail "cpack made no .deb"
# What the CMake package and quen.pc look for is installed with it.
depends=$(dpkg-deb -f "$deb" Depends)
for dev in libsqlite3 nlohmann-json3-dev libpq-dev libpqxx-dev libboost1.81-dev pkgconf; do
  grep -q "$dev" <<<"$depends" || fail "the package does not depend on $dev: $depends"
done
dpkg-deb -x "$deb" "$work/unpacked"
# The program goes without its debug information.
if readelf -S --wide "$work/unpacked/usr/bin/quen" | grep -q '\.debug_info'; then
  fail "the packaged quen carries debug information ($(stat -c %s "$work/unpacked/usr/bin/quen") bytes)"
fi
for f in usr/bin/quen usr/share/quen/web/index.html usr/share/quen/quen-data/Pravel.json \
  usr/share/quen/new-project/quen.json usr/include/quen/host/desktop/ModuleEntry.h; do
  [ -f "$work/unpacked/$f" ] || fail "the package lacks $f"
done
[ -n "$(find "$work/unpacked" -name QuenConfig.cmake)" ] || fail "the package lacks the CMake package"
"$work/unpacked/usr/bin/quen" --version | grep -qx "page: $work/unpacked/usr/share/quen/web" ||
  fail "the packaged quen does not find its page"

echo "install test: passed"
