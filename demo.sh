#!/usr/bin/env bash
# Builds the plugin and the devserver (installing what the build needs), then replays the
# example session through the plugin with the example config and players, in a server folder of
# its own, and shows the audit records the plugin left there.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target tallyrook-devserver tallyrook >/dev/null
server="$(mktemp -d)"
trap 'rm -rf "$server"' EXIT
mkdir -p "$server/ArkApi/Plugins/Tallyrook"
cp examples/config.json "$server/ArkApi/Plugins/Tallyrook/config.json"
build/dev/bin/tallyrook-devserver --server-dir "$server" \
  --players examples/players.json examples/session.jsonl
echo
echo "The audit file the plugin wrote (tallyrook audit):"
build/dev/bin/tallyrook audit "$server/ArkApi/Plugins/Tallyrook/audit"
