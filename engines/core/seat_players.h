#pragma once
// The seats' computer players as one model: per seat the choice, the engine
// file, the speed and the phase of its engine; and what follows a move, an
// engine's line or a partner's chat, as the lines each engine is told and the
// chat lines said for it. The guards that keep engines from talking for ever
// live here too. The play window's menus and panes only show and set this.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engines/core/engine_text.h"
#include "game/position.h"

class CKestroEngine;
class CKestroGame;
struct BpgnMove;

// Longest line an engine is told.
constexpr size_t kEngineLineLimit = 1024;
// `line` as an engine may be told it: control bytes removed, cut to the limit.
std::string CleanEngineLine(std::string_view line);

enum EngineItem { kEngineNone = 0, kEngineSjeng = 1, kEngineSunsetter = 2 };

// Which new-game kinds start Sjeng (0, 101-199, 501-599) and Sunsetter (0, 101-199).
bool KindAllows(EngineItem engine, int kind);
// The id the agent of an engine item carries: 1000 Sjeng, 2000 Sunsetter.
int EngineAgentId(EngineItem engine);
// Whether the file at `path` is taken for the item's engine: its name holds
// "sjeng" or "ruvokb", or "sunsetter", in any case.
bool PathFitsEngine(const std::string& path, EngineItem engine);
// The engine file's name ("sjeng") and folder ("/usr/games/") in `path`.
std::string EngineFileName(const std::string& path);
std::string EngineFolder(const std::string& path);
// The shortest interval of the engine timer, in ms; its interval while an
// engine analyses; its item's caption.
constexpr int kEngineTimerMinMs = 10;
constexpr int kAnalysisTimerMs = 500;
// The name the built-in player plays under, in the record and on the boards.
constexpr const char* kBuiltInPlayerName = "CompNewbie";
std::string EngineTimerCaption(int ms);

struct SeatPlayer {
  // kStarting until the engine greets (kSilent once its start-up time ran
  // out without a greeting), then kPlaying; kEnded and kStuck are said once.
  enum Phase { kOff = 0, kStarting, kSilent, kPlaying, kEnded, kStuck };
  EngineItem engine = kEngineNone;
  bool builtIn = false;  // the built-in player's role
  std::string path;      // the engine file
  int speed = 1;         // 1 lightning .. 9 very slow
  Phase phase = kOff;
  int64_t startTick = 0;
  // Since its game started: moves sent, moves the rules refused, and the
  // times the engine was set up again after a refusal.
  int movesSent = 0;
  int refusedMoves = 0;
  int resyncs = 0;
};

// A seat as the pure functions below see it at one moment.
struct EngineSeatView {
  bool hasEngine = false;   // an engine runs for it and its item is not None
  bool own = false;         // this window plays the seat
  bool byComputer = false;  // own, and played by an engine or the built-in player
  bool waitsForGo = false;  // its engine joined before its turn and waits for the next move
  std::string name;         // the engine's file name
};
using EngineSeatViews = std::array<EngineSeatView, 4>;
// A seat's engine agent as the window has it.
struct RunningEngine {
  bool present = false;     // the seat has an agent
  bool waitsForGo = false;  // it joined before its turn
  std::string name;
};

// What the engine timer reads from a seat's agent.
struct EngineRead {
  std::string name;
  std::string text;  // its output and notices since the last read
  bool running = false;
  bool greeted = false;
  size_t greetedFrom = 0;  // where its answer to the latest set-up begins in `text`; npos: nowhere yet
  bool positionRefused = false;
};
// What follows a read: text for the pane as it is, a line for the pane, a
// note for the pane and the chat; the agent dropped; its move and sayings taken.
struct PollOutcome {
  std::string pane, paneLine, note;
  bool drop = false;
  bool takeMove = false;
};

// A line for one seat's engine; with goWithHands, the engine is told to go
// and then its board's hands (the agent writes both).
struct EngineCommand {
  int seat = 0;
  std::string line;
  bool goWithHands = false;
  bool operator==(const EngineCommand&) const = default;
};

// A move of a bughouse or Coin game as the engines hear of it.
struct MoveForEngines {
  int mover = 0;            // seat
  int captured = 0;         // the captured piece, 0 for none
  int from = 0, to = 0;     // from 0 for a drop
  std::string text;         // the BPGN token
  TwoBoardPosition before;  // the hands before the move
  TwoBoardPosition after;   // the position after it
};
// What each engine is told after the move: a capture fills the other
// board's hands (except for an engine that waits for its turn), and the
// mover's opponent hears the move with the hands it was made from.
std::vector<EngineCommand> CommandsAfterMove(const MoveForEngines& move, const EngineSeatViews& seats);

