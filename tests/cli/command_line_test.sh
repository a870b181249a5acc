#!/usr/bin/env bash
# The command line's conventions: --version, `call --list` in the command table's order, and
# the bash completion of modes, options and command names.
set -uo pipefail
binary=${1:?usage: command_line_test.sh QUILLORA COMPLETION VERSION}
completion=${2:?}
version=${3:?}
failures=0
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

expect "--version" "Quillora $version" "$("$binary" --version)"

commands='select_root_folder
select_parent_folder
create_root_folder parentPath folderName
create_child_folder parentPath folderName
read_directory_tree rootPath
read_text_file path
read_file_chunk path startByte maxBytes
write_text_file path content basedOn
backup_text_file path
create_file parentPath fileName
create_unique_markdown_file parentPath
delete_empty_file_if_exists path
rename_path oldPath newName
move_path sourcePath targetFolder
duplicate_file path
read_file_preview path maxBytes maxLines
search_workspace filePaths query
move_to_recently_deleted path rootPath
list_recently_deleted rootPaths
restore_deleted_file trashId rootPath
permanently_delete_trash_item trashId rootPath
watch_paths paths
load_app_config
save_app_config config
reveal_in_finder path
open_external_url url'
expect "call --list" "$commands" "$("$binary" call --list)"
expect "call with no command" "$commands" "$("$binary" call)"

# Completion as bash runs it: the words so far, and what the function offers for the last one.
# compopt only works inside a real completion, so it is a no-op here.
compopt() { :; }
# shellcheck source=/dev/null
source "$completion"
complete_line() {
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_WORDS[0]=$binary
  _quillora "$binary" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/notes" && touch "$folder/notes.md"
cases=(
  "quillora |serve call watch --help --version"
  "quillora --v|--version"
  "quillora serve |--port --open"
  "quillora serve --port |"
  "quillora serve --port 8080 --o|--open"
  "quillora call read_f|read_file_chunk read_file_preview"
  "quillora call --l|--list"
  "quillora call save_app_config |-"
  "quillora call save_app_config - |"
  "quillora watch $folder/not|$folder/notes $folder/notes.md"
)
for case in "${cases[@]}"; do
  line=${case%%|*}
  expect "completion of '$line'" "$(tr ' ' '\n' <<<"${case#*|}" | sed '/^$/d' | sort)" "$(complete_line "$line" | sed '/^$/d' | sort)"
done
[ "$(complete_line 'quillora call ' | grep -c .)" -eq 27 ] || { echo "FAIL: 'quillora call ' offers not every command and --list" >&2; failures=$((failures + 1)); }

exit $((failures != 0))
