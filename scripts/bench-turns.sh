# Sourced by the command-line benchmarks: timing loops that take turns, and their medians.
# The caller sets runs, rounds and commands (an array of command lines, split at blanks).

# One loop of `runs` runs of the command: prints "wall_ms cpu_ms" per run (cpu = user + system).
loop() {
  local wall user sys
  TIMEFORMAT='%R %U %S'
  read -r wall user sys <<<"$( { time (for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done) ; } 2>&1 )"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v n="$runs" 'BEGIN { printf "%.3f %.3f", w * 1000 / n, (u + s) * 1000 / n }'
}

# The commands' loops take turns for `rounds` rounds, so a burst of outside load does not land on
# one command only; walls[i] and cpus[i] collect command i's figures, one per round.
declare -A walls cpus
take_turns() {
  local r i w c
  for ((r = 0; r < rounds; r++)); do
    for i in "${!commands[@]}"; do
      # shellcheck disable=SC2086
      read -r w c <<<"$(loop ${commands[$i]})"
      walls[$i]+="$w "
      cpus[$i]+="$c "
    done
  done
}

# The median of blank- or line-separated numbers on standard input.
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
