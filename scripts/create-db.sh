#!/usr/bin/env bash
# Creates a new archive: create-db.sh PATH [--demo]
# The file is made with UTF8 and a case-insensitive default collation, then the
# schema (and, with --demo, the sample data) is loaded with isql-fb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="$1"; shift || true
demo=0
[ "${1:-}" = "--demo" ] && demo=1
export FIREBIRD="${FIREBIRD:-$root/database}"
: "${ISC_PASSWORD:=masterkey}"
[ -e "$target" ] && { echo "$target exists already" >&2; exit 1; }
{
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$target' USER 'SYSDBA' PASSWORD '$ISC_PASSWORD' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8 COLLATION UNICODE_CI;"
  echo "INPUT '$root/database/schema.sql';"
  [ $demo = 1 ] && echo "INPUT '$root/database/demo.sql';"
  echo "COMMIT;"
} | isql-fb -q -bail -u SYSDBA -p "$ISC_PASSWORD"
