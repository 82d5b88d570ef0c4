// The turn clock: the move stamp written and read, and each seat's turn,
// thinking time and running clock as the network moves it.
#include "net/core/turn_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "game/move.h"
#include "net/core/frame.h"
#include "tests/net_core/fake_clock.h"

namespace {

TEST(TurnClockTexts, TheStampIsWrittenAndReadInOnePlace) {
  struct Row {
    int64_t clockMs;
    int64_t seconds;  // as the record writes and the boards show them
  };
  for (const Row& r : {Row{176600, 177}, Row{176499, 176}, Row{176500, 177}, Row{0, 0}, Row{499, 0},
                       Row{-5000, -5}, Row{-65999, -65}})
    EXPECT_EQ(ClockSeconds(r.clockMs), r.seconds) << r.clockMs;

  EXPECT_EQ(net::MoveStamp(177, 1530, 40), "{177}{C:[T:1530][L:40]}");
  EXPECT_EQ(net::MoveStamp(999, 0, 0), "{999}{C:[T:0][L:0]}");
  EXPECT_EQ(net::MoveStamp(131, 49000, 3000, "[LagCompensatorSetOn:1] T=x"),
            "{131}{C:[T:49000][L:3000][LagCompensatorSetOn:1] T=x}");
  EXPECT_EQ(net::RecordStamp(176600, net::MoveTimes{1530, 40}, false, true), "{177}{C:[T:1530][L:40]}");
  EXPECT_EQ(net::RecordStamp(175000, net::MoveTimes{5000, 3000}, true, true),
            "{175}{C:[T:5000][L:3000][LagCompensatorSetOn:1] T=Thinking time per move in miliseconds L=lag per "
            "move in ms}");
  EXPECT_EQ(net::RecordStamp(175000, net::MoveTimes{5000, 3000}, true, false),
            "{175}{C:[T:5000][L:3000] T=Thinking time per move in miliseconds L=lag per move in ms}");
  // A mover's claim cuts its clock to whole seconds; the server rounds.
  EXPECT_EQ(net::ClaimStamp(174500, 5500), "{174}{C:[T:5500][L:0]}");

  struct Claim {
    const char* payload;
    int64_t t;
  };
  for (const Claim& c : {Claim{"1A.e4{174}{C:[T:5500][L:0]}", 5500}, Claim{"1A.e4{174}", 0},
                         Claim{"1A.e4{C:[T:-5][L:0]}", 0}, Claim{"1A.e4{C:[T:12x][L:0]}", 0},
                         Claim{"1A.e4{C:[T:][L:0]}", 0}, Claim{"1A.e4{C:[T:1234567890123456789][L:0]}", 0}})
    EXPECT_EQ(net::ClaimedThinkingTime(c.payload), c.t) << c.payload;
}

TEST(TurnClockTexts, TurnStartsCarryEachSeatsElapsedTimeAndFreeMark) {
  net::TurnStarts read;
  ASSERT_TRUE(net::ReadTurnStartsPayload("1200 0 3400 7 0010", read));
  const int64_t elapsed[4] = {1200, 0, 3400, 7};
  const bool free[4] = {false, false, true, false};
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(read.elapsed[seat], elapsed[seat]) << seat;
    EXPECT_EQ(read.freeSinceStart[seat], free[seat]) << seat;
  }
  EXPECT_EQ(net::TurnStartsPayload(read), "1200 0 3400 7 0010");
  read.freeSinceStart[0] = true;
  EXPECT_EQ(net::TurnStartsPayload(read), "1200 0 3400 7 1010");
  net::TurnStarts untouched = read;
  for (const char* bad : {"1200 0 3400 7 001", "1200 0 3400 0012", "1200 0 3400 7 00100", "a 0 0 0 0000"}) {
    EXPECT_FALSE(net::ReadTurnStartsPayload(bad, untouched)) << bad;
    EXPECT_EQ(net::TurnStartsPayload(untouched), "1200 0 3400 7 1010");
  }
}

class TurnClockTest : public ::testing::Test {
 protected:
  TurnClockTest() {
    clock_.ms = 100000;
    for (int seat = 0; seat < 4; ++seat) position_.clock[seat] = 180000;
  }
  net::FakeClock clock_;
  net::TurnClock turns_{clock_};
  TwoBoardPosition position_;
};

