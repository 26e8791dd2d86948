#!/usr/bin/env bash
# kelo-host --web-origin over the real transport: a small HTTP server on 127.0.0.1 serves the web
# service's answers for the demo's drive E, and "tracks E" must come out named by them.
#   WebOrigin.sh KELO-HOST WORK DISC-ANSWER RELEASE-ANSWER
set -euo pipefail
kelo_host="$1" work="$2" disc_answer="$3" release_answer="$4"

source "$(dirname "$0")/AnswerServer.sh"
start_answer_server "$work" "$disc_answer" "$release_answer"
cd "$work"
output="$("$kelo_host" --demo --profile profile --web-origin "http://127.0.0.1:$port" tracks E 2>notes)"
echo "$output"
cat notes
# The notes name the server actually asked.
grep -q "^kelo-host: looking up http://127.0.0.1:$port/ws/2/discid/lvcH9_vbw_rJAbXieTOo1CbyNmQ- \.\.\.$" notes
expected="E:  Answer From A File  by The Fixture Band  (1999)"
[ "$(head -n 1 <<<"$output")" = "$expected" ] || { echo "expected: $expected"; cat server.log; exit 1; }
# Both requests reached the server, at the service's own paths.
grep -q 'GET /ws/2/discid/lvcH9_vbw_rJAbXieTOo1CbyNmQ- ' server.log
grep -q 'GET /ws/2/release/97af3cb5-31bf-40b5-ac1a-ce790bc95aae?fmt=xml&inc=recordings+labels+artists ' server.log
