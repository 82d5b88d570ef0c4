// The seats' computer players and what they are told.
#include "engines/core/seat_players.h"

#include <algorithm>

#include "engines/core/engine_seats.h"
#include "engines/core/kestro_engine.h"
#include "game/bytes.h"
#include "game/kestro_game.h"

namespace {

// Every command built here passes its text through CleanEngineLine and carries false in its last
// field. The bare "go" pushed in CommandsAfterMove is built directly instead, with true.
EngineCommand Tell(int seat, std::string_view line) { return {seat, CleanEngineLine(line), false}; }

// Board 1 is A; any other value, not only 2, names B.
const char* BoardName(int board) { return board == 1 ? "A" : "B"; }

// "White on A board"
std::string SeatPlace(int seat) {
  // Masking with 3 maps any seat number into the four kSeats rows. Colour 0 reads as White and any
  // other colour as Black.
  return std::string(kSeats[seat & 3].colour == 0 ? "White" : "Black") + " on " + BoardName(kSeats[seat & 3].board) +
         " board";
}

// "The WhiteA engine sjeng", as the notes name a seat's engine.
std::string SeatEngine(int seat, const std::string& name) {
  return std::string("The ") + kSeatWords[seat & 3] + " engine " + name;
}

// A partner window's engine asking its partner to go says "<name> (<seat>): go";
// the engine here is told the bare word, as from a player.
std::string TellFromPartnerChat(const std::string& text, int partner) {
  // With partner word WhiteA the marker is " (WhiteA): go", so "sjeng (WhiteA): go" becomes "go".
  // Text that is exactly the marker, with no name before it, is passed on unchanged because the
  // size must be strictly greater.
  const std::string marked = std::string(" (") + kSeatWords[partner & 3] + "): go";
  if (text.size() > marked.size() && text.compare(text.size() - marked.size(), marked.size(), marked) == 0) return "go";
  return text;
}

}  // namespace

std::string CleanEngineLine(std::string_view line) {
  // At most four times the limit is read before control bytes are stripped, so an overlong line is
  // not copied whole. What is left is then cut, so the result never exceeds kEngineLineLimit
  // bytes.
  std::string clean = bytes::WithoutControlBytes(line.substr(0, kEngineLineLimit * 4));
  if (clean.size() > kEngineLineLimit) clean.resize(kEngineLineLimit);
  return clean;
}

bool KindAllows(EngineItem engine, int kind) {
  // Any value other than Sunsetter, kEngineNone included, is checked against the Sjeng rule.
  return engine == kEngineSunsetter ? KindAllowsSunsetter(kind) : KindAllowsSjeng(kind);
}

// Only Sjeng gets 1000; every other engine value gets 2000.
int EngineAgentId(EngineItem engine) { return engine == kEngineSjeng ? 1000 : 2000; }

bool PathFitsEngine(const std::string& path, EngineItem engine) {
  // The match is a case-insensitive substring test on the whole path, folders included, so
  // "C:\Engines\SJENG.exe" fits Sjeng.
  const std::string lower = bytes::LowerAscii(path);
  const auto has = [&lower](const char* word) { return lower.find(word) != std::string::npos; };
  return engine == kEngineSjeng ? has("sjeng") || has("ruvokb") : has("sunsetter");
}

std::string EngineTimerCaption(int ms) { return "Read engine messages timer :" + std::to_string(ms); }

