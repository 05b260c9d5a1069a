#!/usr/bin/env bash
# validate.sh TOOL ARGS...: runs a validator, or skips (77) when it is not installed.
command -v "$1" >/dev/null || { echo "$1 is not installed: skipped (tools/setup.sh installs it)"; exit 77; }
exec "$@"
