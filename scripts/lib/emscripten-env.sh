# shellcheck shell=bash
# Settings Debian's Emscripten needs on this machine, for the scripts that run
# it (sourced).
#
# Emscripten's tools load the acorn parser with Node's require(); Debian
# installs it where only Debian's own Node looks, so name the folder when the
# Node on PATH is another one.
if [ -d /usr/share/nodejs/acorn ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi
