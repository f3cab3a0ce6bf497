#!/usr/bin/env bash
# A tester's walk through the demo plant's Cell Leader Board with the test driver alone, as a
# script drives the client from outside: a card dragged to the other flow line (answering the
# completed-quantity dialog with its Drag button), an on-hold card held under another remark
# through its popup menu (the remark chosen in the dialog's grid with the mouse and the keys), a
# change of another user taken in with the Refresh speed button, and the Kanban Detail board opened
# from a card's popup menu. Every result is checked against the server's own documents
# (ostrelcall), never against what the client says alone.
#
#   walk.sh DRIVER CLIENT SERVER OSTRELCALL SOURCE_DIR
set -euo pipefail

driver=$1
client=$2
server=$3
call=$4
root=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/plandeck-walk.XXXXXX")
export PLANDECK_HOME="$work/home"
unset XDG_RUNTIME_DIR DEVDRIVE
export QT_QPA_PLATFORM=offscreen
mkdir -p "$PLANDECK_HOME"
cd "$work"

# A TCP port nobody listens on now, reserved as the test programs reserve theirs
# (platform/com/tests/FreePort.h): a lock on a file of the port's own, held until the walk ends, so
# that a test of another run on this machine passes it over. Below the kernel's range of ephemeral
# ports, which the connections of every run draw from. reserve_port NAME sets the variable NAME.
port_folder="${TMPDIR:-/tmp}/plandeck-test-ports-$(id -u)"
mkdir -p -m 700 "$port_folder"
reserve_port() {
  local port hex lock
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 12000))
    hex=$(printf '%04X' "$port")
    if grep -qi "^ *[0-9]*: [0-9A-F]*:$hex " /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
      continue
    fi
    exec {lock}>>"$port_folder/$port"
    if flock -n "$lock"; then
      printf -v "$1" '%s' "$port"
      return
    fi
    exec {lock}>&-
  done
  echo "walk: no free port" >&2
  exit 1
}

client_pid=0
finish() {
  local status=$?
  if [ "$client_pid" -gt 0 ]; then
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
    timeout 30 "$call" KillServer >/dev/null 2>&1 || true
  fi
  if [ "$status" -ne 0 ] && [ -f client.log ]; then
    echo "--- the client's output" >&2
    cat client.log >&2
  fi
  cd /
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "walk: $*" >&2
  exit 1
}
step() {
  echo "== $*"
}
# Every driver command has a minute; a hung exchange fails the walk instead of holding it.
drive() {
  timeout 60 "$driver" --pid "$client_pid" "$@"
}
# Repeats a check until it holds, for at most half a minute (the client may be busy reloading).
until_true() {
  for _ in $(seq 120); do
    if "$@"; then
      return 0
    fi
    sleep 0.25
  done
  return 1
}

# The server's documents.
board_document() {
  timeout 60 "$call" GenerateCLB ASM-1 2027/03/17 | tr -d '\r'
}
# An attribute of one kanban in the Cell Leader Board's document.
board_attribute() {
  board_document | grep "KanbanId=\"$1\" SeqNo=\"$2\"" | sed -n "s/.* $3=\"\([^\"]*\)\".*/\1/p"
}
detail_attribute() {
  timeout 60 "$call" GetKanbanDetail "$1" "$2" | tr -d '\r' | sed -n "s/.* $3=\"\([^\"]*\)\".*/\1/p"
}

# The board's controls as the driver reads them: a card's centre "X Y" on a pane. Every reader takes
# the whole output, so that no driver is cut off by a closed pipe.
card_at() {
  drive tablecontent "TKVCellLeaderBoardForm/$1" "walk-$1.txt" |
    awk -F'\t' -v k="$2" -v s="$3" '$1 == k && $2 == s { print $(NF - 2), $(NF - 1) }'
}
card_x() {
  card_at "$1" "$2" "$3" | cut -d' ' -f1
}
# A column of the driver's list for the line of a control (by name) below a window (by class).
list_column() {
  drive list | awk -F'\t' -v n="$1" -v c="$2" '$4 == n && !found { print $c; found = 1 }'
}

