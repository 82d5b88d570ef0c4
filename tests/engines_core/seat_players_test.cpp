#include "engines/core/seat_players.h"

#include <gtest/gtest.h>

#include "engines/core/kestro_engine.h"
#include "game/kestro_game.h"

void PrintTo(const EngineCommand& c, std::ostream* os) {
  *os << kSeatWords[c.seat & 3] << (c.goWithHands ? " go with hands" : " <- \"" + c.line + "\"");
}

namespace {

using Commands = std::vector<EngineCommand>;

// Four seats whose engines run in this window; `except` seats have none.
void EnginesEverywhere(EngineSeatViews& views, std::initializer_list<int> except = {}) {
  const char* names[4] = {"wa", "ba", "wb", "bb"};
  for (int seat = 0; seat < 4; ++seat) {
    views[seat].hasEngine = views[seat].own = views[seat].byComputer = true;
    views[seat].name = names[seat];
  }
  for (int seat : except) {
    views[seat].hasEngine = false;
    views[seat].byComputer = false;
  }
}

EngineSaying Tell(const std::string& text) { return {EngineSaying::PartnerTell, text}; }

TEST(SeatPlayers, EveryLineForAnEngineLosesItsControlBytesAndIsCapped) {
  EXPECT_EQ(CleanEngineLine("ptell two\rquit"), "ptell twoquit");
  EXPECT_EQ(CleanEngineLine("ptell three\x0Bnew\x1B[2J\x7F"), "ptell threenew[2J");
  EXPECT_EQ(CleanEngineLine("caf\xE9"), "caf\xE9");
  EXPECT_EQ(CleanEngineLine(std::string(100006, 'x')).size(), kEngineLineLimit);
  // Tells between engines of one window go out cleaned.
  SeatPlayers players;
  EngineSeatViews views;
  EnginesEverywhere(views);
  const SaidOutcome out = players.EngineSaid(seatBlackA, Tell("two\rquit"), views);
  EXPECT_EQ(out.commands, (Commands{{seatWhiteB, "ptell twoquit"}}));
  EXPECT_EQ(players.EngineSaid(seatWhiteB, Tell(std::string(100006, 'y')), views).commands[0].line.size(),
            kEngineLineLimit);
}

TEST(SeatPlayers, TellsAskingForGoInEitherQuotes) {
  for (const char* asks : {"Tell me 'go' to start moving into it.", "tell me \"go\" when ready", "Tell me when to go"})
    EXPECT_TRUE(TellAsksForGo(asks)) << asks;
  for (const char* not_ : {"go", "I go now", "tell me go"}) EXPECT_FALSE(TellAsksForGo(not_)) << not_;
}

TEST(SeatPlayers, EachBoardsEndIsSaidOncePerGame) {
  SeatPlayers players;
  EngineSeatViews views;
  EnginesEverywhere(views);
  const EngineSaying mate{EngineSaying::Result, "0-1 {Black mates}"};
  EXPECT_EQ(players.EngineSaid(seatWhiteB, mate, views).chat,
            "The WhiteB engine wb says the game on board B is over: 0-1 {Black mates}");
  // Its opponent's line, and a later resignation, say nothing more.
  EXPECT_EQ(players.EngineSaid(seatBlackB, mate, views).chat, "");
  EXPECT_EQ(players.EngineSaid(seatWhiteB, {EngineSaying::Resign, "resign"}, views).chat, "");
  // Board A ends on its own.
  EXPECT_EQ(players.EngineSaid(seatWhiteA, {EngineSaying::Resign, "tellics resign"}, views).chat,
            "The WhiteA engine wa resigns the game on board A: 0-1");
  EXPECT_EQ(players.EngineSaid(seatBlackA, {EngineSaying::Resign, "resign"}, views).chat, "");
  players.MoveMade();
  EXPECT_EQ(players.EngineSaid(seatBlackB, mate, views).chat, "");
  // The next game's ends are said again.
  players.NewGame(101);
  EXPECT_EQ(players.EngineSaid(seatBlackA, {EngineSaying::Resign, "resign"}, views).chat,
            "The BlackA engine ba resigns the game on board A: 1-0");
  EXPECT_EQ(players.EngineSaid(seatBlackB, mate, views).chat,
            "The BlackB engine bb says the game on board B is over: 0-1 {Black mates}");
}

TEST(SeatPlayers, PartnerTellsPassOncePerTextAndEightPerMove) {
  SeatPlayers players;
  EngineSeatViews views;
  EnginesEverywhere(views);
  const std::string sits = "I am forcedly mated (dead). Tell me 'go' to start moving into it.";
  // An engine partner hears it; the teller, who waits, is told to go.
  EXPECT_EQ(players.EngineSaid(seatBlackA, Tell(sits), views).commands,
            (Commands{{seatWhiteB, "ptell " + sits}, {seatBlackA, "ptell go"}}));
  EXPECT_TRUE(players.EngineSaid(seatBlackA, Tell(sits), views).commands.empty());
  // Two engines answering each other: eight tells a move, then silence until the next move.
  int passed = 0;
  for (int i = 0; i < 20; ++i)
    passed += static_cast<int>(players.EngineSaid(seatWhiteB, Tell("sorry " + std::to_string(i)), views).commands.size());
  EXPECT_EQ(passed, SeatPlayers::kTellsPerMove);
  players.MoveMade();
  EXPECT_EQ(players.EngineSaid(seatWhiteB, Tell("sorry 0"), views).commands,
            (Commands{{seatBlackA, "ptell sorry 0"}}));
  EXPECT_EQ(players.EngineSaid(seatBlackA, Tell(sits), views).commands.size(), 2u);
  // A player partner reads it in the chat, as the engine's.
  EnginesEverywhere(views, {seatWhiteA});
  const SaidOutcome toPlayer = players.EngineSaid(seatBlackB, Tell(sits), views);
  EXPECT_TRUE(toPlayer.commands.empty());
  EXPECT_EQ(toPlayer.chat, "bb (BlackB): " + sits);
}

TEST(SeatPlayers, AfterAMoveTheOpponentHearsItAndACaptureFillsTheOtherBoardsHands) {
  CKestroGame game;
  MoveForEngines move;
  game.SetupStandardPosition(move.before);
  move.after = move.before;
  move.after.holdingsA[SlotOf(pcBPawn)] = 1;
  move.mover = seatWhiteB;
  move.captured = pcBPawn;
  move.from = sq::e4;
  move.to = sq::e4 + 13;  // exd5
  move.text = "3B.exd5{177}";
  EngineSeatViews views;
  EnginesEverywhere(views);
  EXPECT_EQ(CommandsAfterMove(move, views),
            (Commands{{seatWhiteA, "holding [] [p]"},
                      {seatBlackA, "holding [] [p]"},
                      {seatBlackB, "holding [] []"},
                      {seatBlackB, "e4d5"}}));
  // An engine waiting for its turn hears no hands before its "go", even
  // after a capture on the other board; then the move and its go.
  views[seatBlackA].waitsForGo = true;
  views[seatBlackB].waitsForGo = true;
  EXPECT_EQ(CommandsAfterMove(move, views),
            (Commands{{seatWhiteA, "holding [] [p]"}, {seatBlackB, "e4d5"}, {seatBlackB, "go", true}}));
  // A drop to such an engine comes with the hands it was dropped from.
  move.captured = 0;
  move.from = 0;
  move.to = sq::e4;
  move.text = "4B.P@e4{170}";
  move.before.holdingsB[SlotOf(pcWPawn)] = 1;
  EXPECT_EQ(CommandsAfterMove(move, views),
            (Commands{{seatBlackB, "holding [P] []"}, {seatBlackB, "p@e4"}, {seatBlackB, "go", true}}));
  // A quiet move tells the other board nothing; a seat of another window hears nothing here.
  views[seatBlackB].own = false;
  EXPECT_TRUE(CommandsAfterMove(move, views).empty());
}

TEST(SeatPlayers, APartnersChatReachesTheEngineAndItsGoIsSaidAsTheEngines) {
  SeatPlayers players;
  EngineSeatViews views;
  EnginesEverywhere(views, {seatWhiteA, seatBlackB});
  const std::string names[5] = {"Ann", "Bob", "Cid", "Dan", "Arbiter"};
  // Cid plays WhiteB in another window, partner of BlackA's engine here.
  views[seatWhiteB].hasEngine = false;
  views[seatWhiteB].byComputer = false;
  views[seatWhiteB].own = false;
  const SaidOutcome asks = players.PartnerChat("Cid", "sjeng (WhiteB): Tell me \"go\" please", names, views);
  EXPECT_EQ(asks.commands, (Commands{{seatBlackA, "ptell sjeng (WhiteB): Tell me \"go\" please"}}));
  EXPECT_EQ(asks.chat, "ba (BlackA): go");
  // The go another window says for its engine reaches this engine as the bare word.
  EXPECT_EQ(players.PartnerChat("Cid", "sjeng (WhiteB): go", names, views).commands,
            (Commands{{seatBlackA, "ptell go"}}));
  // Nothing from a player who is not the partner, and lines are capped.
  EXPECT_TRUE(players.PartnerChat("Dan", "go", names, views).commands.empty());
  EXPECT_EQ(players.PartnerChat("Cid", std::string(60006, 'z'), names, views).commands[0].line.size(),
            kEngineLineLimit);
  // This window's user speaks for its seats played without a computer.
  views[seatWhiteB].own = true;
  EXPECT_EQ(players.OwnChat("go", views), (Commands{{seatBlackA, "ptell go"}}));
  views[seatWhiteB].byComputer = true;
  EXPECT_TRUE(players.OwnChat("go", views).empty());
}

TEST(SeatPlayers, TheTrainingsAskForTheSeatsTheyGive) {
  EXPECT_EQ(SjengTrainingQuestion(seatWhiteA), "Sjeng as White on A board ? ");
  EXPECT_EQ(SjengTrainingQuestion(seatBlackB), "Sjeng as Black on B board ? ");
  EXPECT_EQ(SunsetterTrainingQuestion(HotseatTrainingPlan(3).humanSeat),
            "Hotseat training with Sunsetters : You will play as Black on B board, Oki ? ");
  EXPECT_EQ(SunsetterTrainingQuestion(HotseatTrainingPlan(4).humanSeat),
            "Hotseat training with Sunsetters : You will play as White on A board, Oki ? ");
  EXPECT_EQ(HotseatTrainingPlan(1).engine, kEngineSjeng);
  EXPECT_EQ(HotseatTrainingPlan(2).humanSeat, seatWhiteA);
  EXPECT_EQ(HotseatTrainingPlan(3).engine, kEngineSunsetter);
  // Every seat in order; the user's own gets a note (WhiteA's only) instead of a question.
  std::string steps;
  for (int human : {seatWhiteA, seatBlackB})
    for (const TrainingStep& step : SjengTrainingSteps(human))
      steps += std::to_string(step.seat) + "[" + step.note + "|" + step.question + "]";
  EXPECT_EQ(steps,
            "0[You will play as white on A board. |]1[|Sjeng as Black on A board ? ]"
            "2[|Sjeng as White on B board ? ]3[|Sjeng as Black on B board ? ]"
            "0[|Sjeng as White on A board ? ]1[|Sjeng as Black on A board ? ]"
            "2[|Sjeng as White on B board ? ]3[|]");
  // Failing at BlackB's engine: the seats taken so far go back, not those held before.
  EXPECT_EQ(TrainingRolesToGiveBack(8 << seatWhiteB, seatBlackA), (8 << seatWhiteA) | (8 << seatBlackA));
  EXPECT_EQ(TrainingRolesToGiveBack((8 << seatWhiteA) | 1, seatBlackB),
            (8 << seatBlackA) | (8 << seatWhiteB) | (8 << seatBlackB));
}

TEST(SeatPlayers, TheBuiltInPlayersStatusNamesThePlayerWhoIsNotToMove) {
  TwoBoardPosition p;
  p.sideToMoveA = 1;  // Black is mated on A
  p.sideToMoveB = 0;
  const std::string names[5] = {"Ann", "Bob", "Cid", "Dan", "Arbiter"};
  EngineStatus status;
  EXPECT_TRUE(BuiltInStatusLines(status, p, names).empty());
  status.any = 1;
  status.boardA = 1;
  status.boardB = 2;
  EXPECT_EQ(BuiltInStatusLines(status, p, names),
            (std::vector<std::string>{"Checkmate ! (Ann on A board)", "Illegal move ! (Dan on B board)"}));
}

TEST(SeatPlayers, AnEnginesEndSilenceAndStuckMovesAreNotedOncePerStart) {
  SeatPlayers players;
  players.EngineStarting(seatBlackA, 1000);
  // Silent until its start-up time has passed, then noted once; a greeting after all lets it play.
  EXPECT_EQ(players.GreetingSeen(seatBlackA, "quiet", false, 1000 + SeatPlayers::kGreetingWaitMs - 1), "");
  EXPECT_EQ(players.GreetingSeen(seatBlackA, "quiet", false, 1000 + SeatPlayers::kGreetingWaitMs),
            "No greeting line came from quiet: its output is ignored.");
  EXPECT_EQ(players.GreetingSeen(seatBlackA, "quiet", false, 99999), "");
  EXPECT_EQ(players.GreetingSeen(seatBlackA, "quiet", true, 99999), "");
  EXPECT_EQ(players.seat[seatBlackA].phase, SeatPlayer::kPlaying);
  // Refused moves: set up again while it may be, then stuck, said once.
  EXPECT_EQ(players.MoveRefused(seatBlackA, "quiet", true), "");
  const std::string stuck = "The BlackA engine quiet is stuck: the rules refuse its moves and it can not be set up again.";
  EXPECT_EQ(players.MoveRefused(seatBlackA, "quiet", false), stuck);
  EXPECT_EQ(players.MoveRefused(seatBlackA, "quiet", false), "");
  EXPECT_EQ(players.seat[seatBlackA].refusedMoves, 3);
  EXPECT_EQ(players.seat[seatBlackA].resyncs, 1);
  const std::string ended = "The BlackA engine quiet has ended; the seat waits until the next game starts it.";
  EXPECT_EQ(players.EngineEnded(seatBlackA, "quiet"), ended);
  EXPECT_EQ(players.EngineEnded(seatBlackA, "quiet"), "");
  // A new start begins afresh.
  players.EngineStarting(seatBlackA, 5000);
  EXPECT_EQ(players.seat[seatBlackA].refusedMoves, 0);
  EXPECT_EQ(players.MoveRefused(seatBlackA, "quiet", false), stuck);
  EXPECT_EQ(players.EngineEnded(seatBlackA, "quiet"), ended);
}

// A read of the engine timer: only output from the greeting on reaches the
// pane; a refused position drops the agent; an ended engine shows all it wrote.
TEST(SeatPlayers, AReadShowsTheOutputFromTheGreetingOnAndDecidesWhatFollows) {
  SeatPlayers players;
  players.EngineStarting(seatWhiteB, 0);
  const size_t npos = std::string::npos;
  PollOutcome out = players.Polled(seatWhiteB, {"sj", "start-up talk", true, false, npos, false}, 10);
  EXPECT_EQ(out.pane, "");
  EXPECT_FALSE(out.takeMove);
  out = players.Polled(seatWhiteB, {"sj", "talk tellics set 1 Sjeng\nmove e7e5\n", true, true, 5, false}, 20);
  EXPECT_EQ(out.pane, "tellics set 1 Sjeng\nmove e7e5\n");
  EXPECT_TRUE(out.takeMove && !out.drop && out.note.empty() && out.paneLine.empty());
  out = players.Polled(seatWhiteB, {"sj", "Illegal position\n", true, true, 0, true}, 30);
  EXPECT_EQ(out.paneLine, "sj can not take the position of this game: it waits for the next game.");
  EXPECT_TRUE(out.drop && !out.takeMove);
  out = players.Polled(seatWhiteB, {"sj", "before the greeting\n", false, false, npos, false}, 40);
  EXPECT_EQ(out.pane, "before the greeting\n");
  EXPECT_EQ(out.note, "The WhiteB engine sj has ended; the seat waits until the next game starts it.");
  EXPECT_FALSE(out.takeMove);
}

// Kind 501 is one Sjeng plays and Sunsetter does not.
TEST(SeatPlayers, EnginesStartWithAGameOrJoinItUnlessTheyPlayThereOrCanNotTakeItsPosition) {
  SeatPlayers players;
  players.NewGame(501);
  players.seat[seatWhiteB].engine = kEngineSunsetter;
  players.seat[seatBlackB].engine = kEngineSjeng;
  EXPECT_FALSE(players.StartsEngine(seatWhiteB, true));
  EXPECT_TRUE(players.StartsEngine(seatBlackB, true));
  EXPECT_FALSE(players.StartsEngine(seatBlackB, false));
  using Join = SeatPlayers::Join;
  players.EngineStarting(seatBlackA, 0);
  EXPECT_EQ(players.Joining(seatBlackA, kEngineSjeng, true, true), Join::kLeave);
  EXPECT_EQ(players.Joining(seatBlackA, kEngineSjeng, false, true), Join::kStart);
  EXPECT_EQ(players.Joining(seatBlackA, kEngineSunsetter, false, true), Join::kNoPosition);
  EXPECT_EQ(players.Joining(seatBlackA, kEngineSjeng, false, false), Join::kNoPosition);
  // An ended engine, and WhiteA's analysing one, are started afresh.
  players.EngineEnded(seatBlackA, "sj");
  EXPECT_EQ(players.Joining(seatBlackA, kEngineSjeng, true, true), Join::kStart);
  players.analysing = true;
  EXPECT_EQ(players.Joining(seatWhiteA, kEngineSjeng, true, true), Join::kStart);
}

}  // namespace
