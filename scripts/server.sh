#!/usr/bin/env bash
# Starts the services server with stores of its own on loopback: a private PostgreSQL cluster
# and redis-server, each on a free port, then builds and starts stackrise-server and prints its
# address. Installs what is missing first (as root).
# Usage: scripts/server.sh [--dir DIR] [--listen HOST:PORT] [--stores-only] [--cluster] [--fresh] [--no-build]
#        scripts/server.sh [--dir DIR] --stop
# DIR (default var/server, or $STACKRISE_SERVER_DIR) keeps the stores' files, their logs and
# env, a file to source for the settings the server needs (its secrets stay in files of mode 600).
# --cluster also starts a three-node Redis Cluster and points the server at it; --fresh starts
# from empty stores (the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DIR=${STACKRISE_SERVER_DIR:-$ROOT/var/server}
LISTEN=127.0.0.1:8420
STOP=0 STORES_ONLY=0 CLUSTER=0 BUILD=1 FRESH=0
BUILD_DIR=${STACKRISE_BUILD_DIR:-build}
while (($#)); do
  case $1 in
    --dir) DIR=$2; shift 2 ;;
    --listen) LISTEN=$2; shift 2 ;;
    --stop) STOP=1; shift ;;
    --stores-only) STORES_ONLY=1; shift ;;
    --cluster) CLUSTER=1; shift ;;
    --no-build) BUILD=0; shift ;;
    --fresh) FRESH=1; shift ;;
    *) echo "stackrise: scripts/server.sh: unknown option '$1' (see the top of the script)" >&2; exit 2 ;;
  esac
done
mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
# The cluster's folder; as root it must be one the postgres user can reach, so a DIR under a
# private home gets its cluster in a folder of its own under /tmp, named in DIR/pgdata.
PGDATA_DIR=$DIR/pg
[[ -f $DIR/pgdata ]] && PGDATA_DIR=$(cat "$DIR/pgdata")

