#!/usr/bin/env bash
# The pacing file shared by the user's kelo-host processes is the user's own file or not used: a
# link planted at its name is not followed (its target keeps its text, a dangling one makes no
# file), a FIFO there blocks nothing, and the program says once that it paces alone; a runtime
# folder that is not there is not made, the next location being used. The requests go to a small
# HTTP server on 127.0.0.1, so two of them pass through the pacing.
#   PacingFile.sh KELO-HOST WORK DISC-ANSWER RELEASE-ANSWER
set -euo pipefail
kelo_host="$1" work="$2" disc_answer="$3" release_answer="$4"

source "$(dirname "$0")/AnswerServer.sh"
start_answer_server "$work" "$disc_answer" "$release_answer"
cd "$work"

run=0
# Names drive E through the server with these variables; its standard error is left in err.
name_disc() {
  run=$((run + 1))
  env "$@" timeout 60 "$kelo_host" --demo --profile "profile$run" --web-origin "http://127.0.0.1:$port" tracks E >out 2>err
  grep -q "^E:  Answer From A File" out || { echo "drive E was not named:"; cat out err; exit 1; }
}
alone() { grep -c "^kelo-host: the pacing file $1 is not used: $2; web requests are paced in this process alone$" err || true; }

echo precious >target
mkdir -p linked/kelo-host dangling/kelo-host fifo/kelo-host cache
ln -s ../../target linked/kelo-host/web-pacing
ln -s ../../nowhere dangling/kelo-host/web-pacing
mkfifo fifo/kelo-host/web-pacing

name_disc XDG_RUNTIME_DIR="$PWD/linked"
[ "$(cat target)" = precious ] || { echo "the link's target was written"; exit 1; }
[ "$(alone "$PWD/linked/kelo-host/web-pacing" "it is a symbolic link")" -eq 1 ] || { echo "not said once:"; cat err; exit 1; }

name_disc XDG_RUNTIME_DIR="$PWD/dangling"
[ ! -e nowhere ] || { echo "the dangling link made its target"; exit 1; }

name_disc XDG_RUNTIME_DIR="$PWD/fifo"
[ "$(alone "$PWD/fifo/kelo-host/web-pacing" "it is no regular file")" -eq 1 ] || { echo "not said once:"; cat err; exit 1; }

# -q: not a word.
env XDG_RUNTIME_DIR="$PWD/linked" "$kelo_host" -q --demo --profile quiet --web-origin "http://127.0.0.1:$port" tracks E \
  >/dev/null 2>err
[ ! -s err ] || { echo "-q still said:"; cat err; exit 1; }

# A runtime folder that is not there: the cache folder holds the pacing file instead.
name_disc XDG_RUNTIME_DIR="$PWD/missing" XDG_CACHE_HOME="$PWD/cache"
[ ! -e missing ] || { echo "the missing runtime folder was made"; exit 1; }
[ -f cache/kelo-host/web-pacing ] && [ ! -L cache/kelo-host/web-pacing ] || { echo "no pacing file in the cache folder"; exit 1; }
[ "$(alone ".*" ".*")" -eq 0 ] || { echo "a usable pacing file was refused:"; cat err; exit 1; }

# Another user's file is not trusted (only root can make one).
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -p foreign/kelo-host
  : >foreign/kelo-host/web-pacing
  chown nobody foreign/kelo-host/web-pacing
  name_disc XDG_RUNTIME_DIR="$PWD/foreign"
  [ "$(alone "$PWD/foreign/kelo-host/web-pacing" "it belongs to another user")" -eq 1 ] || { cat err; exit 1; }
  [ ! -s foreign/kelo-host/web-pacing ] || { echo "another user's file was written"; exit 1; }
fi
echo "the pacing file is never followed, never blocks, and is refused once when it is not the user's"
