# netlab.sh — a small network of our own for fault tests, sourced by tests/faults/run. Each lab is
# a few network namespaces joined by point-to-point wires: a tap device at each end (vde_plug
# tap://) and a wirefilter between them that adds delay and jitter, since this kernel has no netem.
# A partition is an nftables drop on both ends of one wire, for as long as it lasts. The namespaces
# have no route anywhere else: nothing run here can reach an address outside them.
#
#   lab_init faults_delay          # unique names (the pid and a random tag): parallel labs never meet
#   lab_ns srv; lab_ns a
#   lab_wire srv 10.81.1.1 a 10.81.1.2 150+50   # ms each way, +- jitter (uniform)
#   lab_start srv server.log ringduel-server --bind 0.0.0.0
#   lab_cut a; sleep 5; lab_heal a
#   lab_down                       # also on exit, failure, timeout or a signal (lab_init's trap)
#
# Everything a lab starts is recorded and ended by its own pid at lab_down: the processes inside
# the namespaces (ip netns pids), the wires' process groups, then the namespaces and the work
# folder's sockets; logs stay in LAB_DIR.
# Errors: lab_can_run says why namespaces cannot be made (no root, no CAP_NET_ADMIN, a tool
# missing); every other step that fails exits the caller's shell, and the trap still cleans up.

LAB_TOOLS=(ip nft dpipe vde_plug wirefilter)

# Prints why a lab cannot be made here and fails; prints nothing and succeeds when it can.
lab_can_run() {
  local tool probe
  for tool in "${LAB_TOOLS[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps --faults)"; return 1; }
  done
  [[ -c /dev/net/tun ]] || { echo "no /dev/net/tun for tap devices"; return 1; }
  probe="rdprobe$$"
  ip netns add "$probe" 2>/dev/null || { echo "cannot make network namespaces (needs root or CAP_NET_ADMIN)"; return 1; }
  ip netns del "$probe"
}

# lab_init NAME [DIR]: names this lab, makes its folder (DIR, else a fresh temporary one) and sets
# the trap that takes it down.
lab_init() {
  LAB_NAME="rd$(printf '%05d' $(($$ % 100000)))$(head -c2 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  LAB_TITLE=$1
  LAB_DIR=${2:-$(mktemp -d)}
  mkdir -p "$LAB_DIR"
  LAB_SPACES=()
  LAB_PIDS=()
  LAB_WIRES=()
  trap lab_down EXIT
  trap 'exit 124' INT TERM
}

lab_space() { echo "${LAB_NAME}$1"; }

# lab_ns SHORT: a namespace with its loopback up.
lab_ns() {
  local ns
  ns=$(lab_space "$1")
  ip netns add "$ns"
  LAB_SPACES+=("$ns")
  ip -n "$ns" link set lo up
}

# lab_wire NS1 ADDR1 NS2 ADDR2 DELAY: a wire between two namespaces on a /24 of their own; DELAY in
# wirefilter's form (150+50: 100 to 200 ms each way). Each end's device is named after the other.
lab_wire() {
  local a b dev_a dev_b i
  a=$(lab_space "$1")
  b=$(lab_space "$3")
  dev_a="to$3"
  dev_b="to$1"
  dpipe ip netns exec "$a" vde_plug "tap://$dev_a" = wirefilter -d "$5" = \
    ip netns exec "$b" vde_plug "tap://$dev_b" >>"$LAB_DIR/wires.log" 2>&1 &
  LAB_WIRES+=($!)
  for ((i = 0; i < 50; i++)); do
    ip -n "$a" link show "$dev_a" >/dev/null 2>&1 && ip -n "$b" link show "$dev_b" >/dev/null 2>&1 && break
    sleep 0.1
  done
  ip -n "$a" addr add "$2/24" dev "$dev_a"
  ip -n "$b" addr add "$4/24" dev "$dev_b"
  ip -n "$a" link set "$dev_a" up
  ip -n "$b" link set "$dev_b" up
}

# lab_start NS LOG COMMAND...: runs COMMAND in the namespace, its output line by line into
# LAB_DIR/LOG; its pid in LAB_LAST.
lab_start() {
  local ns log
  ns=$(lab_space "$1")
  log="$LAB_DIR/$2"
  shift 2
  ip netns exec "$ns" stdbuf -oL "$@" >"$log" 2>&1 &
  LAB_LAST=$!
  LAB_PIDS+=("$LAB_LAST")
}

# lab_cut NS / lab_heal NS: every wire of that namespace drops everything both ways / carries again.
# Dropped on input at both ends, so no sender is told (as on a real broken path).
lab_cut() {
  local ns other
  ns=$(lab_space "$1")
  ip netns exec "$ns" nft add table inet rdcut
  ip netns exec "$ns" nft add chain inet rdcut in '{ type filter hook input priority 0; policy accept; }'
  ip netns exec "$ns" nft add rule inet rdcut in iifname '"to*"' drop
  for other in "${LAB_SPACES[@]}"; do
    [[ $other == "$ns" ]] && continue
    ip -n "$other" link show "to$1" >/dev/null 2>&1 || continue
    ip netns exec "$other" nft add table inet rdcut
    ip netns exec "$other" nft add chain inet rdcut in '{ type filter hook input priority 0; policy accept; }'
    ip netns exec "$other" nft add rule inet rdcut in iifname "\"to$1\"" drop
  done
}
lab_heal() {
  local ns other
  ns=$(lab_space "$1")
  for other in "${LAB_SPACES[@]}"; do
    [[ $other == "$ns" ]] || ip -n "$other" link show "to$1" >/dev/null 2>&1 || continue
    ip netns exec "$other" nft delete table inet rdcut 2>/dev/null || true
  done
}

# lab_wait_for LOG TEXT SECONDS: true once LAB_DIR/LOG holds TEXT (a fixed string), false after SECONDS.
lab_wait_for() {
  local until=$((SECONDS + $3))
  while ((SECONDS < until)); do
    grep -qF -- "$2" "$LAB_DIR/$1" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

# lab_wait_exit PID SECONDS: true once the process has ended by itself, false after SECONDS.
lab_wait_exit() {
  local until=$((SECONDS + $2))
  while ((SECONDS < until)); do
    kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return 0; }
    sleep 0.2
  done
  return 1
}

# lab_sleep SECONDS: a sleep a signal cuts short, so that the trap cleans up at once.
lab_sleep() {
  sleep "$1" &
  wait $! || true
}

lab_down() {
  local pid ns
  trap - EXIT INT TERM
  for pid in "${LAB_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  # Whatever still runs in our namespaces is ours (the wires' tap ends among it).
  for ns in "${LAB_SPACES[@]}"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
  done
  # dpipe leads a process group of its own: the wirefilter and both plugs.
  for pid in "${LAB_WIRES[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${LAB_PIDS[@]}" "${LAB_WIRES[@]}"; do wait "$pid" 2>/dev/null || true; done
  for ns in "${LAB_SPACES[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  LAB_PIDS=()
  LAB_WIRES=()
  LAB_SPACES=()
}
