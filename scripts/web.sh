#!/usr/bin/env bash
# Installs what is missing, builds the converter's web page into build/web
# and serves it on this machine only, at the address it prints.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh web
bash scripts/build-web.sh build/web
port=${BRASSFINCH_WEB_PORT:-8080}
echo "The converter's page: http://127.0.0.1:$port/ (Ctrl+C ends the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
