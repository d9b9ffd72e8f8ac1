# bash completion for kestrix-cli: its commands, each command's options, the
# values of --names and --hash, files, and folders for extract's FOLDER.
# Needs no helper of the bash-completion package.

_kestrix_cli_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$1" -- "$2")
}

_kestrix_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} before=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "list info title extract audit dat collect split help --help --version" -- "$cur")
    return
  fi
  local command=${COMP_WORDS[1]}

  # bash keeps "=" as a word of its own: "--names=fu" is "--names" "=" "fu".
  local value_of=
  if [[ $cur == "=" ]]; then
    value_of=$before cur=
  elif [[ $before == "=" ]] && ((COMP_CWORD > 2)); then
    value_of=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $before == --names || $before == --hash || $before == --dat || $before == --fixdat ||
    $before == --name || $before == --header || $before == --unknown ||
    $before == --chips ]]; then
    value_of=$before
  fi
  case $value_of in
    --names)
      mapfile -t COMPREPLY < <(compgen -W "pack full dat" -- "$cur")
      return
      ;;
    --header)
      mapfile -t COMPREPLY < <(compgen -W "dat own none" -- "$cur")
      return
      ;;
    --hash)
      # A comma-separated list: complete its last item.
      local done=
      [[ $cur == *,* ]] && done=${cur%,*},
      mapfile -t COMPREPLY < <(compgen -P "$done" -W "md5 sha256 sha1_headered" -- "${cur##*,}")
      return
      ;;
    --dat | --fixdat | --chips)
      _kestrix_cli_files -f "$cur"
      return
      ;;
    --unknown)
      _kestrix_cli_files -d "$cur"
      return
      ;;
    --name)
      return
      ;;
  esac

  # Which operand the current word is, past the options and their values.
  local operands=0 options_ended= i word
  for ((i = 2; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n $options_ended ]]; then
      ((operands++))
    elif [[ $word == -- ]]; then
      options_ended=1
    elif [[ $word == "=" ]]; then
      ((i++))
    elif [[ $word == --names || $word == --hash || $word == --dat || $word == --fixdat ||
      $word == --name || $word == --header || $word == --unknown ||
      $word == --chips ]]; then
      [[ ${COMP_WORDS[i + 1]} == "=" ]] || ((i++))
    elif [[ $word != -* ]]; then
      ((operands++))
    fi
  done

  local options
  case $command in
    list) options="--json" ;;
    info) options="--json --image --dat --hash" ;;
    title) options="" ;;
    extract) options="--all --names --no-clobber --clean --header --dat" ;;
    audit) options="--json --image --dat --fixdat" ;;
    dat) options="--name" ;;
    collect) options="--json --dat --header --zip --unknown --fixdat" ;;
    split) options="--json --dat --header --chips" ;;
    *) return ;;
  esac
  if [[ -z $options_ended && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
    return
  fi
  case $command in
    info | audit | dat | collect) _kestrix_cli_files -f "$cur" ;;
    # INPUT... then FOLDER: files and folders alike.
    split) _kestrix_cli_files -f "$cur" ;;
    extract)
      # PACK, FOLDER, then row numbers.
      if ((operands == 0)); then
        _kestrix_cli_files -f "$cur"
      elif ((operands == 1)); then
        _kestrix_cli_files -d "$cur"
      fi
      ;;
    *) ((operands > 0)) || _kestrix_cli_files -f "$cur" ;;
  esac
}

complete -F _kestrix_cli kestrix-cli