std::string EngineFileName(const std::string& path) {
  // Both slash kinds count: "C:\e\sjeng.exe" gives "sjeng.exe", and a path without any slash is
  // returned whole.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string EngineFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // The folder keeps its trailing slash and is empty when there is none, so EngineFolder(p) +
  // EngineFileName(p) always equals p.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<EngineCommand> CommandsAfterMove(const MoveForEngines& move, const EngineSeatViews& seats) {
  std::vector<EngineCommand> commands;
  const int board = kSeats[move.mover & 3].board;
  // Boards are numbered 1 and 2, so 3 - board gives the other one: a move on board 1 makes board 2
  // the other board.
  const int otherBoard = 3 - board;
  // A capture fills a hand of the other board: both its engines hear of it,
  // but not one that waits for its turn (some engines misread hands while
  // they play no side).
  if (move.captured != 0)
    for (int seat = 0; seat < 4; ++seat)
      if (kSeats[seat].board == otherBoard && seats[seat].hasEngine && !seats[seat].waitsForGo)
        commands.push_back(Tell(seat, HoldingsToXBoard(move.after, otherBoard)));
  const int opponent = OpponentOf(move.mover);
  const EngineSeatView& heard = seats[opponent];
  // Only the mover's opponent on the same board hears the move itself, and only when that seat is
  // ours and runs an engine.
  if (!heard.hasEngine || !heard.own) return commands;
  const std::string engineMove = BpgnToEngineText(move.text, ExtraPawnSteps(move.from, move.to));
  // An engine that joined before its turn: the move, then its turn and its
  // hands; a drop needs the hands it comes from (never empty ones: some
  // engines read empty hands in force mode wrongly).
  if (!heard.waitsForGo || move.from == 0) commands.push_back(Tell(opponent, HoldingsToXBoard(move.before, board)));
  commands.push_back(Tell(opponent, engineMove));
  // The go command skips Tell, so it is neither cleaned nor cut, and it is the only command marked
  // true.
  if (heard.waitsForGo) commands.push_back({opponent, "go", true});
  return commands;
}

// Exactly kSlots values are copied from each holdings pointer, so both must point at that many.
MoveForEngines HeardMove(const BpgnMove& move, const std::string& text, const int32_t* beforeA, const int32_t* beforeB,
                         const TwoBoardPosition& after) {
  MoveForEngines heard;
  // The mover is masked to 0..3 so it can index kSeats and the seat views directly.
  heard.mover = move.moverSeat & 3;
  heard.captured = move.captured;
  heard.from = move.from;
  heard.to = move.to;
  heard.text = text;
  std::copy(beforeA, beforeA + kSlots, heard.before.holdingsA);
  std::copy(beforeB, beforeB + kSlots, heard.before.holdingsB);
  heard.after = after;
  return heard;
}

// This is the form TellFromPartnerChat recognises on a partner's line, e.g. "sjeng (WhiteA): go".
std::string EngineChatLine(const std::string& name, int seat, const std::string& text) {
  return name + " (" + kSeatWords[seat & 3] + "): " + text;
}

std::string NotYourSeatNote(int seat) {
  return std::string(kSeatWords[seat & 3]) +
         " is not your seat: its computer player plays once you have taken it and a new game starts.";
}

std::string NoPositionNote(const std::string& name) {
  return name + " can not take the position of this game: it waits for the next game.";
}

std::string SwitchedOffNote(int seat, const std::string& name) {
  return name + " is switched off: it plays no more moves for " + kSeatWords[seat & 3] + ".";
}

std::string NotStartedNote(int seat, const std::string& name, const std::string& why) {
  return SeatEngine(seat, name) + " could not be started: " + why + ".";
}

std::string AnalysisEndedNote(const std::string& name) {
  return name + " ends its analysis: the position it analysed is no longer shown.";
}

std::string SentLine(const std::string& line, const std::string& name) { return line + " --> " + name; }

std::string EngineMoveLine(const std::string& token) { return "KVXN <-- " + token; }

std::string TypedLine(const std::string& line) { return "Engine<--" + line; }

std::string EnginesOnNote(bool builtIn, bool on) {
  return std::string(builtIn ? "KVX" : "Winboard") + " chess engines are " + (on ? "ON" : "OFF") + " now.";
}

// Both boards' result flags are cleared so each board can report its end once in the new game, and
// MoveMade resets the per-seat tell limits.
void SeatPlayers::NewGame(int kind) {
  gameKind = kind;
  analysing = false;
  resultSaid_[0] = resultSaid_[1] = false;
  MoveMade();
}

bool SeatPlayers::StartsEngine(int seatIndex, bool own) const {
  const EngineItem engine = seat[seatIndex & 3].engine;
  // A seat starts its engine only when an engine is chosen, the seat is ours, and that engine's
  // rule allows the game kind.
  return engine != kEngineNone && own && KindAllows(engine, gameKind);
}

SeatPlayers::Join SeatPlayers::Joining(int seatIndex, EngineItem engine, bool plays, bool bughouseOrCoin) const {
  const int s = seatIndex & 3;
  // A playing seat whose engine has not ended must leave first. WhiteA is the exception while
  // analysing is on; otherwise the seat starts only in a bughouse or coin game the engine allows.
  if (plays && seat[s].phase != SeatPlayer::kEnded && !(s == seatWhiteA && analysing)) return Join::kLeave;
  if (!bughouseOrCoin || !KindAllows(engine, gameKind)) return Join::kNoPosition;
  return Join::kStart;
}