// The move as the engines hear of it: `text` made from the hands
// `beforeA`/`beforeB` into `after`.
MoveForEngines HeardMove(const BpgnMove& move, const std::string& text, const int32_t* beforeA, const int32_t* beforeB,
                         const TwoBoardPosition& after);

// A text said in the chat for an engine: "sjeng (BlackA): text".
std::string EngineChatLine(const std::string& name, int seat, const std::string& text);

// What the panes and the chat say of the seats' engines.
std::string NotYourSeatNote(int seat);
std::string NoPositionNote(const std::string& name);
std::string SwitchedOffNote(int seat, const std::string& name);
std::string NotStartedNote(int seat, const std::string& name, const std::string& why);
std::string AnalysisEndedNote(const std::string& name);
// "e2e4 --> sjeng", a line sent; "KVXN <-- 1a.e5", a move the engine made;
// "Engine<--hint", a line the user typed.
std::string SentLine(const std::string& line, const std::string& name);
std::string EngineMoveLine(const std::string& token);
std::string TypedLine(const std::string& line);
// "KVX chess engines are ON now." (the built-in player), "Winboard chess engines are OFF now."
std::string EnginesOnNote(bool builtIn, bool on);

// What follows a line of an engine: a chat line (also in the engine's pane
// when `inPane`), and lines for engines.
struct SaidOutcome {
  std::string chat;
  std::vector<EngineCommand> commands;
  bool inPane = false;
};

// The built-in player's search plays the seat its rotation names after the
// last mover; the boards do not keep in step, so it is pointed at one of its
// own seats (`flags`) to move: the last-mover word that names one, the
// position's own when that already does.
int BuiltInSearchStart(const TwoBoardPosition& position, const int* flags);
// What the built-in player's status says in the chat: per board that is not
// 0, "Checkmate !" (1) or "Illegal move !" (2) with the player who is not to move.
struct EngineStatus;
std::vector<std::string> BuiltInStatusLines(const EngineStatus& status, const TwoBoardPosition& position,
                                            const std::string* names);
// What the built-in player decides in its turn for the seats in `flags`
// (`engine` made on first use, then told the seats, `level` unless 0, and
// `debug`): a tell said first, the board whose half-made move its move
// replaces, the move when the rules let it be made, and the status lines.
struct BuiltInTurn {
  std::string tell;
  int clearBoard = 0;
  bool play = false;
  int kind = 0, from = 0, to = 0, promotion = 0;
  std::vector<std::string> status;
};
BuiltInTurn TakeBuiltInTurn(std::unique_ptr<CKestroEngine>& engine, CKestroGame& game, const int* flags, int level,
                            bool debug);

// How a seat's engine is set up for a game: it plays the seat's colour
// (side 1 black, 15 white) at the seat's speed without thinking output, in
// the variant it is told (0: its own), from the hands and coin of its board.
struct EngineGameSetup {
  int post = 0;
  int level = 1;
  int side = 15;
  int variant = 0;
  std::string holdings, coin;
};

// The hotseat trainings 1-4: the engine the three other seats may get, and the user's seat.
struct TrainingPlan {
  EngineItem engine = kEngineSjeng;
  int humanSeat = seatBlackB;
};
TrainingPlan HotseatTrainingPlan(int n);
// "Hotseat : Training bughouse as BlackB with Sjengs", the training's menu item.
std::string TrainingCaption(int n);
// "Sjeng as Black on A board ? "
std::string SjengTrainingQuestion(int seat);
// "Hotseat training with Sunsetters : You will play as White on A board, Oki ? "
std::string SunsetterTrainingQuestion(int humanSeat);
// Said to the user of a Sjeng training who keeps `seat`: "You will play as
// white on A board. " for WhiteA, nothing otherwise.
std::string SjengTrainingNote(int seat);
// A Sjeng training in seat order: each seat is taken, then the user's own
// seat gets its note (maybe none) and every other seat its question.
struct TrainingStep {
  int seat = 0;
  std::string note;
  std::string question;
};
std::vector<TrainingStep> SjengTrainingSteps(int humanSeat);
// The roles (8 << seat) a training that fails at `lastSeat` gives back: the
// seats it took up to there that the window did not hold before (`ownBefore`).
int32_t TrainingRolesToGiveBack(int32_t ownBefore, int lastSeat);

