#pragma once
// A seat's turn clock: when each seat's turn began, its thinking time so far,
// its running clock with its lag credit, the seats free since the game
// started, and the time stamp a move carries ("{175}{C:[T:1530][L:40]}"),
// written and read here only. One per window: the server and client
// processors, the move road (every move, an engine's too) and the
// running-clock drawing all ask it.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/position.h"
#include "net/core/clock.h"
#include "net/core/frame.h"

namespace net {

// A move's thinking time T and lag L, in milliseconds.
struct MoveTimes {
  int32_t thinkingTime = 0;
  int32_t lag = 0;
};

// The move's time stamp: "{<seconds>}{C:[T:<T>][L:<L>]" + `inside` + "}".
std::string MoveStamp(int64_t clockSeconds, int64_t thinkingTime, int64_t lag, std::string_view inside = {});
// The stamp the server writes into the record and relays: the mover's clock
// after the move in the record's whole seconds (ClockSeconds), T and L. The
// game's first move, on board A by White, also says that lag is compensated
// (when it is) and what T and L are.
std::string RecordStamp(int32_t clockMs, const MoveTimes& times, bool firstMove, bool lagCompensated);
// A mover's stamp as sent to the server: its clock after the move in whole
// seconds (cut, not rounded) and its thinking time; the server writes the
// record's.
std::string ClaimStamp(int64_t clockMs, int64_t thinkingTime);
// The thinking time a mover claims ("[T:" digits "]"); 0 when absent,
// negative or not a plain number.
int64_t ClaimedThinkingTime(std::string_view payload);

// clock - (now - turnStart) + lagCredit, all in milliseconds; negative once
// the time is used up.
int32_t RunningClock(int32_t clock, int64_t now, int64_t turnStart, int32_t lagCredit);

class TurnClock {
 public:
  explicit TurnClock(Clock& clock) : clock_(clock) {}

  int64_t Now() const { return clock_.TickCount10ms(); }

  // A game started now: every seat's turn starts now. In a network game
  // (with the seats' player names) a seat whose name is its seat word is free
  // since the start, and its turn starts when it is first taken; a game on
  // one computer has no free seats.
  void GameStarted(const std::string* playerNames = nullptr);
  // The turn of `seat` starts at `tick` (the move that gave it the turn was
  // applied then); it is free since the start no longer.
  void StartTurn(int seat, int64_t tick);
  // `seat` was taken now. Free since the start: its turn starts now.
  // Otherwise the sitter's first move pays for the whole turn so far.
  void SeatTaken(int seat);
  // The server times a move of `mover` made now that claims `claim` ms:
  // T is the claim, never more than measured since the turn began, and L the
  // rest (a seat taken during its turn pays it all as T). The turn of `next`
  // starts now.
  MoveTimes TimeMove(int mover, int next, int64_t claim);

  bool FreeSinceStart(int seat) const { return freeSinceStart_[seat & 3]; }
  // Milliseconds since the seat's turn began.
  int32_t ThinkingTime(int seat) const;
  // The thinking time of the window's own move of `seat` now, kept as the
  // last think time.
  int32_t OwnMoveThinkingTime(int seat);
  // The last think time: what the window's own last move took (0 until one).
  int32_t LastThinkTime() const { return lastThinkTime_; }

  // What the seat's clock reads now: a seat free since the start keeps its
  // full time (and its credit) until it is taken.
  int32_t RunningClock(const TwoBoardPosition& position, int seat) const;
  // Computes the running clocks of the two seats to move into the position.
  void ComputeRunningClocks(TwoBoardPosition& position) const;

  // For a window that arrives later: how long each turn has run, and which
  // seats are free since the start; and taking that over.
  TurnStarts Snapshot() const;
  void CatchUp(const TurnStarts& turns);

 private:
  Clock& clock_;
  int64_t turnStart_[4] = {0, 0, 0, 0};
  bool freeSinceStart_[4] = {false, false, false, false};
  // Taken by the one sitting there now after its turn started, who has not
  // moved since.
  bool takenInTurn_[4] = {false, false, false, false};
  int32_t lastThinkTime_ = 0;
};

}  // namespace net