EngineGameSetup SeatPlayers::GameSetup(int seatIndex, const TwoBoardPosition& position, bool coinGame) const {
  const SeatRow& row = kSeats[seatIndex & 3];
  EngineGameSetup setup;
  setup.level = seat[seatIndex & 3].speed;
  setup.side = row.colour == 1 ? 1 : 15;
  // Only Sjeng gets a variant: 5 in a coin game, 1 otherwise. Other engines keep the setup's own
  // value.
  if (seat[seatIndex & 3].engine == kEngineSjeng) setup.variant = coinGame ? 5 : 1;
  setup.holdings = HoldingsToXBoard(position, row.board);
  setup.coin = CoinToXBoard(position, row.board);
  return setup;
}

void SeatPlayers::Choose(int seatIndex, EngineItem engine) {
  // Choosing an engine turns the built-in player off for that seat.
  seat[seatIndex & 3].engine = engine;
  seat[seatIndex & 3].builtIn = false;
}

void SeatPlayers::ChooseNone() {
  for (SeatPlayer& s : seat) s.engine = kEngineNone, s.builtIn = false;
}

// Only the engine choice and the built-in flag are restored; paths, phases and counters stay as
// they are.
void SeatPlayers::TakeBackChoices(const SeatPlayers& before) {
  for (int s = 0; s < 4; ++s) {
    seat[s].engine = before.seat[s].engine;
    seat[s].builtIn = before.seat[s].builtIn;
  }
}

// The human seat keeps its choice and path, while the three others get Sunsetter and the path. A
// humanSeat outside 0..3 gives all four seats Sunsetter, and built-in flags are left untouched.
void SeatPlayers::GiveSunsetters(int humanSeat, const std::string& path) {
  defaultPath = path;
  for (int s = 0; s < 4; ++s) {
    if (s == humanSeat) continue;
    seat[s].path = path;
    seat[s].engine = kEngineSunsetter;
  }
}

// Seat s is bit 8 << s in the roles mask, so bits 3 to 6 cover the four seats. running must hold
// four entries.
EngineSeatViews SeatPlayers::Views(int32_t ownRoles, const RunningEngine* running) const {
  EngineSeatViews views;
  for (int s = 0; s < 4; ++s) {
    EngineSeatView& view = views[s];
    view.hasEngine = running[s].present && seat[s].engine != kEngineNone;
    view.own = (ownRoles & (8 << s)) != 0;
    // A seat of ours counts as computer-played when an engine runs there or the built-in player
    // has it.
    view.byComputer = view.own && (view.hasEngine || seat[s].builtIn);
    view.waitsForGo = running[s].present && running[s].waitsForGo;
    // A running engine reports its own name; otherwise the file name of the configured path is
    // used.
    view.name = running[s].present ? running[s].name : EngineFileName(seat[s].path);
  }
  return views;
}

std::string SeatPlayers::EngineName(int seatIndex) const {
  const SeatPlayer& s = seat[seatIndex & 3];
  return s.engine == kEngineNone ? std::string() : EngineFileName(s.path);
}

std::string SeatPlayers::PlayerName(int seatIndex) const {
  return seat[seatIndex & 3].builtIn ? kBuiltInPlayerName : EngineName(seatIndex);
}

int32_t SeatPlayers::BuiltInRoles() const {
  int32_t roles = 0;
  for (int s = 0; s < 4; ++s)
    if (seat[s].builtIn) roles |= 8 << s;
  return roles;
}

bool SeatPlayers::AnyEngine() const {
  for (const SeatPlayer& s : seat)
    if (s.engine != kEngineNone) return true;
  return false;
}

std::string SeatPlayers::AutoMoveNote(bool on) const {
  std::string seats;
  // Seats are listed in the order WhiteA, BlackB, BlackA, WhiteB, joined by commas, e.g. built-in
  // at WhiteA and BlackA gives "WhiteA,BlackA".
  for (int s : {seatWhiteA, seatBlackB, seatBlackA, seatWhiteB})
    if (seat[s].builtIn) seats += std::string(seats.empty() ? "" : ",") + kSeatWords[s];
  // OFF is reported both when on is false and when no seat has the built-in player.
  return on && !seats.empty() ? "Tolvo bughouse engine are ON :" + seats : "Tolvo bughouse engine is OFF";
}