class SeatPlayers {
 public:
  SeatPlayer seat[4];
  // The engine file the dialog and the analysis start from.
  std::string defaultPath;
  // The built-in player's level (100, 500, 600, 700); 0 leaves it as it is.
  int builtInLevel = 0;

  // The kind of the bughouse or Coin game under way (-1 before the first),
  // and whether WhiteA's agent serves the analysis of board A instead.
  int gameKind = -1;
  bool analysing = false;

  // A game of `kind` starts: every board's end may be said again, and tells are counted afresh.
  void NewGame(int kind);
  // The seat's engine starts with the game: it has one, the window plays the
  // seat (`own`) and the game's kind lets the engine play.
  bool StartsEngine(int seatIndex, bool own) const;
  // An engine chosen for a seat while a game is under way: left alone when
  // it `plays` there already (and serves no analysis), told it can not take
  // a position that is not bughouse or Coin or whose kind it does not play,
  // else started from the position.
  enum class Join { kLeave, kNoPosition, kStart };
  Join Joining(int seatIndex, EngineItem engine, bool plays, bool bughouseOrCoin) const;

  // The set-up of the seat's engine for a game from `position`; Sjeng plays
  // the Coin variant in a Coin game, bughouse otherwise.
  EngineGameSetup GameSetup(int seatIndex, const TwoBoardPosition& position, bool coinGame) const;
  // The seat's engine item; an engine takes the seat from the built-in player.
  void Choose(int seatIndex, EngineItem engine);
  // No computer player for any seat.
  void ChooseNone();
  // The engine items and built-in roles as they were in `before`.
  void TakeBackChoices(const SeatPlayers& before);
  // The Sunsetter training: every seat but the user's gets the engine at `path`.
  void GiveSunsetters(int humanSeat, const std::string& path);
  // The seats as the functions here see them: `ownRoles` holds 8 << seat for
  // each seat of this window, `running` the seats' agents.
  EngineSeatViews Views(int32_t ownRoles, const RunningEngine* running) const;
  // The file name of the seat's engine, "" when its item is None.
  std::string EngineName(int seatIndex) const;
  // The name the seat's computer player plays under: the built-in player's
  // when it plays the seat, else EngineName.
  std::string PlayerName(int seatIndex) const;
  // 8 << seat for each seat the built-in player plays.
  int32_t BuiltInRoles() const;
  bool AnyEngine() const;
  // "Tolvo bughouse engine are ON :WhiteA,BlackB" when `on` and it plays a
  // seat, else "Tolvo bughouse engine is OFF".
  std::string AutoMoveNote(bool on) const;

  // The seat's engine starts for a game or an analysis at `tick`: its phase,
  // counts and notes begin afresh.
  void EngineStarting(int seatIndex, int64_t tick);
  // What the engine timer finds, each as the note to say once (empty when
  // said already, or when there is nothing to say):
  // the engine has ended;
  std::string EngineEnded(int seatIndex, const std::string& name);
  // it has greeted, or not yet (noted once its start-up time has passed);
  std::string GreetingSeen(int seatIndex, const std::string& name, bool greeted, int64_t now);
  // the rules refused its move, and it was set up again or could not be.
  std::string MoveRefused(int seatIndex, const std::string& name, bool setUpAgain);
  // One read of the engine timer: its end, its greeting or a position it
  // refused, and what it wrote, turned into what its pane and the chat show.
  PollOutcome Polled(int seatIndex, const EngineRead& read, int64_t now);
  void MoveSent(int seatIndex) { ++seat[seatIndex & 3].movesSent; }
  static constexpr int64_t kGreetingWaitMs = 10000;
  // A move was made: tells are counted afresh.
  void MoveMade();

  // A result, a resignation or a partner tell of `seatIndex`'s engine.
  SaidOutcome EngineSaid(int seatIndex, const EngineSaying& saying, const EngineSeatViews& seats);
  // A chat line from `sender`, a player of another window; `names` are the
  // game's seat names.
  SaidOutcome PartnerChat(const std::string& sender, const std::string& text, const std::string* names,
                          const EngineSeatViews& seats) const;
  // A chat line of this window's user, who speaks for its seats played without a computer.
  std::vector<EngineCommand> OwnChat(const std::string& text, const EngineSeatViews& seats) const;

  // Engines that answer each other's tells could do so for ever: between two
  // moves a seat's tell is passed on once and only so many of them.
  static constexpr int kTellsPerMove = 8;

 private:
  bool resultSaid_[2] = {false, false};
  std::string lastTell_[4];
  int tellsPassed_[4] = {0, 0, 0, 0};
};
