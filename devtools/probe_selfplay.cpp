/*
 * Runs a four-seat self-play match inside a hidden play window and prints the outcome. The four
 * seat words and the ply count are parsed first, and each seat becomes a built-in level or an
 * external engine path. The window's own server, login, roles and engine control are then driven
 * exactly as a user would, in that order. A polling loop pumps Qt events until the ply budget, a
 * game-over chat line, a mate, a stalled board or the overall time bound ends the game. Finally
 * the move record, per-seat counters and the end reason go to `out`.
 */
#include "devtools/probe_selfplay.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <memory>
#include <ostream>

#include "display/board_display.h"
#include "game/bytes.h"
#include "game/kestro_game.h"
#include "play/engine_control.h"
#include "play/net_session.h"
#include "play/play_window.h"
#include "play/record_pane.h"

namespace {

constexpr const char* kSjeng = "/usr/games/sjeng";
// A board whose ply count has not changed for this many milliseconds is reported as stalled.
constexpr int kStallMs = 30000;
// Overall bound on the polling loop; if it runs out, the reported end stays "time".
constexpr int kBoundMs = 600000;

struct ProbeSeat {
  int level = 0;     // the built-in player's level, or 0
  std::string path;  // an XBoard engine, or empty
};

// One seat word, or nothing when it names no player.
bool ReadSeat(const std::string& word, ProbeSeat& seat) {
  // Only the exact words kvx100, kvx500, kvx600 and kvx700 select a built-in player, and the path
  // is left empty for them.
  for (int level : {100, 500, 600, 700})
    if (word == "kvx" + std::to_string(level)) {
      seat.level = level;
      return true;
    }
  // Every other word is taken as an engine path, with "sjeng" as shorthand for kSjeng; the word is
  // accepted only if it names an executable regular file.
  seat.path = word == "sjeng" ? kSjeng : word;
  const QFileInfo file(QString::fromStdString(seat.path));
  return file.isFile() && file.isExecutable();
}

// Regenerates the legal moves of the current position and checks whether any of them belongs to
// the given board. Kinds 1, 3 and 4 count as board 1 and every other kind as board 2. For example,
// board 2 with a kind-2 move gives false == false, so the result is true.
bool BoardHasMove(CKestroGame& g, int board) {
  g.GenerateLegalMoves(g.Position);
  for (int i = 0; i < g.LegalMoveCount; ++i) {
    const int kind = g.LegalMoves[static_cast<size_t>(i)].kind;
    if ((kind == 1 || kind == 3 || kind == 4) == (board == 1)) return true;
  }
  return false;
}

}  // namespace

int RunSelfplay(int& argc, char** argv, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ProbeSeat seats[4];
  // args[0] is the subcommand word, args[1..4] are the seats and args[5] is the ply count.
  bool ok = args.size() == 6;
  for (int seat = 0; ok && seat < 4; ++seat) ok = ReadSeat(args[static_cast<size_t>(seat) + 1], seats[seat]);
  const int plies = ok ? bytes::ToIntDef(args[5], -1) : -1;
  // The digits-only check also rejects signs, spaces and other characters, even when ToIntDef
  // would read a number from them.
  if (!ok || plies < 1 || plies > 100000 || args[5].find_first_not_of("0123456789") != std::string::npos) {
    err << "usage: kestroprobe selfplay WHITEA BLACKA WHITEB BLACKB PLIES\n"
           "  each seat: kvx100, kvx500, kvx600, kvx700, sjeng or the path of an XBoard engine\n";
    return 2;
  }
  // Without a platform chosen by the caller, the window runs offscreen and needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallGameDisplayFactory();
  auto window = std::make_unique<TfrmKestrovane>();
  TfrmKestrovane& w = *window;
  w.resize(1300, 800);
  w.show();
  // The probe needs the concrete session and engine control behind the window's interfaces; if
  // either cast fails, or the server fails to start, it exits with 2.
  auto* session = dynamic_cast<NetSession*>(&w.Net());
  auto* control = dynamic_cast<EngineControl*>(&w.Engines());
  if (!session || !control || !session->StartServerOn(0)) {
    err << "kestroprobe: the play window's server did not start\n";
    return 2;
  }
  w.btnLoginClick();
  // This one client takes all four roles, so every seat is played from here.
  for (int seat = 0; seat < 4; ++seat) session->TakeRole(seat);
  for (int seat = 0; seat < 4; ++seat) {
    if (seats[seat].level)
      control->GiveSeatBuiltIn(seat, seats[seat].level);
    else
      control->GiveSeatEngine(seat, EngineControl::kSjeng, seats[seat].path);
  }
  w.StartGameMenuClick(0);

  // sinceMove and played are indexed by board number 1 or 2; index 0 is unused.
  QElapsedTimer total, sinceMove[3];
  total.start();
  sinceMove[1].start();
  sinceMove[2].start();
  int played[3] = {0, 0, 0};
  std::string end = "time";
  int status = 0;
  while (total.elapsed() < kBoundMs) {
    // Pumps events for up to 20 ms, then sleeps 5 ms, so engines and the server make progress
    // between checks.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
    CKestroGame* g = w.Game();
    if (!g) break;
    // The ply budget counts plies of both boards together.
    if (played[1] + played[2] >= plies) {
      end = "plies";
      break;
    }
    const QString chat = w.reNetGameLog->toPlainText();
    if (chat.contains(QStringLiteral(" is over: ")) || chat.contains(QStringLiteral(" resigns the game on board "))) {
      end = "over";
      break;
    }
    // Mate is detected either from the chat text or from a board that has no legal move.
    bool over = chat.contains(QStringLiteral("Checkmate !"));
    for (int board = 1; board <= 2; ++board) {
      // A change in a board's ply count restarts that board's stall timer.
      const int now = board == 1 ? g->PliesA : g->PliesB;
      if (now != played[board]) {
        played[board] = now;
        sinceMove[board].restart();
      }
      if (!BoardHasMove(*g, board)) over = true;
    }
    if (over) {
      end = "mate";
      break;
    }
    // Only the first stalled board is reported, naming the seat whose side is to move; status 1
    // then ends the loop.
    for (int board = 1; board <= 2 && status == 0; ++board) {
      if (sinceMove[board].elapsed() < kStallMs) continue;
      const int side = board == 1 ? g->Position.sideToMoveA : g->Position.sideToMoveB;
      end = std::string("stalled ") + kSeatWords[SeatOf(board, side)];
      status = 1;
    }
    if (status) break;
  }
  const std::string& record = w.RecordPane().Text();
  // The record's byte count comes first, so a reader can take exactly that many bytes of record
  // text.
  out << "reBPGNGames " << record.size() << '\n';
  out.write(record.data(), static_cast<std::streamsize>(record.size()));
  out << '\n';
  // Moves made: those of the seat in the game's record.
  int made[4] = {0, 0, 0, 0};
  if (const CKestroGame* g = w.Game())
    for (int i = 0; i < g->MoveCount && i < static_cast<int>(g->Moves.size()); ++i) {
      const BpgnMove& m = g->Moves[static_cast<size_t>(i)];
      // Masking with 3 keeps the seat index inside made[0..3].
      made[SeatOf(m.board, m.side) & 3] += 1;
    }
  for (int seat = 0; seat < 4; ++seat)
    out << "seat " << args[static_cast<size_t>(seat) + 1] << " moves " << made[seat] << " refused "
        << control->Seat(seat).refusedMoves << " resyncs " << control->Seat(seat).resyncs << '\n';
  out << "end " << end << '\n';
  out.flush();
  // The window is destroyed while the QApplication still exists.
  window.reset();
  return status;
}
