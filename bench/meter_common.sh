# What the scripts that run clockmeter share; sourced after their options are read.
# Sets CLOCKMETER, LINUX_BUILD, FIRST_DISPLAY; start_session_bus OUT starts a session bus of the
# run's own (so Qt starts none that outlives it and counts in no tree) and sets DBUS_PID.
CLOCKMETER=${CLOCKMETER:-$(command -v clockmeter || true)}
if [ -z "$CLOCKMETER" ] || [ ! -x "$CLOCKMETER" ]; then
  echo "clockmeter not found: set CLOCKMETER to its path or put it on the PATH" >&2
  exit 2
fi
LINUX_BUILD=${LINUX_BUILD:-$ROOT/build/bench-linux}
DISPLAYS=${SKINCLOCK_DISPLAYS:-90-140}
FIRST_DISPLAY=${DISPLAYS%-*}

DBUS_PID=""
start_session_bus() {
  exec 3>"$1/dbus.pid"
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3)
  exec 3>&-
  DBUS_PID=$(cat "$1/dbus.pid")
  export DBUS_SESSION_BUS_ADDRESS
}
