// Greetings, speed hints and move checks of the engine seats.
#include "engines/core/engine_seats.h"

#include <algorithm>
#include <cstdlib>

#include "engines/core/engine_text.h"

// Helpers the engine seats use around their moves. They spot an engine's ready greeting in its
// output, write the speed item's hint and read a speed back, and tell which new-game kinds each
// engine accepts. They also turn an engine's coordinate move into a numbered token, tried first on
// the game's trial copy of the position.
const char* const kEngineGreetings[3] = {"tellics set 1 Sjeng", "tellics kibitz Hello from Sunsetter",
                                         "tellics set 1 RuvokB"};

size_t FindEngineGreeting(std::string_view text) {
  size_t first = std::string_view::npos;
  // npos is the largest size_t, so the minimum over all finds is the earliest greeting, or npos
  // when none appears.
  for (const char* greeting : kEngineGreetings) first = std::min(first, text.find(greeting));
  return first;
}

std::string EngineSpeedHint(int seat, int speed) {
  return std::string("Winboard Engine ") + kSeatWords[seat & 3] + " speed : " + std::to_string(speed);
}

int ReadEngineSpeed(std::string_view text) {
  return text.size() == 1 && text[0] >= '1' && text[0] <= '9' ? text[0] - '0' : 0;
}

bool KindAllowsSjeng(int kind) { return kind == 0 || (kind >= 101 && kind <= 199) || (kind >= 501 && kind <= 599); }

bool KindAllowsSunsetter(int kind) { return kind == 0 || (kind >= 101 && kind <= 199); }

std::string EngineMoveToken(CKestroGame& game, int seat, const std::string& coordinateMove) {
  const SeatRow& row = kSeats[seat & 3];
  const std::string body = EngineMoveToBpgn(game.Position, row.board, coordinateMove);
  if (body.empty()) return {};
  const std::string token = MoveNumberText(row.board, row.colour, row.board == 1 ? game.PliesA : game.PliesB) + body;
  game.TrialPosition = game.Position;
  BpgnMove trial;
  // The trial is played on TrialPosition, a fresh copy of Position, so the shown game stays as it
  // was.
  trial.token = token + "{0}";
  const size_t errors = game.ErrorLog.size();
  // The move must also have been made by the asked seat; a legal move that the rules give to
  // another seat is refused.
  const bool played = game.PlayBpgnMove(trial, game.TrialPosition, 1) && (trial.moverSeat & 3) == (seat & 3);
  // A refusal is the engine's, not the game's: it leaves no trace in the game's error log.
  if (game.ErrorLog.size() > errors) game.ErrorLog.resize(errors);
  return played ? token : std::string();
}

int ExtraPawnSteps(int from, int to) {
  if (from == 0) return 0;
  // e2 to e4 has ranks 2 apart, so one extra step; a single step gives 0, as does a from-square of
  // 0.
  const int steps = std::abs(RankOf(from) - RankOf(to)) - 1;
  return steps > 0 ? steps : 0;
}
