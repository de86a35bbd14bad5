#!/usr/bin/env bash
# Times the program's start under a private Xvfb with hyperfine: the first start of a
# fresh user to its exit (closed by SIGTERM once its window is mapped), and a one-file
# hand-over from a second start's launch to its exit. Usage: bench/start-times.sh build/bin/Velto2
set -euo pipefail
program=$(realpath "${1:?usage: $0 path/to/Velto2}")
here=$(cd "$(dirname "$0")" && pwd)
for tool in hyperfine xdotool icotool convert; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh --test)" >&2; exit 2; }
done
if [[ -z ${VELTO_START_TIMES_INNER:-} ]]; then
  VELTO_START_TIMES_INNER=1 exec "$here/../tests/Xvfb/with-xvfb.sh" "$0" "$program"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 32x32 xc:'#3366cc' PNG32:"$work/a.png"
icotool -c -o "$work/a.ico" "$work/a.png"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# One start to its window (looked for every 10 ms), then closed by SIGTERM.
cat >"$work/first-start.sh" <<INNER
#!/usr/bin/env bash
rm -rf "\$XDG_CONFIG_HOME" "\$XDG_DATA_HOME"
"$program" "$work/a.ico" & pid=\$!
# A fresh user is asked for the language first; Enter keeps the one offered.
until xdotool search --onlyvisible --limit 1 --name "Select Language" >/dev/null; do sleep 0.01; done
while xdotool search --onlyvisible --limit 1 --name "Select Language" >/dev/null; do
  xdotool search --onlyvisible --limit 1 --name "Select Language" windowactivate --sync key Return 2>/dev/null || true
  sleep 0.05
done
until xdotool search --limit 1 --name "a.ico - Velto" >/dev/null; do sleep 0.01; done
kill -TERM \$pid; wait \$pid
INNER
chmod +x "$work/first-start.sh"
hyperfine --warmup 1 --runs 10 --export-markdown "$work/first.md" "$work/first-start.sh"

# A running instance takes a second start's file.
"$program" & running=$!
xdotool search --sync --limit 1 --name "Velto" >/dev/null
hyperfine --warmup 2 --runs 20 --export-markdown "$work/handover.md" "$program $work/a.ico"
kill -TERM "$running"; wait "$running" || true
cat "$work/first.md" "$work/handover.md"
