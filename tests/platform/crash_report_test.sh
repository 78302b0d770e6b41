#!/usr/bin/env bash
# A fault kills crash_trigger (the client's crash reporting, installed as the
# client installs it) in each way of the table below; each time the report must
# be in logs/ with every field, addr2line must name the function that faulted
# from the report's offsets alone (scripts/crash-report-lines.sh), the notice
# must tell the player byte for byte where the report is, and the match the
# program was running must still be on disk.
# Usage: crash_report_test.sh TRIGGER VERSION   (with VORN_RUNNER=wine for a Windows TRIGGER)
set -uo pipefail
trigger=$(realpath "$1")
version=$2
runner=${VORN_RUNNER:-}
top=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() { echo "FAIL [$kind]: $*" >&2; failures=$((failures + 1)); }

before='O Vorn Anti Cheater encontrou um erro e vai ser fechado.

Se uma partida estava em andamento, nada do que foi coletado se perdeu: ela poderá ser retomada na próxima vez que você abrir o programa e entrar com a mesma conta.

Um relatório do erro foi gravado em:
'
after='

Envie esse arquivo ao suporte para que o erro possa ser corrigido.'

# kind | the fault's line on POSIX | on Windows | the function that faulted, as addr2line names it
rows='null-write|Falha: 11 SIGSEGV|Falha: 0xC0000005 EXCEPTION_ACCESS_VIOLATION|crash_trigger::writeThroughNull()
divide|Falha: 8 SIGFPE|Falha: 0xC0000094 EXCEPTION_INT_DIVIDE_BY_ZERO|crash_trigger::divideByZero()
abort|Falha: 6 SIGABRT|Falha: abort() SIGABRT|crash_trigger::abortNow()
terminate|Falha: 6 SIGABRT|Falha: abort() SIGABRT|crash_trigger::throwUncaught()
thread|Falha: 11 SIGSEGV|Falha: 0xC0000005 EXCEPTION_ACCESS_VIOLATION|crash_trigger::writeThroughNull()
stack-overflow|Falha: 11 SIGSEGV|Falha: 0xC00000FD EXCEPTION_STACK_OVERFLOW|crash_trigger::recurseForever(int)'

module=$(basename "$trigger")
while IFS='|' read -r kind posix_fault windows_fault function; do
  [ -n "${VORN_CRASH_ROWS:-}" ] && [[ " $VORN_CRASH_ROWS " != *" $kind "* ]] && continue
  work=$(mktemp -d)
  (cd "$work" && exec $runner "$trigger" "$kind" 2>"$work/stderr.txt" >/dev/null)
  status=$?
  if [ -n "$runner" ]; then expected_fault=$windows_fault; else expected_fault=$posix_fault; fi
  [ "$status" -ne 0 ] && [ "$status" -ne 2 ] || fail "the program ended with $status"

  mapfile -t reports < <(find "$work/logs" -maxdepth 1 -name 'falha-*.txt' 2>/dev/null)
  if [ "${#reports[@]}" -ne 1 ]; then
    fail "${#reports[@]} reports in logs/: $(ls -A "$work" "$work/logs" 2>&1 | tr '\n' ' ')"
    rm -rf "$work"
    continue
  fi
  report=${reports[0]}
  name=$(basename "$report")
  [[ $name =~ ^falha-[0-9]{8}_[0-9]{6}\.txt$ ]] || fail "report named $name"
  text=$(tr -d '\r' <"$report")
  grep -c $'\r$' "$report" | grep -qx "$(wc -l <"$report")" || fail "not every line ends in CR LF"
  [ "$(sed -n 1p <<<"$text")" = "Relatório de falha do Vorn Anti Cheater" ] || fail "title: $(sed -n 1p <<<"$text")"
  grep -qE '^Hora: [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$' <<<"$text" || fail "no time"
  grep -qxF "Versão: $version" <<<"$text" || fail "no version $version"
  grep -qxF "$expected_fault" <<<"$text" || fail "no '$expected_fault': $(grep '^Falha' <<<"$text")"
  if [ "$kind" = null-write ]; then
    grep -qxE 'Acesso: (em|escrita em) 0x0{16}' <<<"$text" || fail "no access line"
  fi
  grep -qE '^Endereço: 0x[0-9A-F]{16}$' <<<"$text" || fail "no address"
  grep -qE '^Módulo: [^ ]+\+0x[0-9A-F]+ \(.+\)$' <<<"$text" || fail "no module line"
  grep -qxF 'Pilha:' <<<"$text" || fail "no stack"
  [ "$(grep -cE '^  #[0-9]+ 0x[0-9A-F]{16} ' <<<"$text")" -ge 2 ] || fail "fewer than two frames"

  # Support has only the report and the unstripped program: that must be enough.
  lines=$(bash "$top/scripts/crash-report-lines.sh" "$report" "$(dirname "$trigger")")
  grep -q "^#[0-9]* $module+0x[0-9A-F]* $function at " <<<"$lines" ||
    fail "addr2line does not name $function: $lines"

  shown=$report
  [ -z "$runner" ] || shown=$(winepath -w "$report" | tr -d '\r')
  # Before the notice the C++ runtime may have said which exception ended the program.
  notice=$(cat "$work/stderr.txt")
  if [ "$kind" = terminate ]; then
    notice=${notice#*nenhum tratador}
    notice=${notice#$'\r'}
    notice=${notice#$'\n'}
  fi
  [ "$notice" = "$before$shown$after" ] || fail "notice: $(cat "$work/stderr.txt")"

  [ -s "$work/partida-Sessao0001.json" ] && [ "$(cat "$work/Sessao0001/pr_1.log")" = $'processos\r' ] ||
    fail "the running match's files are gone"
  rm -rf "$work"
done <<<"$rows"

[ "$failures" -eq 0 ] || exit 1
echo "crash_report_test: every row passed"
