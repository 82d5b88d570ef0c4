// The mouse road of a move and the one road of every move.
#include "play/move_road.h"

#include <string>

#include "display/board_display.h"
#include "net/core/frame.h"
#include "net/core/turn_clock.h"
#include "play/play_window.h"
#include "play/record_pane.h"
#include "platform/dialogs.h"

namespace move_road {
namespace {

using Answer = Dialogs::Answer;

// Owners 2 and 3, and also -1, use board B's selection; every other owner value uses board A's.
MoveSelection& SelectionFor(TfrmKestrovane& w, int owner) {
  return owner == -1 || owner == 2 || owner == 3 ? w.SelectionB : w.SelectionA;
}

// The move is played on g.Position itself. The board is redrawn even when the move is refused, so
// marks are repainted; only a played move advances the ply count, charges the clock and extends
// the record.
void PlayLocal(TfrmKestrovane& w, const std::string& moveText) {
  CKestroGame& g = *w.Game();
  BpgnMove move;
  move.token = moveText;
  if (!g.PlayBpgnMove(move, g.Position, 1)) {
    // Not played: the clock and the record stay as they were.
    w.RedrawWithMaps();
    return;
  }
  (move.board == 1 ? g.PliesA : g.PliesB) += 1;
  g.Position.clock[SeatOf(move.board, move.side)] -= w.Turns().LastThinkTime();
  w.RedrawWithMaps();
  w.RecordPane().InsertMove(moveText);
  w.ShowLegalMoves();
}

// The thinking time is charged to TrialPosition's clock, not Position's. The frame's claim stamp
// carries the remaining time and the time used. The server's own window sends through SendOwnMove;
// a client sends to the server.
void SendNetwork(TfrmKestrovane& w, const BpgnMove& trial, const std::string& token) {
  CKestroGame& g = *w.Game();
  const int seat = SeatOf(trial.board, trial.side);
  const int32_t thinkingTime = w.Turns().OwnMoveThinkingTime(seat);
  g.TrialPosition.clock[seat] -= thinkingTime;
  const std::string frame =
      net::BuildFrame(w.OwnHandle, "PlayMove", token + net::ClaimStamp(g.TrialPosition.clock[seat], thinkingTime));
  if (w.IsServer())
    w.Net().SendOwnMove(frame);
  else
    w.Net().SendToServer(frame);
}

// Ends a move: asks the promotion, tries and plays or sends it.
void CompleteMove(TfrmKestrovane& w, MoveSelection& selection, int area, int square, int n, bool fromPress) {
  selection.to = square;
  w.Mark(area, square, true);
  // Exactly two moves between the same squares triggers the promotion question; any other count
  // plays without asking.
  if (n == 2) {
    CKestroGame& g = *w.Game();
    const bool ingols = g.GameKind == gkIngols;
    const QString text = ingols ? QStringLiteral("Promoting pawn now ? ")
                                : QStringLiteral("Promoting pawn to Queen yes ? Or no = kNight.");
    // The colour comes from the piece on the from square, on board 2 when selection.kind is 2 and
    // otherwise on board 1; it selects the Ingols table.
    const bool white = ColourOf(BoardOf(g.Position, selection.kind == 2 ? 2 : 1).squares[selection.from]) == 0;
    // Set before the modal box opens, so a release arriving while it is open is dropped.
    w.IgnoreNextRelease = 1;
    const Answer answer = AppDialogs().Message(&w, QStringLiteral("Confirm"), text,
                                               {Answer::Yes, Answer::No, Answer::Cancel}, Answer::Yes);
    // The window may have closed while the box was open.
    if (!w.Game()) return;
    // The release of the click that completed the move is still to come unless the box took it.
    w.IgnoreNextRelease = fromPress && w.ButtonDown() ? 1 : 0;
    // On Cancel the piece stays selected: the target's mark is removed and the source's mark is
    // drawn again.
    if (answer == Answer::Cancel) {
      w.Mark(area, square, false);
      // The two frames may share an edge.
      w.Mark(selection.kind, selection.from, true);
      return;
    }
    if (ingols) {
      const int32_t* table = white ? w.Game()->IngolsPromotionWhite : w.Game()->IngolsPromotionBlack;
      // Yes reads the piece from the colour's table at the target square; No gives promotion 0.
      selection.promotion = answer == Answer::Yes ? table[square] : 0;
    } else {
      selection.promotion = answer == Answer::Yes ? pcWQueen : pcWKnight;
    }
  }

  // Made: no longer half-made when the server's own window applies it at once.
  const MoveSelection made = selection;
  selection = MoveSelection{};
  // If the move is refused, the selection is restored so the user can pick another target.
  if (!PlayOrSend(w, made.kind, made.from, made.to, made.promotion)) selection = made;
}

}  // namespace

// In setup mode a press only records the source square. With no piece selected, a press selects a
// piece only if it has an owner, its seat may move, and it has at least one move. With a piece
// already selected, a press either completes a move or switches to another movable piece of the
// same owner.
void MouseDown(TfrmKestrovane& w, int x, int y) {
  if (!w.Game()) return;
  CKestroGame& g = *w.Game();
  const SquareHit hit = PointToSquare(g, x, y, w.Visual().SquareSize);
  if (w.SetupMode) {
    w.SetupSource = SetupPoint{hit.area, hit.index};
    return;
  }
  const int owner = g.SquareOwner(hit.area, hit.index, g.Position);
  MoveSelection& selection = SelectionFor(w, owner);
  if (selection.kind == 0) {
    if (owner < 0) return;
    if (!SeatMayMove(w, owner)) return;
    if (g.CountMovesFrom(hit.area, hit.index) == 0) return;
    selection.kind = hit.area;
    selection.from = hit.index;
    w.Mark(selection.kind, selection.from, true);
    // In click-click mode (0), the release of this same press is swallowed.
    if (w.MoveInputMode == 0) w.IgnoreNextRelease = 1;
    return;
  }
  // In mode 1 the move completes on release, so a further press does nothing.
  if (w.MoveInputMode == 1) return;
  if (w.MoveInputMode == 0) w.IgnoreNextRelease = 1;
  const int n = g.CountMoves(selection.kind, selection.from, hit.index);
  if (n == 0) {
    if (owner == g.SquareOwner(selection.kind, selection.from, g.Position) &&
        g.CountMovesFrom(hit.area, hit.index) != 0) {
      w.Mark(selection.kind, selection.from, false);
      selection.kind = hit.area;
      selection.from = hit.index;
      w.Mark(selection.kind, selection.from, true);
    }
    return;
  }
  CompleteMove(w, selection, hit.area, hit.index, n, true);
}

// A swallowed release returns before anything else. In setup mode, the release moves the recorded
// source piece to the release point; an area of 0 means no source was recorded. In mode 1, the
// selection is cleared after every release, whether or not a move was made.
void MouseUp(TfrmKestrovane& w, int x, int y) {
  if (w.IgnoreNextRelease) {
    w.IgnoreNextRelease = 0;
    return;
  }
  if (!w.Game()) return;
  CKestroGame& g = *w.Game();
  const SquareHit hit = PointToSquare(g, x, y, w.Visual().SquareSize);
  if (w.SetupMode) {
    if (w.SetupSource.area != 0) {
      w.SetupTarget = SetupPoint{hit.area, hit.index};
      g.MovePieceInPosition(w.SetupSource.area, w.SetupSource.index, w.SetupTarget.area, w.SetupTarget.index,
                            g.Position);
      w.RedrawWithMaps();
    }
    return;
  }
  MoveSelection& selection = SelectionFor(w, g.SquareOwner(hit.area, hit.index, g.Position));
  // With nothing selected, n is 0 and no move is tried.
  const int n = selection.kind ? g.CountMoves(selection.kind, selection.from, hit.index) : 0;
  if (n != 0) CompleteMove(w, selection, hit.area, hit.index, n, false);
  // Game() is checked again because the window may have closed during CompleteMove's box.
  if (w.MoveInputMode == 1 && w.Game()) {
    if (selection.kind) w.Mark(selection.kind, selection.from, false);
    selection = MoveSelection{};
  }
}

// Local games may move for any seat. In a network game the seat's role bit is 8 << seat: seat 0 →
// 8, 1 → 16, 2 → 32, 3 → 64. The & 3 keeps the shift within 0..3.
bool SeatMayMove(const TfrmKestrovane& w, int seat) {
  return !w.InNetworkGame() || (w.OwnRoles & (8 << (seat & 3))) != 0;
}

// The squares become a BPGN token numbered by the current ply counts, then take the token road.
bool PlayOrSend(TfrmKestrovane& w, int kind, int from, int to, int promotion) {
  CKestroGame& g = *w.Game();
  return PlayOrSendToken(w, g.MoveToBpgn(g.Position, kind, from, to, promotion, g.PliesA, g.PliesB));
}

// The token, with "{180}" appended, is tried on a copy of Position, so a refused move leaves
// Position untouched. It is refused when a given seat differs from the mover's seat, or when the
// window may not move for the mover.
bool PlayOrSendToken(TfrmKestrovane& w, const std::string& token, int seat) {
  CKestroGame& g = *w.Game();
  const std::string moveText = token + "{180}";
  g.TrialPosition = g.Position;
  BpgnMove trial;
  trial.token = moveText;
  if (!g.PlayMove(trial, g.TrialPosition)) return false;
  if ((seat >= 0 && (trial.moverSeat & 3) != (seat & 3)) || !SeatMayMove(w, trial.moverSeat)) return false;
  // The move replaces a half-made one of its board, whose frame the drawing
  // after the move would otherwise show again.
  if (seat >= 0) (trial.board == 2 ? w.SelectionB : w.SelectionA) = MoveSelection{};
  // A local game replays the full moveText on Position; a network game sends the bare token with
  // its claim stamp.
  if (!w.InNetworkGame())
    PlayLocal(w, moveText);
  else
    SendNetwork(w, trial, token);
  return true;
}

}  // namespace move_road