step "the demo plant, the board server and the client with /TestAgent"
sqlite3 demo.db <"$root/demo/plant.sql"
sed "s#^RAVO=.*#RAVO=$root/server/rules/RAVO.pl#; s#^Level=.*#Level=1#" "$root/demo/Ostrel.ini" >Ostrel.ini
reserve_port OSTREL_PORT
reserve_port client_port
export OSTREL_PORT OSTREL_IDLE_MS=300 OSTREL_PAUSE_MS=50
"$server" /RegServer >/dev/null
KVCLIENT_PORT=$client_port PLANDECK_UNATTENDED=1 "$client" /TestAgent -Hostname: -User:demo -Access:111 -Start:1 \
  -Cell:ASM-1 -Date:17032027 >client.log 2>&1 &
client_pid=$!
drive wait TKVCellLeaderBoardForm 60 >/dev/null || fail "no Cell Leader Board"

step "drag L-BRK100/4 from flow line 2 to flow line 1, below L-BRK100/3"
[ "$(board_attribute L-BRK100 4 FlowLine)" = 2 ] || fail "the demo plant changed: L-BRK100/4 is not on line 2"
[ "$(board_attribute L-BRK100 3 FlowLine)" = 1 ] || fail "the demo plant changed: L-BRK100/3 is not on line 1"
read -r line1_x line1_y < <(card_at KVSequencing L-BRK100 3)
read -r line2_x card_y < <(card_at KVSequencing L-BRK100 4)
read -r _ next_y < <(card_at KVSequencing OT-5101A 1)
pitch=$((next_y - card_y))
[ "$pitch" -gt 0 ] || fail "no second card below L-BRK100/4"
# The second line may stand partly outside the pane: the card is taken where it shows.
pane_width=$(list_column KVSequencing 10)
grab_x=$((line2_x < pane_width - 8 ? line2_x : pane_width - 8))
[ $((line2_x - grab_x)) -lt 20 ] || fail "L-BRK100/4 at $line2_x does not show in the pane of width $pane_width"
drive drag TKVCellLeaderBoardForm/KVSequencing "$grab_x" "$card_y" "$line1_x" $((line1_y + pitch))
drive wait TKVCompletedQtyDlg 30 >/dev/null || fail "no completed-quantity dialog after the drop"
[ "$(drive get TKVCompletedQtyDlg/OKBtn Caption 2>/dev/null)" = "&Drag" ] || fail "the dialog has no Drag button"
drive click TKVCompletedQtyDlg/OKBtn
moved() { [ "$(card_x KVSequencing L-BRK100 4)" = "$line1_x" ]; }
until_true moved || fail "the board does not show L-BRK100/4 on line 1"
[ "$(board_attribute L-BRK100 4 FlowLine)" = 1 ] || fail "the server did not schedule L-BRK100/4 on line 1"
first=$(board_attribute L-BRK100 3 ProductionSequence)
second=$(board_attribute L-BRK100 4 ProductionSequence)
awk -v a="$first" -v b="$second" 'BEGIN { exit !(b > a) }' || fail "L-BRK100/4 ($second) is not after L-BRK100/3 ($first)"

step "hold L-BRK110/6 under the remark QLT through its popup menu"
[ "$(board_attribute L-BRK110 6 OnHold)" = 1 ] || fail "the demo plant changed: L-BRK110/6 is not on hold"
[ "$(board_attribute L-BRK110 6 ReasonCode)" = MAT ] || fail "the demo plant changed: L-BRK110/6 is not held for MAT"
read -r held_x held_y < <(card_at KVOnHoldExplorer L-BRK110 6)
drive click TKVCellLeaderBoardForm/KVOnHoldExplorer "$held_x" "$held_y"
drive popup TKVCellLeaderBoardForm/KVOnHoldExplorer "$held_x" "$held_y" "Assign remark..." >/dev/null
drive wait TKVSelectOnHoldReasonForm 30 >/dev/null || fail "no remark dialog"
grid=TKVSelectOnHoldReasonForm/OnHoldDBGrid
row=$(drive tablecontent "$grid" walk-remarks.txt | awk -F'\t' '$1 == "QLT" { print NR - 1 }')
[ -n "$row" ] || fail "QLT is not among the remarks"
# The first remark with the mouse, then down to QLT with the keys.
IFS=';' read -r left top right bottom _ < <(drive get "$grid" "CellRect;#1;Code" 2>/dev/null)
drive click "$grid" $(((left + right) / 2)) $(((top + bottom) / 2))
for _ in $(seq $((row - 1))); do
  drive key "$grid" Down