void SeatPlayers::EngineStarting(int seatIndex, int64_t tick) {
  SeatPlayer& s = seat[seatIndex & 3];
  s.phase = SeatPlayer::kStarting;
  s.startTick = tick;
  // Each start clears the refused, sent and resync counters, so they only count the current run.
  s.refusedMoves = s.movesSent = s.resyncs = 0;
}

std::string SeatPlayers::EngineEnded(int seatIndex, const std::string& name) {
  SeatPlayer& s = seat[seatIndex & 3];
  // An engine already marked ended gives an empty note, so the end is reported once per run.
  if (s.phase == SeatPlayer::kEnded) return {};
  s.phase = SeatPlayer::kEnded;
  return SeatEngine(seatIndex, name) + " has ended; the seat waits until the next game starts it.";
}

// A greeting moves a Starting or Silent seat to Playing and returns nothing. Without one, a
// Starting seat turns Silent once now - startTick reaches kGreetingWaitMs, and the note is
// returned only at that change.
std::string SeatPlayers::GreetingSeen(int seatIndex, const std::string& name, bool greeted, int64_t now) {
  SeatPlayer& s = seat[seatIndex & 3];
  const bool waiting = s.phase == SeatPlayer::kStarting || s.phase == SeatPlayer::kSilent;
  if (greeted) {
    if (waiting) s.phase = SeatPlayer::kPlaying;
    return {};
  }
  if (s.phase != SeatPlayer::kStarting || now - s.startTick < kGreetingWaitMs) return {};
  s.phase = SeatPlayer::kSilent;
  return "No greeting line came from " + name + ": its output is ignored.";
}

PollOutcome SeatPlayers::Polled(int seatIndex, const EngineRead& read, int64_t now) {
  PollOutcome out;
  // A stopped engine shows its whole text and gets the one-time ended note; nothing further is
  // checked.
  if (!read.running) {
    out.pane = read.text;
    out.note = EngineEnded(seatIndex, read.name);
    return out;
  }
  // Output before the engine's greeting never reaches the pane.
  if (read.greetedFrom != std::string::npos) out.pane = read.text.substr(read.greetedFrom);
  out.paneLine = GreetingSeen(seatIndex, read.name, read.greeted, now);
  // No move is taken from an engine that has not greeted.
  if (!read.greeted) return out;
  if (read.positionRefused) {
    // Once the engine has greeted, GreetingSeen returns an empty line, so this note loses nothing.
    out.paneLine = NoPositionNote(read.name);
    out.drop = true;
    return out;
  }
  out.takeMove = true;
  return out;
}

std::string SeatPlayers::MoveRefused(int seatIndex, const std::string& name, bool setUpAgain) {
  SeatPlayer& s = seat[seatIndex & 3];
  // Every refusal is counted; a refusal that could be met by setting the engine up again counts as
  // a resync and gives no note.
  ++s.refusedMoves;
  if (setUpAgain) {
    ++s.resyncs;
    return {};
  }
  // The stuck note is given once; later refusals only raise the count.
  if (s.phase == SeatPlayer::kStuck) return {};
  s.phase = SeatPlayer::kStuck;
  return SeatEngine(seatIndex, name) + " is stuck: the rules refuse its moves and it can not be set up again.";
}

// Clearing the last tell and the count lets each new move pass up to kTellsPerMove fresh partner
// tells.
void SeatPlayers::MoveMade() {
  for (int s = 0; s < 4; ++s) {
    lastTell_[s].clear();
    tellsPassed_[s] = 0;
  }
}

