#!/usr/bin/env bash
# Installs what is missing, builds the release build into build/release and starts the game on the start-up
# scene. The log goes to standard error and to $XDG_STATE_HOME/tilecards/tilecards.log.
#
# The store's game identifier and the analytics app key are settings (environment variables of the same names,
# then $XDG_CONFIG_HOME/tilecards/settings.json). When neither place has them, a development checkout uses a
# pair made once for it, kept in build/release/dev-settings.env (never committed). Set
# TILECARDS_STORE_TEST_USER to a nickname to start with that player already signed in at the store.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILECARDS_TESTS=OFF -DTILECARDS_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target tilecards

dev_settings=build/release/dev-settings.env
# The game itself says whether a setting is set (environment, or a settings file it can read).
has_setting() { build/release/tilecards --has-setting "$1"; }
if ! has_setting QELT_GAME_ID || ! has_setting UMENG_CLIENT_ID_ANDROID; then
  if [ ! -f "$dev_settings" ]; then
    (umask 077
     printf 'QELT_GAME_ID=%05d\nUMENG_CLIENT_ID_ANDROID=%s\n' "$(( $(od -An -N2 -tu2 /dev/urandom) % 100000 ))" \
       "$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')" > "$dev_settings")
  fi
  while IFS='=' read -r name value; do
    has_setting "$name" || export "$name=$value"
  done < "$dev_settings"
fi

exec build/release/tilecards "$@"
