#!/usr/bin/env bash
# Starts and stops the throwaway PostgreSQL cluster that the server half of the tests runs on: its own folder, a
# Unix socket in that folder and no TCP port, owned by an ordinary user (initdb refuses root). The machine's own
# clusters are never touched.
#   testserver.sh start DIR   leaves DIR/conninfo, the connection string of its "postgres" database
#   testserver.sh stop DIR    stops the cluster and removes DIR
set -euo pipefail
action=$1 dir=$2
bin=/usr/lib/postgresql/15/bin

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
fi

stop() {
    if [ -f "$dir/data/postmaster.pid" ]; then
        "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

case $action in
start)
    stop
    if [ ! -x "$bin/initdb" ]; then
        echo "testserver: no PostgreSQL 15 in $bin: the server half of the tests is skipped (scripts/setup installs it)"
        exit 0
    fi
    mkdir -m 700 "$dir"
    [ ${#as_owner[@]} -eq 0 ] || chown nobody: "$dir"
    cd "$dir" # the owner may not be allowed into the caller's folder
    "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U inventory -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $dir -c unix_socket_permissions=0700 -c fsync=off -c max_connections=300" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "host=$dir user=inventory dbname=postgres" >"$dir/conninfo"
    echo "testserver: PostgreSQL 15 running in $dir"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
