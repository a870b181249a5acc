#!/usr/bin/env bash
# Checks a built quillora .deb without installing it: its declared dependencies, the files it
# holds, the extracted program with its window module, and the desktop metadata and manual page
# through their own validators.
set -euo pipefail
deb=${1:?usage: check_package.sh PACKAGE.deb}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# dpkg-shlibdeps declares the runtime libraries; none of them is bundled.
dpkg-deb --info "$deb" >"$work/info"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
[ -n "$depends" ] || fail "dpkg-deb --info lists no Depends field"
for package in 'libgtk-4-1' 'libwebkitgtk-6\.0-[0-9]+' 'libsoup-3\.0-0' 'libicu[0-9]+' 'libglib2\.0-0'; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
expected=(
  usr/bin/quillora
  usr/lib/quillora/libquillora-ui.so
  usr/share/applications/com.velmo.quillora.desktop
  usr/share/metainfo/com.velmo.quillora.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/com.velmo.quillora.svg
  usr/share/icons/hicolor/32x32/apps/com.velmo.quillora.png
  usr/share/icons/hicolor/128x128/apps/com.velmo.quillora.png
  usr/share/icons/hicolor/256x256/apps/com.velmo.quillora.png
  usr/share/man/man1/quillora.1.gz
  usr/share/bash-completion/completions/quillora
)
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done
bundled=$(find "$root" -name '*.so*' ! -path "$root/usr/lib/quillora/libquillora-ui.so")
[ -z "$bundled" ] || fail "the package bundles libraries: $bundled"

# The extracted program runs from its own tree: settings in a temp home, and the folder chooser
# reaching the window module installed under /usr/lib (with no display it answers its own message).
home=$work/home
mkdir -p "$home"
run_installed() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" "$root/usr/bin/quillora" "$@"; }
config=$(run_installed call load_app_config) || fail "call load_app_config exited with $?"
[ "$config" = '{"rootFolders":[],"selectedRootFolderId":null,"selectedFolderPath":null,"selectedFilePath":null,"pinnedFilePaths":null,"layoutDensity":null,"customEditorLayout":null,"editorTheme":null,"sidebarCollapsed":null,"lastWorkspaceState":null,"treeExpansion":null,"paneWidths":null}' ] ||
  fail "call load_app_config answered: $config"
status=0
picker=$(run_installed call select_parent_folder 2>&1) || status=$?
[ "$status" -eq 1 ] && [ "$picker" = "没有可用的图形显示，无法打开文件夹选择器" ] ||
  fail "the window module was not found where it was installed (exit $status): $picker"

desktop-file-validate "$root/usr/share/applications/com.velmo.quillora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.velmo.quillora.metainfo.xml" >"$work/appstream" ||
  fail "appstreamcli validate: $(cat "$work/appstream")"
manual_warnings=$(MANWIDTH=80 man --warnings=w -l "$root/usr/share/man/man1/quillora.1.gz" 2>&1 >"$work/manual") || fail "man -l exited with $?"
[ -z "$manual_warnings" ] || fail "man -l warns: $manual_warnings"
grep -q 'quillora call' "$work/manual" || fail "the rendered manual page lacks the call mode"

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failure(s) in $deb" >&2
  exit 1
fi
echo "package check: $deb passes ($(stat -c %s "$deb") bytes)"
echo "Depends: $depends"
