#!/usr/bin/env bash
# Load on loopback for the two requests every device sends most: the sign-in
# refresh (GetUserInfo) and the copy check (CheckHztData). Starts its own
# stockmere-server with a temporary data directory, registers a shop, uploads
# one database copy, then runs wrk:
#   - one kept-alive connection (latency per request),
#   - 16 kept-alive connections (requests per second).
# Not a test: the figures depend on the machine. Needs wrk, curl, sqlite3, zip.
#
#   bench/load/run-load.sh [path/to/stockmere-server] [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="${1:-$here/../../build/release/server/stockmere-server}"
seconds="${2:-10}"
for tool in wrk curl sqlite3 zip; do
  command -v "$tool" >/dev/null || { echo "run-load: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -x "$server" ] || { echo "run-load: no server at $server (cmake --build --preset release --target stockmere-server)" >&2; exit 1; }

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server prints its port as the first line; its request log goes to a file.
mkfifo "$work/port"
"$server" --listen 127.0.0.1:0 --data "$work/data" --kdf-iterations 1000 >"$work/port" 2>"$work/server.log" &
server_pid=$!
read -r port <"$work/port"
base="http://127.0.0.1:$port/php"

register="$(curl -sf -G "$base/UserLogin" -H 'X-Device-Id: load-test-device' \
  --data-urlencode action=register --data-urlencode userName=loadtest01 --data-urlencode password=loadtest-pass \
  --data-urlencode email=load@example.com --data-urlencode security=answer)"
token="$(printf '%s' "$register" | sed -n 's/.*"user_token":"\([0-9a-f]*\)".*/\1/p' | tail -n1)"
manager="$(printf '%s' "$register" | sed -n 's/.*"manager_id":"\([0-9]*\)".*/\1/p' | head -n1)"
[ -n "$token" ] && [ -n "$manager" ] || { echo "run-load: registration failed: $register" >&2; exit 1; }

sqlite3 "$work/FMDB.db" "create table goods(id integer primary key, name text); insert into goods(name) values ('tea');"
(cd "$work" && zip -q FMDB.zip FMDB.db)
curl -sf "$base/UploadFilesHztData" -H "Authorization: $token" -F type=data -F "manager_id=$manager" \
  -F "upFile[]=@$work/FMDB.zip;filename=FMDB.zip" >/dev/null

# Both actions must answer a success envelope, or the figures mean nothing.
for query in "GetUserInfo?user_token=$token" "CheckHztData?manager_id=$manager&type=data"; do
  answer="$(curl -sf "$base/$query" -H "Authorization: $token")"
  case "$answer" in *'"error_code":0'*) ;; *) echo "run-load: $query answered $answer" >&2; exit 1 ;; esac
done

run() { # connections action query
  ACTION="$2" QUERY="$3" TOKEN="$token" wrk -t1 -c"$1" -d"${seconds}s" --latency -s "$here/action.lua" "http://127.0.0.1:$port" \
    | grep '^RESULT' | sed "s/^RESULT/connections=$1/"
}
run 1 GetUserInfo "user_token=$token"
run 1 CheckHztData "manager_id=$manager&type=data"
run 16 GetUserInfo "user_token=$token"
run 16 CheckHztData "manager_id=$manager&type=data"
