# Sourced by the scripts that start a virtual X server of their own (never run by itself).
#
# start_own_display SCREEN FOLDER: starts Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH),
# which picks a free display itself and names it in FOLDER/display once it accepts clients;
# sets `xvfb` to its process and `display` to its name then. A loaded machine may take a while
# to start it: false, with the server's own output on standard error, when it ends first or is
# not ready within a minute.
start_own_display() {
  local screen=$1 folder=$2 _
  rm -f "$folder/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb=$!
  for _ in $(seq 600); do
    if [ -s "$folder/display" ]; then
      display=:$(head -1 "$folder/display")
      return 0
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  echo "no X server of its own started:" >&2
  cat "$folder/xvfb.log" >&2
  return 1
}