pg_bin() {
  local b
  for b in /usr/lib/postgresql/*/bin; do [[ -x $b/pg_ctl ]] && { echo "$b"; return; }; done
  echo "stackrise: PostgreSQL's programs are not installed" >&2
  exit 1
}
# PostgreSQL refuses to run as root: then its cluster belongs to the postgres user.
as_pg() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}
# Gone, or a zombie no one reaps (the daemons' parent may be a container's init that does not).
alive() {
  local state
  kill -0 "$1" 2>/dev/null || return 1
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) || return 1
  [[ $state != Z ]]
}
stop_pid_file() {
  local f=$1 pid
  [[ -f $f ]] || return 0
  pid=$(cat "$f")
  if [[ $pid =~ ^[0-9]+$ ]] && alive "$pid"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.05; done
  fi
  rm -f "$f"
}

stop_all() {
  local f
  for f in "$DIR"/server*.pid; do [[ -e $f ]] && stop_pid_file "$f"; done
  for f in "$DIR"/redis*.pid; do [[ -e $f ]] && stop_pid_file "$f"; done
  if [[ -f $PGDATA_DIR/PG_VERSION ]]; then
    as_pg "$(pg_bin)/pg_ctl" -D "$PGDATA_DIR" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

if ((STOP)); then
  stop_all
  echo "stackrise: stopped the server and its stores ($DIR)"
  exit 0
fi

source scripts/packages.sh
install_missing postgresql redis-server libpq-dev libhiredis-dev libsodium-dev libcpp-httplib-dev

# A port nothing answers on, away from the usual ones; with "bus", also the port 10000 above
# it, where a cluster node talks to the others.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p
  for _ in $(seq 200); do
    # Below the kernel's range for outgoing connections, whose ports would block a bind.
    p=$((20000 + RANDOM % 12700))
    [[ ${1:-} == bus ]] && p=$((20000 + RANDOM % 2700))
    port_free "$p" || continue
    [[ ${1:-} == bus ]] && ! port_free $((p + 10000)) && continue
    echo "$p"
    return
  done
  echo "stackrise: no free port found on 127.0.0.1" >&2
  exit 1
}
secret() { head -c 24 /dev/urandom | base64 | tr -d '/+=\n'; }

# A second start stops what the first left running: ports and passwords are new each time.
stop_all
if ((FRESH)); then
  [[ $PGDATA_DIR != "$DIR/pg" ]] && rm -rf "$PGDATA_DIR"
  rm -rf "$DIR/pg" "$DIR/pgdata" "$DIR"/redis*
  PGDATA_DIR=$DIR/pg
fi
umask 077
PGBIN=$(pg_bin)
if [[ ! -f $PGDATA_DIR/PG_VERSION ]]; then
  secret >"$DIR/pg.password"
  if [[ $(id -u) -eq 0 ]]; then
    chmod 711 "$DIR"
    if ! runuser -u postgres -- test -x "$DIR"; then
      PGDATA_DIR=$(mktemp -d /tmp/stackrise-pg.XXXXXX)
      echo "$PGDATA_DIR" >"$DIR/pgdata"
    fi
  fi
  rm -rf "$PGDATA_DIR"
  mkdir -p "$PGDATA_DIR"
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres "$PGDATA_DIR"
    cp "$DIR/pg.password" "$PGDATA_DIR.pwfile"
    chown postgres "$PGDATA_DIR.pwfile"
  else
    cp "$DIR/pg.password" "$PGDATA_DIR.pwfile"
  fi
  as_pg "$PGBIN/initdb" -D "$PGDATA_DIR" -U stackrise --pwfile="$PGDATA_DIR.pwfile" --auth=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1 ||
    { rm -f "$PGDATA_DIR.pwfile"; echo "stackrise: initdb failed, see $DIR/initdb.log" >&2; exit 1; }
  rm -f "$PGDATA_DIR.pwfile"
fi
# Loopback only, no socket file: nothing outside this machine reaches it, and it shares no
# folder with a system cluster. Another port when the one found was taken meanwhile.
started=0
for _ in 1 2 3; do
  PG_PORT=$(free_port)
  if as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -l "$PGDATA_DIR/postgres.log" -w -t 60 \
       -o "-c listen_addresses=127.0.0.1 -c port=$PG_PORT -c unix_socket_directories=''" start >/dev/null; then
    started=1
    break
  fi
done
((started)) || { echo "stackrise: PostgreSQL did not start, see $PGDATA_DIR/postgres.log" >&2; exit 1; }
PGPASS=$DIR/pgpass
printf '127.0.0.1:%s:*:stackrise:%s\n' "$PG_PORT" "$(cat "$DIR/pg.password")" >"$PGPASS"
chmod 600 "$PGPASS"
if ! PGPASSFILE=$PGPASS "$PGBIN/psql" -h 127.0.0.1 -p "$PG_PORT" -U stackrise -d postgres -tAc \
     "SELECT 1 FROM pg_database WHERE datname = 'stackrise'" | grep -q 1; then
  PGPASSFILE=$PGPASS "$PGBIN/createdb" -h 127.0.0.1 -p "$PG_PORT" -U stackrise stackrise
fi

REDIS_PASSWORD_FILE=$DIR/redis.password
secret >"$REDIS_PASSWORD_FILE"
start_redis() {  # name port [extra options]
  local name=$1 port=$2
  shift 2
  mkdir -p "$DIR/$name"
  # The password in a file of mode 600, not on a command line every user can read.
  {
    echo "bind 127.0.0.1"
    echo "port $port"
    echo "requirepass $(cat "$REDIS_PASSWORD_FILE")"
    echo "masterauth $(cat "$REDIS_PASSWORD_FILE")"
    echo "dir $DIR/$name"
    echo "daemonize yes"
    echo "pidfile $DIR/$name.pid"
    echo "logfile $DIR/$name/redis.log"
    echo 'save ""'
    echo "appendonly no"
    for o in "$@"; do echo "$o"; done
  } >"$DIR/$name.conf"
  redis-server "$DIR/$name.conf"
  for _ in $(seq 100); do
    REDISCLI_AUTH=$(cat "$REDIS_PASSWORD_FILE") redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null | grep -q PONG && return
    grep -q "aborting" "$DIR/$name/redis.log" 2>/dev/null && return 1
    sleep 0.1
  done
  return 1
}
# Another program may take a port between the look and the bind: then try another one.
start_redis_on_free_port() {  # name port-kind [extra options]; prints the port
  local name=$1 kind=$2 p
  shift 2
  for _ in 1 2 3 4 5; do
    p=$(free_port "$kind")
    stop_pid_file "$DIR/$name.pid"
    rm -rf "${DIR:?}/$name"
    if start_redis "$name" "$p" "$@" >/dev/null; then
      echo "$p"
      return
    fi
  done
  echo "stackrise: redis-server did not start, see $DIR/$name/redis.log" >&2
  exit 1
}
REDIS_PORT=$(start_redis_on_free_port redis plain)
REDIS_NODES=127.0.0.1:$REDIS_PORT
CLUSTER_NODES=
if ((CLUSTER)); then
  for i in 1 2 3; do
    p=$(start_redis_on_free_port "redis-cluster$i" bus "cluster-enabled yes" \
      "cluster-config-file nodes.conf" "cluster-node-timeout 5000")
    CLUSTER_NODES+="${CLUSTER_NODES:+,}127.0.0.1:$p"
  done
  REDISCLI_AUTH=$(cat "$REDIS_PASSWORD_FILE") redis-cli --cluster create ${CLUSTER_NODES//,/ } \
    --cluster-replicas 0 --cluster-yes >"$DIR/cluster-create.log" 2>&1 ||
    { echo "stackrise: the Redis Cluster was not formed, see $DIR/cluster-create.log" >&2; exit 1; }
  first=${CLUSTER_NODES%%,*}
  for _ in $(seq 100); do
    REDISCLI_AUTH=$(cat "$REDIS_PASSWORD_FILE") redis-cli -h 127.0.0.1 -p "${first##*:}" \
      cluster info 2>/dev/null | grep -q 'cluster_state:ok' && break
    sleep 0.1
  done
  REDIS_NODES=$CLUSTER_NODES
fi

# What a server (or a test) needs to reach these stores; no secret in it, only where they are.
cat >"$DIR/env" <<ENV
STACKRISE_SERVER_POSTGRES='host=127.0.0.1 port=$PG_PORT dbname=stackrise user=stackrise'
PGPASSFILE='$PGPASS'
STACKRISE_REDIS='$REDIS_NODES'
STACKRISE_REDIS_SINGLE='127.0.0.1:$REDIS_PORT'
STACKRISE_REDIS_CLUSTER='$CLUSTER_NODES'
STACKRISE_REDIS_PASSWORD_FILE='$REDIS_PASSWORD_FILE'
ENV
chmod 644 "$DIR/env"

if ((STORES_ONLY)); then
  echo "stackrise: PostgreSQL on 127.0.0.1:$PG_PORT, Redis on $REDIS_NODES (settings in $DIR/env)"
  exit 0
fi

if ((BUILD)); then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target stackrise-server >/dev/null
fi
STACKRISE_SERVER_POSTGRES="host=127.0.0.1 port=$PG_PORT dbname=stackrise user=stackrise" PGPASSFILE=$PGPASS \
  STACKRISE_REDIS_PASSWORD=$(cat "$REDIS_PASSWORD_FILE") \
  nohup "$BUILD_DIR/stackrise-server" --listen "$LISTEN" --redis "$REDIS_NODES" \
  >"$DIR/server.log" 2>&1 </dev/null &
echo $! >"$DIR/server.pid"
for _ in $(seq 100); do
  grep -q "listening on" "$DIR/server.log" && break
  alive "$(cat "$DIR/server.pid")" || break
  sleep 0.1
done
if ! grep -q "listening on" "$DIR/server.log"; then
  echo "stackrise: the server did not start:" >&2
  tail -5 "$DIR/server.log" >&2
  exit 1
fi
echo "stackrise: the services server is at http://$LISTEN (log $DIR/server.log; stop with scripts/server.sh --stop)"
