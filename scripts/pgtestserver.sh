#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, in a folder of its own:
#   pgtestserver.sh start DIR    a new cluster in DIR, listening only on a Unix socket in DIR
#   pgtestserver.sh stop DIR     stops it and removes DIR
#   pgtestserver.sh halt DIR     stops it, keeping its data (a test of a server that went away)
#   pgtestserver.sh resume DIR   starts a halted one again
#   pgtestserver.sh leftovers DIR  fails, naming them, when the tests left schemas,
#                                  tables of the schema "public", databases, users or
#                                  extensions
# The connection string for the tests is in DIR/connection: the user "zadaver", whom
# the server trusts. The user "zv_geslo" (password "geslo-za-teste") must give its
# password: the tests of a login that the server refuses. Run as root, the server
# runs as the unprivileged user "postgres" (the server refuses to run as root).
# A machine without the server binaries fails with a clear message.
set -euo pipefail
cmd=${1:?start, stop, halt or resume}
dir=${2:?folder of the server}

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bindir=$candidate
done
if [ -z "$bindir" ]; then
  echo "pgtestserver: the PostgreSQL server binaries (initdb, pg_ctl) are not installed;" \
       "install the Debian package postgresql (scripts/setup.sh does)" >&2
  exit 1
fi

owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

ctl() { owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" "$@"; }

case $cmd in
start)
  if [ -d "$dir/data" ]; then ctl -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$dir"
  mkdir -p "$dir"
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  # Only the owner reaches the socket folder, so the socket trusts who reaches it.
  owner "$bindir/initdb" -D "$dir/data" -E UTF8 --locale=C -A trust -U zadaver >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # First match wins: the password's user before initdb's "trust" for everyone.
  sed -i '1i local all zv_geslo scram-sha-256' "$dir/data/pg_hba.conf"
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 64MB
CONF
  ctl -w -t 60 start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  owner "$bindir/psql" -h "$dir" -p 5432 -U zadaver -d postgres -qAt -c "CREATE DATABASE zadaver" \
    -c "CREATE ROLE zv_geslo LOGIN PASSWORD 'geslo-za-teste'" >/dev/null
  echo "host=$dir port=5432 user=zadaver dbname=zadaver" >"$dir/connection"
  chmod 644 "$dir/connection"
  ;;
stop)
  if [ -d "$dir/data" ]; then ctl -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$dir"
  ;;
halt)
  ctl -m fast -w stop >/dev/null
  ;;
resume)
  ctl -w -t 60 start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  ;;
leftovers)
  # What start made is all that may stay: every test drops what it made, also when it fails.
  left=$(owner "$bindir/psql" -h "$dir" -p 5432 -U zadaver -d zadaver -qAt -v ON_ERROR_STOP=1 <<'SQL'
SELECT 'schema ' || quote_ident(nspname) FROM pg_namespace
  WHERE nspname NOT IN ('public', 'information_schema') AND nspname NOT LIKE 'pg\_%'
UNION ALL
SELECT 'table public.' || quote_ident(relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE n.nspname = 'public'
UNION ALL
SELECT 'database ' || quote_ident(datname) FROM pg_database
  WHERE datname NOT IN ('postgres', 'zadaver', 'template0', 'template1')
UNION ALL
SELECT 'user ' || quote_ident(rolname) FROM pg_roles
  WHERE rolname NOT IN ('zadaver', 'zv_geslo') AND rolname NOT LIKE 'pg\_%'
UNION ALL
SELECT 'extension ' || quote_ident(extname) FROM pg_extension WHERE extname <> 'plpgsql'
ORDER BY 1;
SQL
  )
  if [ -n "$left" ]; then
    echo "pgtestserver: the tests left on the server:" >&2
    echo "$left" >&2
    exit 1
  fi
  ;;
*)
  echo "pgtestserver: unknown command $cmd" >&2
  exit 2
  ;;
esac
