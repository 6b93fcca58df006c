# bash completion for stripehost: its commands, each command's options and
# the values an option takes, read from stripehost's own --help, so the
# completion cannot drift from the program.
_stripehost() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} program=${COMP_WORDS[0]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    local commands
    commands=$("$program" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z]*\)  .*/\1/p')
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  local help
  help=$("$program" "${COMP_WORDS[1]}" --help 2>/dev/null)
  # An option's values, listed by the help as {a,b,c}.
  if [[ $prev == --* ]]; then
    local values
    values=$(printf '%s\n' "$help" | sed -n "s/^ *\(-[a-zA-Z],\)\{0,1\}$prev [^{ ]*{\([^}]*\)}.*/\2/p" | tr ',' ' ')
    if [ -n "$values" ]; then
      mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
      return
    fi
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$(printf '%s\n' "$help" | grep -oE '^ +(-[a-zA-Z],)?--?[a-zA-Z][a-zA-Z-]*' | tr ',' '\n' | tr -d ' ' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -o filenames -o bashdefault -F _stripehost stripehost
