# Sourced by the scripts that ask the web service for real: a small HTTP server on 127.0.0.1
# serving the service's answers for the demo's drive E from WORK/site, stopped when the script
# ends. Sets port (and server, its process).
#   start_answer_server WORK DISC-ANSWER RELEASE-ANSWER
start_answer_server() {
  local work="$1" disc_answer="$2" release_answer="$3"
  rm -rf "$work"
  mkdir -p "$work/site/ws/2/discid" "$work/site/ws/2/release"
  # The server maps a path to a file and ignores the query, as the service's paths are laid out.
  ln -s "$disc_answer" "$work/site/ws/2/discid/lvcH9_vbw_rJAbXieTOo1CbyNmQ-"
  ln -s "$release_answer" "$work/site/ws/2/release/97af3cb5-31bf-40b5-ac1a-ce790bc95aae"
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true' EXIT
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$work/server.log" | head -n 1)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the HTTP server did not start"; cat "$work/server.log"; exit 1; }
}
