#!/usr/bin/env bash
# Installs the build into a staging root and uses it as users would.
set -euo pipefail
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/lumetta-install-XXXXXX")
sim=""
cleanup() {
    if [[ -n $sim ]]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
    chmod -R u+w "$root" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "install-test: $*" >&2; exit 1; }

DESTDIR=$root/dest cmake --install "$build" --prefix /usr >/dev/null
usr=$root/dest/usr

for file in bin/lumetta bin/lumetta-ctl lib/lumetta/lumetta-ctl lib/lumetta/libHidlink.so \
            lib/lumetta/Reflasher/Reflasher lib/lumetta/Fonts/NotoSans-Regular_3.ttf \
            lib/udev/rules.d/70-lumetta.rules \
            share/applications/com.wrenfield.Lumetta.desktop \
            share/metainfo/com.wrenfield.Lumetta.metainfo.xml \
            share/icons/hicolor/scalable/apps/com.wrenfield.Lumetta.svg \
            share/icons/hicolor/16x16/apps/com.wrenfield.Lumetta.png \
            share/icons/hicolor/256x256/apps/com.wrenfield.Lumetta.png \
            share/man/man1/lumetta.1.gz share/man/man1/lumetta-ctl.1.gz \
            share/man/man1/reflasher.1.gz share/bash-completion/completions/lumetta-ctl \
            share/doc/lumetta/copyright share/doc/lumetta/changelog.gz; do
    [[ -e $usr/$file ]] || fail "missing $file"
done
[[ -x $usr/bin/lumetta-ctl && -x $usr/lib/lumetta/Reflasher/Reflasher ]] || fail "not executable"

# The licence: GPL-3.0-or-later in the machine-readable copyright file (every licence it names
# stated in a paragraph of its own) and in the metainfo; the source carries the licence's text.
copyright=$usr/share/doc/lumetta/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "copyright: not in the machine-readable format"
[[ $(awk '/^Files: \*$/{f=1} f&&/^License:/{print $2; exit}' "$copyright") == "GPL-3+" ]] ||
    fail "copyright: the programs are not GPL-3+"
while read -r name; do
    grep -qx "License: $name" <(awk '/^$/{p=1; next} p&&/^License:/{print; p=0} /^Files:/{p=0}' "$copyright") ||
        fail "copyright: no text for the licence $name"
done < <(grep '^License:' "$copyright" | sort -u | cut -d' ' -f2)
! grep -rq LicenseRef "$copyright" "$usr/share/metainfo/com.wrenfield.Lumetta.metainfo.xml" ||
    fail "a placeholder licence is left"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
    "$usr/share/metainfo/com.wrenfield.Lumetta.metainfo.xml" || fail "metainfo: project_license"
cmp -s "$(dirname "$0")/../../../LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL-3 text"

desktop-file-validate "$usr/share/applications/com.wrenfield.Lumetta.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/com.wrenfield.Lumetta.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$usr/share/metainfo/com.wrenfield.Lumetta.metainfo.xml"; fail "metainfo"; }
for page in lumetta lumetta-ctl reflasher; do
    warnings=$(man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page(1): $warnings"
done
bash -n "$usr/share/bash-completion/completions/lumetta-ctl"

# The program folder read-only, as a package leaves it; whatever the programs do, nothing may
# appear or change in it.
chmod -R a-w "$usr/lib/lumetta"
before=$(cd "$usr/lib/lumetta" && find . -printf '%p %s %T@\n' | sort)

mkdir -p "$root/sim" "$root/home" "$root/run"
chmod 700 "$root/run"
"$usr/lib/lumetta/lumetta-kbsim" --root "$root/sim" --control "$root/sim.sock" &
sim=$!
for _ in $(seq 500); do [[ -S $root/sim.sock ]] && break; sleep 0.02; done
[[ -S $root/sim.sock ]] || fail "the simulated keyboard did not come up"

run() {
    env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
        XDG_RUNTIME_DIR="$root/run" HIDLINK_SYSFS_ROOT="$root/sim/sys" \
        HIDLINK_DEV_ROOT="$root/sim/dev" \
        "$usr/bin/lumetta-ctl" "$@"
}
info=$(run info) || fail "info: $info"
[[ $info == *"model: LUMETTA-SIM-0001"* ]] || fail "info said: $info"
out=$(run switch 2 2>&1) || fail "switch: $out"
current=$("$usr/lib/lumetta/lumetta-kbsim" --control "$root/sim.sock" state | grep '^current-profile=')
[[ $current == "current-profile=1" ]] || fail "the keyboard is on $current"
run doctor >/dev/null || fail "doctor found a problem"
# Profiles and lighting need the key maps of the skin.
if compgen -G "$usr/lib/lumetta/Skins/*/KeyboardButtons.xml" >/dev/null; then
    out=$(run effect static --color 102030 2>&1) || fail "effect: $out"
    [[ -f $root/home/.config/Wrenfield/Lumetta/Profile1.Prf ]] || fail "no profile file"
    selected=$("$usr/lib/lumetta/lumetta-kbsim" --control "$root/sim.sock" profile 1 |
               grep '^selected-effect=')
    [[ $selected == "selected-effect=0" ]] || fail "the keyboard runs $selected"
    out=$(run read --dir "$root/home/profiles" 2>&1) || fail "read: $out"
fi

after=$(cd "$usr/lib/lumetta" && find . -printf '%p %s %T@\n' | sort)
[[ $before == "$after" ]] || fail "something was written into the program folder"
echo "install-test: ok"