done
[ "$(drive get "$grid" SelectedCell 2>/dev/null)" = "#$row;Code;;" ] || fail "QLT is not the selected remark"
drive click TKVSelectOnHoldReasonForm/OKBtn
remarked() { [ "$(board_attribute L-BRK110 6 ReasonCode)" = QLT ]; }
until_true remarked || fail "the server does not hold L-BRK110/6 for QLT"
[ "$(board_attribute L-BRK110 6 OnHold)" = 1 ] || fail "L-BRK110/6 is no longer on hold"
shown_remark() {
  drive tablecontent TKVCellLeaderBoardForm/KVOnHoldExplorer walk-held.txt | grep "^L-BRK110	6	.*	QLT	" >/dev/null
}
until_true shown_remark || fail "the board does not show the remark QLT on L-BRK110/6"

step "another user moves OT-5101A/1 to line 1; the Refresh speed button shows it"
# A change made since the document was built refuses it, and the other user, as any board, takes a
# fresh document and tries again.
other_user_moves() {
  local stamp
  stamp=$(board_document | sed -n 's/.*TimeStamp="\([^"]*\)".*/\1/p')
  timeout 60 "$call" ScheduleKanban ASM-1 2027/03/17 OT-5101A 1 1 3 "$stamp" >/dev/null 2>&1
}
until_true other_user_moves || fail "the server refused to move OT-5101A/1"
[ "$(board_attribute OT-5101A 1 FlowLine)" = 1 ] || fail "the server did not move OT-5101A/1"
[ "$(card_x KVSequencing OT-5101A 1)" = "$line2_x" ] || fail "the board took in the change before its refresh"
drive click TKVCellLeaderBoardForm/ToolBarPanel/RefreshBtn
refreshed() { [ "$(card_x KVSequencing OT-5101A 1)" = "$line1_x" ]; }
until_true refreshed || fail "the board does not show OT-5101A/1 on line 1 after the refresh"

step "open the Kanban Detail board on L-BRK100/4 from its popup menu"
read -r card_x card_y < <(card_at KVSequencing L-BRK100 4)
drive click TKVCellLeaderBoardForm/KVSequencing "$card_x" "$card_y"
drive popup TKVCellLeaderBoardForm/KVSequencing "$card_x" "$card_y" "View Kanban Details..." >/dev/null
detail=$(drive wait TKVKanbanDetailBoardForm 30) || fail "no Kanban Detail board"
# Each field of the board is the edit after its label.
field() {
  local index
  index=$(drive list | awk -F'\t' -v w="$detail" -v l="$1" '$2 == w && $5 == l && !found { print $7; found = 1 }')
  [ -n "$index" ] || fail "no field $1 on the Kanban Detail board"
  drive get "$detail/CONTROL[$((index + 1))]" Text 2>/dev/null
}
shown_kanban() { [ "$(field Kanban:)" = "L-BRK100/4" ]; }
until_true shown_kanban || fail "the Kanban Detail board does not show L-BRK100/4"
[ "$(field Item:)" = "$(detail_attribute L-BRK100 4 Item)" ] || fail "the detail board's item is not the server's"
[ "$(field "Production Cell")" = "$(detail_attribute L-BRK100 4 OriginCode)" ] ||
  fail "the detail board's production cell is not the server's"

step "done"