SaidOutcome SeatPlayers::EngineSaid(int seatIndex, const EngineSaying& saying, const EngineSeatViews& seats) {
  SaidOutcome out;
  const int s = seatIndex & 3;
  const int board = kSeats[s].board;
  const std::string who = SeatEngine(s, seats[s].name);
  switch (saying.kind) {
    case EngineSaying::Result:
    case EngineSaying::Resign:
      // Boards 1 and 2 use flags 0 and 1, and only the first result or resignation per board is
      // passed on until NewGame.
      if (resultSaid_[board - 1]) return out;
      resultSaid_[board - 1] = true;
      out.inPane = true;
      out.chat =
          saying.kind == EngineSaying::Result
              ? who + " says the game on board " + BoardName(board) + " is over: " + saying.text
              : who + " resigns the game on board " + BoardName(board) + ": " + (kSeats[s].colour == 0 ? "0-1" : "1-0");
      return out;
    case EngineSaying::PartnerTell: {
      // A tell repeating the seat's last one, or beyond kTellsPerMove since the last move, is
      // dropped silently.
      if (saying.text == lastTell_[s] || tellsPassed_[s] >= kTellsPerMove) return out;
      lastTell_[s] = saying.text;
      ++tellsPassed_[s];
      const int partner = PartnerOf(s);
      // The tell goes as a ptell to an engine partner on a seat of ours; any other partner reads
      // it in the chat.
      if (seats[partner].hasEngine && seats[partner].own) {
        out.commands.push_back(Tell(partner, "ptell " + saying.text));
        // An engine partner does not answer that: two engines that both wait
        // to be told to go would wait for ever.
        if (TellAsksForGo(saying.text)) out.commands.push_back(Tell(s, "ptell go"));
        return out;
      }
      // A player partner reads it in the chat and the partner line.
      out.chat = EngineChatLine(seats[s].name, s, saying.text);
      return out;
    }
    case EngineSaying::None:
      return out;
  }
  return out;
}

SaidOutcome SeatPlayers::PartnerChat(const std::string& sender, const std::string& text, const std::string* names,
                                     const EngineSeatViews& seats) const {
  SaidOutcome out;
  if (sender.empty()) return out;
  for (int s = 0; s < 4; ++s) {
    const int partner = PartnerOf(s);
    // A seat is told only if it runs our engine, its partner is not played by a computer, and the
    // partner's name equals the sender. names must hold four entries.
    if (!seats[s].hasEngine || !seats[s].own || seats[partner].byComputer || names[partner] != sender) continue;
    // An empty line sends no ptell but is still checked for a go request.
    if (!text.empty()) out.commands.push_back(Tell(s, "ptell " + TellFromPartnerChat(text, partner)));
    // The partner's line carries its engine's tell when it has one: such a
    // tell asking for "go" is answered for that engine, which can not; the
    // answer is said as the engine's.
    if (TellAsksForGo(text)) out.chat = EngineChatLine(seats[s].name, s, "go");
  }
  return out;
}

std::vector<EngineCommand> SeatPlayers::OwnChat(const std::string& text, const EngineSeatViews& seats) const {
  std::vector<EngineCommand> commands;
  // Our line goes only to engine seats of ours whose partner is also ours and played by a person.
  if (text.empty()) return commands;
  for (int s = 0; s < 4; ++s) {
    const int partner = PartnerOf(s);
    if (seats[s].hasEngine && seats[s].own && seats[partner].own && !seats[partner].byComputer)
      commands.push_back(Tell(s, "ptell " + text));
  }
  return commands;
}

// Returns the seat to treat as the last mover so that NextSeat after it is flagged and has its
// side to move. The real last mover is tried first, the fixed order after that, and the real last
// mover again when nothing fits.
int BuiltInSearchStart(const TwoBoardPosition& p, const int* flags) {
  const bool toMove[4] = {p.sideToMoveA == 0, p.sideToMoveA != 0, p.sideToMoveB == 0, p.sideToMoveB != 0};
  const int named = CKestroEngine::NextSeat(p.lastMoverSeat);
  if (flags[named] && toMove[named]) return p.lastMoverSeat;
  for (int last : {seatBlackA, seatWhiteA, seatWhiteB, seatBlackB}) {
    const int seat = CKestroEngine::NextSeat(last);
    if (flags[seat] && toMove[seat]) return last;
  }
  return p.lastMoverSeat;
}

std::vector<std::string> BuiltInStatusLines(const EngineStatus& status, const TwoBoardPosition& p,
                                            const std::string* names) {
  std::vector<std::string> lines;
  // Lines are made only when any is exactly 1.
  if (status.any != 1) return lines;
  for (int board = 1; board <= 2; ++board) {
    const int state = board == 1 ? status.boardA : status.boardB;
    // A board state of 1 reads as checkmate and any other nonzero state as an illegal move.
    if (state == 0) continue;
    const int toMove = board == 1 ? p.sideToMoveA : p.sideToMoveB;
    // The seat named is SeatOf the colour opposite the side to move on that board.
    lines.push_back(std::string(state == 1 ? "Checkmate !" : "Illegal move !") + " (" +
                    names[SeatOf(board, toMove == 0 ? 1 : 0)] + " on " + BoardName(board) + " board)");
  }
  return lines;
}