// WhiteA and BlackB sit from the start; BlackA and WhiteB are free.
TEST_F(TurnClockTest, AFreeSeatKeepsItsFullTimeUntilItIsTakenOrAMoveGivesItTheTurn) {
  const std::string names[4] = {"Ann", "BlackA", "WhiteB", "Dan"};
  turns_.GameStarted(names);
  const bool free[4] = {false, true, true, false};
  for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(turns_.FreeSinceStart(seat), free[seat]) << seat;

  clock_.Advance(45000);
  position_.lagCredit[seatWhiteB] = 300;
  EXPECT_EQ(turns_.RunningClock(position_, seatWhiteA), 180000 - 45000);
  EXPECT_EQ(turns_.RunningClock(position_, seatWhiteB), 180000 + 300);
  turns_.ComputeRunningClocks(position_);
  EXPECT_EQ(position_.runningClock[seatWhiteA], 135000);
  EXPECT_EQ(position_.runningClock[seatWhiteB], 180300);

  // A late window takes the turns over as they stand, seat by seat.
  net::FakeClock later;
  later.ms = 7000000;
  net::TurnClock late(later);
  late.CatchUp(turns_.Snapshot());
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(late.FreeSinceStart(seat), free[seat]) << seat;
    EXPECT_EQ(late.ThinkingTime(seat), turns_.ThinkingTime(seat)) << seat;
    EXPECT_EQ(late.RunningClock(position_, seat), turns_.RunningClock(position_, seat)) << seat;
  }

  // WhiteB is taken: its turn starts now.
  turns_.SeatTaken(seatWhiteB);
  EXPECT_FALSE(turns_.FreeSinceStart(seatWhiteB));
  clock_.Advance(2000);
  EXPECT_EQ(turns_.RunningClock(position_, seatWhiteB), 180000 - 2000 + 300);

  // WhiteA moves: BlackA's turn starts with the move, taken or not.
  const net::MoveTimes times = turns_.TimeMove(seatWhiteA, seatBlackA, 40000);
  EXPECT_EQ(times.thinkingTime, 40000);
  EXPECT_EQ(times.lag, 47000 - 40000);
  EXPECT_FALSE(turns_.FreeSinceStart(seatBlackA));
  EXPECT_EQ(turns_.ThinkingTime(seatBlackA), 0);
  clock_.Advance(1000);
  EXPECT_EQ(turns_.RunningClock(position_, seatBlackA), 179000);
  EXPECT_EQ(turns_.ThinkingTime(seatBlackA), 1000);
}

TEST_F(TurnClockTest, TheServerNeverCountsMoreThanItMeasuredAndASeatTakenInItsTurnPaysItAll) {
  const std::string names[4] = {"Ann", "Bob", "Cid", "Dan"};
  turns_.GameStarted(names);
  clock_.Advance(3000);
  net::MoveTimes t = turns_.TimeMove(seatWhiteA, seatBlackA, 5000);
  EXPECT_EQ(t.thinkingTime, 3000);
  EXPECT_EQ(t.lag, 0);
  clock_.Advance(3000);
  t = turns_.TimeMove(seatBlackA, seatWhiteA, 1000);
  EXPECT_EQ(t.thinkingTime, 1000);
  EXPECT_EQ(t.lag, 2000);
  // Eve takes WhiteA 4 s into its turn and moves 1 s later claiming 1 s.
  clock_.Advance(4000);
  turns_.SeatTaken(seatWhiteA);
  clock_.Advance(1000);
  t = turns_.TimeMove(seatWhiteA, seatBlackA, 1000);
  EXPECT_EQ(t.thinkingTime, 5000);
  EXPECT_EQ(t.lag, 0);
  // Only that first move.
  clock_.Advance(2000);
  turns_.TimeMove(seatBlackA, seatWhiteA, 2000);
  clock_.Advance(3000);
  t = turns_.TimeMove(seatWhiteA, seatBlackA, 1000);
  EXPECT_EQ(t.thinkingTime, 1000);
  EXPECT_EQ(t.lag, 2000);

  // The window's own move keeps its thinking time as the last think time.
  clock_.Advance(2500);
  EXPECT_EQ(turns_.OwnMoveThinkingTime(seatBlackA), 2500);
  EXPECT_EQ(turns_.LastThinkTime(), 2500);
}

TEST_F(TurnClockTest, AGameOnOneComputerHasNoFreeSeats) {
  turns_.GameStarted();
  clock_.Advance(12340);
  position_.clock[seatWhiteA] = 60000;
  position_.lagCredit[seatWhiteA] = 200;
  for (int seat = 0; seat < 4; ++seat) EXPECT_FALSE(turns_.FreeSinceStart(seat));
  EXPECT_EQ(turns_.RunningClock(position_, seatWhiteA), 47860);
}

}  // namespace
