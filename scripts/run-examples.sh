#!/usr/bin/env bash
# Checks the installed package the way a user meets it, given its prefix (after
# `cmake --install build --prefix PREFIX`):
#   1. every installed header compiles alone, with nothing but -I PREFIX/include: no header needs a
#      header the package lacks (a private one, SDL, the SQLite engine, libcurl, ...);
#   2. the programs under examples/ build against the package (find_package(Corvana));
#   3. each runs its headless path against real peers: PNG output, an SQLite file, loopback
#      sockets between two processes, and a mail to a local SMTP server started here.
# Usage: scripts/run-examples.sh PREFIX [BUILD_DIR]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PREFIX [BUILD_DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(cd "$1" && pwd)
build=${2:-$root/build-examples}
jobs=$(nproc)
work=$(mktemp -d)
peers=()
cleanup() {
  for pid in "${peers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

echo "== every installed header compiles alone"
[ -f "$prefix/include/corvana/corvana.h" ] || { echo "no umbrella header under $prefix/include/corvana" >&2; exit 1; }
export prefix
(cd "$prefix/include" && find corvana -name '*.h' | sort) |
  xargs -P "$jobs" -I{} sh -c \
    'printf "#include <{}>\n#include <{}>\n" | ${CXX:-c++} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" -x c++ - ||
     { echo "FAILED: {}" >&2; exit 255; }'
echo "$(cd "$prefix/include" && find corvana -name '*.h' | wc -l) headers"

echo "== examples against the package"
cmake -S "$root/examples" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
unset DISPLAY

# Starts a peer in the background; its output goes to $work/NAME.out. Arguments: NAME, command.
start_peer() {
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  peers+=($!)
}

# The first line the last peer started prints once it listens (it ends with the port).
first_line() {
  local name=$1 pid=${peers[-1]}
  for _ in $(seq 100); do
    if [ -s "$work/$name.out" ]; then head -1 "$work/$name.out"; return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "$name did not start:" >&2
  cat "$work/$name.err" >&2
  return 1
}

echo "== consumer"
"$build/consumer/consumer"

echo "== hello_button"
"$build/hello_button/hello_button" --out "$work/hello_button.png"
[ -s "$work/hello_button.png" ]

echo "== form_file"
"$build/form_file/form_file" "$root/examples/form_file/sign_in.json" --out "$work/form_file.png"
[ -s "$work/form_file.png" ]

echo "== bound_check_box"
"$build/bound_check_box/bound_check_box" "$work/tasks.db" --selftest
[ -s "$work/tasks.db" ]

echo "== socket_echo"
"$build/socket_echo/socket_echo" --selftest
start_peer echo-server "$build/socket_echo/socket_echo" server 0
line=$(first_line echo-server)
port=${line##* }
"$build/socket_echo/socket_echo" client 127.0.0.1 "$port" "across two processes"

echo "== send_mail"
# The Debian interpreter holds python3-aiosmtpd; another python3 earlier on PATH may not.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
mkdir "$work/mail"
start_peer smtp "$python" "$root/tests/net/peers/smtp_server.py" --user demo --password "demo secret" --out "$work/mail"
line=$(first_line smtp)
port=${line##* }
"$build/send_mail/send_mail" --server 127.0.0.1 --port "$port" --user demo --password "demo secret" \
  --from "Demo <demo@example.test>" --to "someone@example.test" --subject "Example mail"
grep -q "^Subject: Example mail" "$work/mail/message-1.eml"
grep -q "^to someone@example.test" "$work/mail/message-1.env"

echo "examples passed"