BuiltInTurn TakeBuiltInTurn(std::unique_ptr<CKestroEngine>& engine, CKestroGame& game, const int* flags, int level,
                            bool debug) {
  // The engine is made once and kept by the caller; later turns only copy the four seat flags into
  // it.
  if (!engine)
    engine = std::make_unique<CKestroEngine>(game.Position, flags[0], flags[1], flags[2], flags[3]);
  else
    std::copy(flags, flags + 4, engine->SeatFlags);
  // Level 0 keeps the engine's current level.
  if (level != 0) engine->Level = level;
  engine->DebugFlag = debug ? 1 : 0;
  BuiltInTurn turn;
  EngineResultMove result;
  EngineStatus status;
  TwoBoardPosition position = game.Position;
  // Only a copy of the position gets the changed last mover; the game's own position is left as it
  // was.
  if (engine->Level == elSearch) position.lastMoverSeat = BuiltInSearchStart(position, flags);
  engine->ChooseMove(result, position, status, turn.tell);
  // A move is read only when no board has a status and the engine returned a nonzero kind.
  if (status.any == 0 && result.kind != 0) {
    // clearBoard is 2 when SquareOwner gives 2 or more, and 1 otherwise.
    turn.clearBoard = game.SquareOwner(result.kind, result.from, game.Position) >= 2 ? 2 : 1;
    // The move is played only if CountMoves finds it.
    turn.play = game.CountMoves(result.kind, result.from, result.to) != 0;
    turn.kind = result.kind, turn.from = result.from, turn.to = result.to, turn.promotion = result.promotion;
  }
  // A board in mate or with a king to take is said; no move is made then.
  turn.status = BuiltInStatusLines(status, game.Position, game.PlayerNames);
  return turn;
}

TrainingPlan HotseatTrainingPlan(int n) {
  // n of 1 or 2 trains against Sjengs and any larger n against Sunsetters. Odd n seats the human
  // at BlackB and even n at WhiteA, e.g. n 3 gives Sunsetters with the human at BlackB.
  return {n <= 2 ? kEngineSjeng : kEngineSunsetter, n % 2 == 1 ? seatBlackB : seatWhiteA};
}

std::string TrainingCaption(int n) {
  const TrainingPlan plan = HotseatTrainingPlan(n);
  return std::string("Hotseat : Training bughouse as ") + kSeatWords[plan.humanSeat] + " with " +
         (plan.engine == kEngineSjeng ? "Sjengs" : "Sunsetters");
}

std::string SjengTrainingQuestion(int seat) { return "Sjeng as " + SeatPlace(seat) + " ? "; }

// Only the WhiteA seat gets a note; every other seat gets an empty string.
std::string SjengTrainingNote(int seat) { return seat == seatWhiteA ? "You will play as white on A board. " : ""; }

// Each of the four seats gets one step: the human's carries the note, each other seat carries its
// question.
std::vector<TrainingStep> SjengTrainingSteps(int humanSeat) {
  std::vector<TrainingStep> steps;
  for (int s = 0; s < 4; ++s)
    steps.push_back(s == humanSeat ? TrainingStep{s, SjengTrainingNote(s), ""}
                                   : TrainingStep{s, "", SjengTrainingQuestion(s)});
  return steps;
}

int32_t TrainingRolesToGiveBack(int32_t ownBefore, int lastSeat) {
  int32_t roles = 0;
  // Sets the bits for seats 0..lastSeat, then removes those owned before. Example: lastSeat 1
  // gives 8|16 = 24, and ownBefore 8 leaves 16. A negative lastSeat gives 0.
  for (int s = 0; s <= lastSeat && s < 4; ++s) roles |= 8 << s;
  return roles & ~ownBefore;
}

std::string SunsetterTrainingQuestion(int humanSeat) {
  return "Hotseat training with Sunsetters : You will play as " + SeatPlace(humanSeat) + ", Oki ? ";
}
