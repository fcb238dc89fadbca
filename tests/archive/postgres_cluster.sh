#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster: initdb in a temporary
# folder, the server started with pg_ctl on a Unix socket in that folder (no
# TCP port), the command run with TALLYVOX_TEST_PG_URI and PGPASSWORD set,
# and the cluster stopped and removed whatever the command did. Run as root
# (as CI is), the server runs as an unprivileged user that owns the folder.
#
#   tests/archive/postgres_cluster.sh COMMAND [ARGS...]
#
# Exits 77 (a skipped test for ctest) when the server binaries are absent.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

bindir=${TALLYVOX_PG_BINDIR:-}
if [ -z "$bindir" ]; then
  for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then bindir=$candidate; break; fi
  done
fi
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
  echo "SKIPPED: the PostgreSQL server binaries (initdb, pg_ctl) are not installed; the PostgreSQL archive tests did not run."
  exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/tallyvox-pg.XXXXXX")
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  owner=${TALLYVOX_PG_USER:-nobody}
  chown "$owner" "$dir"
  as_owner=(runuser -u "$owner" --)
fi

stop_cluster() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM

password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" >"$dir/pwfile"
chmod 600 "$dir/pwfile"
[ ${#as_owner[@]} -eq 0 ] || chown "$owner" "$dir/pwfile"

"${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U tallyvox --pwfile="$dir/pwfile" \
  --auth-local=scram-sha-256 --auth-host=scram-sha-256 --locale=C -E UTF8 >"$dir/initdb.log" 2>&1 || {
  cat "$dir/initdb.log" >&2
  exit 1
}
rm -f "$dir/pwfile"
"${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-k $dir -c listen_addresses= -F -c max_connections=40" start >/dev/null || {
  cat "$dir/server.log" >&2
  exit 1
}

export TALLYVOX_TEST_PG_URI="postgresql://tallyvox@/postgres?host=$dir"
export PGPASSWORD="$password"
status=0
"$@" || status=$?
exit $status
