/*
 * Keeps, per seat, the tick its current turn began and turns that into move times and running
 * clocks. TimeMove splits a turn's measured time into claimed thinking time and lag, then starts
 * the next seat's turn. GameStarted and SeatTaken keep a free seat's clock from running until
 * someone sits. Snapshot and CatchUp let a client line up its turn starts with the server's. The
 * file also builds and reads the brace stamps that moves carry.
 */
#include "net/core/turn_clock.h"

#include <algorithm>
#include <limits>

#include "game/move.h"

namespace net {

namespace {

int32_t Milliseconds(int64_t ms) {
  // A negative span becomes 0, and one beyond int32 range becomes its maximum.
  return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max()));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string MoveStamp(int64_t clockSeconds, int64_t thinkingTime, int64_t lag, std::string_view inside) {
  // E.g. (999, 1200, 300) with nothing inside gives "{999}{C:[T:1200][L:300]}".
  std::string out = "{" + std::to_string(clockSeconds) + "}{C:[T:" + std::to_string(thinkingTime) +
                    "][L:" + std::to_string(lag) + "]";
  out += inside;
  out += "}";
  return out;
}

std::string RecordStamp(int32_t clockMs, const MoveTimes& times, bool firstMove, bool lagCompensated) {
  std::string legend;
  if (firstMove) {
    if (lagCompensated) legend += LagCompensatorPayload(true);
    legend += " T=Thinking time per move in miliseconds L=lag per move in ms";
  }
  return MoveStamp(ClockSeconds(clockMs), times.thinkingTime, times.lag, legend);
}

// A client's claim carries no lag; the server measures that.
std::string ClaimStamp(int64_t clockMs, int64_t thinkingTime) { return MoveStamp(clockMs / 1000, thinkingTime, 0); }

int64_t ClaimedThinkingTime(std::string_view payload) {
  const size_t at = payload.find("[T:");
  if (at == std::string_view::npos) return 0;
  const std::string_view rest = payload.substr(at + 3);
  const size_t close = rest.find(']');
  // At most 18 digits, so the int64 cannot overflow. A missing, empty or non-digit value gives 0,
  // e.g. "[T:1500]" gives 1500.
  if (close == std::string_view::npos || close == 0 || close > 18) return 0;
  int64_t value = 0;
  for (size_t i = 0; i < close; ++i) {
    if (!IsDigit(rest[i])) return 0;
    value = value * 10 + (rest[i] - '0');
  }
  return value;
}

int32_t RunningClock(int32_t clock, int64_t now, int64_t turnStart, int32_t lagCredit) {
  const int64_t value = int64_t{clock} - (now - turnStart) + lagCredit;
  // A window left open for weeks must not wrap round to a full clock.
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

void TurnClock::GameStarted(const std::string* playerNames) {
  const int64_t now = Now();
  for (int seat = 0; seat < 4; ++seat) {
    turnStart_[seat] = now;
    // With null names no seat counts as free.
    freeSinceStart_[seat] = playerNames && playerNames[seat] == kSeatWords[seat];
    takenInTurn_[seat] = false;
  }
}

void TurnClock::StartTurn(int seat, int64_t tick) {
  seat &= 3;
  turnStart_[seat] = tick;
  freeSinceStart_[seat] = takenInTurn_[seat] = false;
}

void TurnClock::SeatTaken(int seat) {
  seat &= 3;
  // A seat free since the start begins its turn only now; one that was held keeps its start, and
  // its next move is charged the whole turn.
  if (freeSinceStart_[seat]) {
    StartTurn(seat, Now());
    return;
  }
  takenInTurn_[seat] = true;
}

MoveTimes TurnClock::TimeMove(int mover, int next, int64_t claim) {
  mover &= 3;
  const int64_t now = Now();
  const int32_t measured = Milliseconds(now - turnStart_[mover]);
  MoveTimes times;
  if (takenInTurn_[mover]) {
    // The sitter's window counted only from its arrival; the seat's clock
    // pays the whole turn.
    times.thinkingTime = measured;
  } else {
    // The claim is clamped to what the server measured. With 5000 measured, a claim of 4200 gives
    // lag 800; a claim of 9000 gives 5000 and lag 0.
    times.thinkingTime = static_cast<int32_t>(std::clamp<int64_t>(claim, 0, measured));
    times.lag = measured - times.thinkingTime;
  }
  takenInTurn_[mover] = false;
  StartTurn(next, now);
  return times;
}

int32_t TurnClock::ThinkingTime(int seat) const { return Milliseconds(Now() - turnStart_[seat & 3]); }

int32_t TurnClock::OwnMoveThinkingTime(int seat) {
  lastThinkTime_ = ThinkingTime(seat);
  return lastThinkTime_;
}

int32_t TurnClock::RunningClock(const TwoBoardPosition& position, int seat) const {
  seat &= 3;
  // A free seat's clock shows as stopped, since its start is always now.
  const int64_t start = freeSinceStart_[seat] ? Now() : turnStart_[seat];
  return net::RunningClock(position.clock[seat], Now(), start, position.lagCredit[seat]);
}

void TurnClock::ComputeRunningClocks(TwoBoardPosition& position) const {
  // Only the seat to move on each board runs: seat 0 or 1 on board A, seat 3 or 2 on board B.
  for (int seat : {position.sideToMoveA != 0 ? 1 : 0, position.sideToMoveB != 0 ? 3 : 2})
    position.runningClock[seat] = RunningClock(position, seat);
}

TurnStarts TurnClock::Snapshot() const {
  TurnStarts turns;
  const int64_t now = Now();
  for (int seat = 0; seat < 4; ++seat) {
    turns.elapsed[seat] = now - turnStart_[seat];
    turns.freeSinceStart[seat] = freeSinceStart_[seat];
  }
  return turns;
}

void TurnClock::CatchUp(const TurnStarts& turns) {
  const int64_t now = Now();
  for (int seat = 0; seat < 4; ++seat) {
    // Rebuilt from this machine's clock, so elapsed times carry over even when the two clocks
    // differ.
    turnStart_[seat] = now - turns.elapsed[seat];
    freeSinceStart_[seat] = turns.freeSinceStart[seat];
    takenInTurn_[seat] = false;
  }
}

}  // namespace net
