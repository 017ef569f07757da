#!/usr/bin/env bash
# A newcomer's first hour, as someone who is not root: Quen installed into a prefix that
# they cannot write, `quen new`, the project built against that prefix and its tests run
# with ctest, once on the installed Quen directory and once on a copy of their own
# (QUEN_DIR). Run as root, it makes the user quen-newcomer and works as them.
set -euo pipefail
build_dir=$(realpath "${1:?usage: newcomer.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "newcomer test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
home=$work/home
mkdir "$home"
as_newcomer=()
if [ "$(id -u)" -eq 0 ]; then
  id -u quen-newcomer >/dev/null 2>&1 || useradd --no-create-home --shell /bin/bash quen-newcomer
  chown quen-newcomer: "$home"
  as_newcomer=(runuser -u quen-newcomer --)
fi

# Everything below runs as the newcomer, with nothing of the caller's environment but PATH.
"${as_newcomer[@]}" env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" \
  bash -euo pipefail -c '
    prefix=$1
    fail() { echo "newcomer test: $*" >&2; exit 1; }
    cd "$HOME"
    [ ! -w "$prefix/share/quen/quen-data" ] || fail "the installed Quen directory is writable"
    quen new my-forms >new.txt || fail "quen new failed: $(cat new.txt)"
    grep -q "named my_forms" new.txt || fail "quen new did not say the name it gave: $(cat new.txt)"
    grep -q -- "-DCMAKE_PREFIX_PATH=$prefix\$" new.txt ||
      fail "quen new did not name the prefix: $(cat new.txt)"
    cd my-forms
    cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >../configure.txt 2>&1 ||
      fail "the project does not configure: $(cat ../configure.txt)"
    cmake --build build >../build.txt 2>&1 || fail "the project does not build: $(cat ../build.txt)"
    ctest --test-dir build --output-on-failure >../ctest.txt 2>&1 ||
      fail "ctest on the installed Quen directory failed: $(cat ../ctest.txt)"
    cp -r "$prefix/share/quen/quen-data" "$HOME/quen-data"
    chmod -R u+w "$HOME/quen-data"
    QUEN_DIR=$HOME/quen-data ctest --test-dir build --output-on-failure >../ctest.txt 2>&1 ||
      fail "ctest on a copy of the Quen directory failed: $(cat ../ctest.txt)"
  ' newcomer "$prefix"
echo "newcomer test: passed"
