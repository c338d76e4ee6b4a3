#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo archive beside the
# program when there is none, and starts Quarzola.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
archive="$PWD/build/Archivio.GDB"
if [ ! -e "$archive" ]; then
  echo "Creo l'archivio dimostrativo $archive"
  FIREBIRD="$PWD/build" scripts/create-db.sh "$archive" --demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<'MSG'
No display found. Start a virtual one and run again, for example:
  Xvfb :99 -screen 0 1280x800x24 &
  DISPLAY=:99 ./run.sh
and take a screenshot with:
  DISPLAY=:99 import -window root screenshot.png
MSG
  exit 1
fi
exec build/quarzola "$@"
