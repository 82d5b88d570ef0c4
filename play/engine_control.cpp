// The seats' computer players in the play window: agents, panes, the engine
// timer, the built-in player's turn, the analysis and the trainings.
#include "play/engine_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engines/core/engine_seats.h"
#include "engines/core/kestro_engine.h"
#include "engines/xboard_engine_agent.h"
#include "net/core/client_processor.h"
#include "net/core/frame.h"
#include "play/move_road.h"
#include "play/panes.h"
#include "play/play_window.h"
#include "platform/dialogs.h"
#include "platform/text_codec.h"

namespace {

using Answer = Dialogs::Answer;

// The size cap handed to the panes helpers for every seat's engine pane.
constexpr int kPaneLimit = 1 << 20;
// The title of every training message box.
const QString kTraining = QStringLiteral("Hotseat bughouse training");

}  // namespace

// Every seat starts with the default Sjeng path. Each seat's Send button captures its seat number
// by value.
EngineControl::EngineControl(TfrmKestrovane& window) : w_(window) {
  seats_.defaultPath = DefaultPathFor(kSjeng);
  for (SeatPlayer& s : seats_.seat) s.path = seats_.defaultPath;
  BuildMenu();
  for (int seat = 0; seat < 4; ++seat)
    QObject::connect(w_.btnXBoardEngineSend[seat], &QPushButton::clicked, &w_, [this, seat] { SendToEngineClick(seat); });
  QObject::connect(w_.chbTestAutoMove, &QCheckBox::clicked, &w_, &TfrmKestrovane::chbTestAutoMoveClick);
  QObject::connect(w_.btnAnalyzePositionA, &QPushButton::clicked, &w_, &TfrmKestrovane::btnAnalyzePositionAClick);
  QObject::connect(w_.btnEngineForAnalysis, &QPushButton::clicked, &w_, &TfrmKestrovane::btnEngineForAnalysisClick);
}

EngineControl::~EngineControl() = default;

// Empty text sends nothing, so callers may pass on outcomes whose chat is empty.
void EngineControl::Talk(const std::string& text) {
  if (!text.empty()) w_.Net().SendToServer(net::ChatFrame(w_.OwnHandle, text));
}

bool EngineControl::ComputerPlayerChosen(int seat) {
  // A seat that is not the window's only gets a chat note. Otherwise a computer player can play
  // only while a game exists, the model has a game kind (NewGame set one), and DeleteAgents has
  // not stopped the engines.
  if (!SeatIsOwn(seat)) {
    w_.AddChatLine(NotYourSeatNote(seat));
    return false;
  }
  return w_.Game() && seats_.gameKind >= 0 && !w_.EnginesStopped;
}

void EngineControl::StopSeatEngine(int seat) {
  // Seat 0's agent is not stopped here while it analyses board A. The note is written before reset
  // because it reads the agent's name.
  if (!agents_[seat] || (seat == 0 && seats_.analysing)) return;
  AddPaneLine(seat, SwitchedOffNote(seat, agents_[seat]->Name));
  agents_[seat].reset();
}

std::string EngineControl::SeatEngineName(int seat) const { return seats_.PlayerName(seat); }

// Seat s is owned when bit 8 << s of OwnRoles is set: seat 2 is bit 32, and seat 6 is masked to
// seat 2.
bool EngineControl::SeatIsOwn(int seat) const { return (w_.OwnRoles & (8 << (seat & 3))) != 0; }

EngineSeatViews EngineControl::Views() const {
  // Seats without an agent keep a default RunningEngine entry.
  RunningEngine running[4];
  for (int seat = 0; seat < 4; ++seat)
    if (const CXBoardEngineAgent* agent = agents_[seat].get())
      running[seat] = {true, agent->GoAfterNextMove, agent->Name};
  return seats_.Views(w_.OwnRoles, running);
}

void EngineControl::Send(const std::vector<EngineCommand>& commands) {
  for (const EngineCommand& c : commands) {
    // The seat is masked to 0 to 3. A command for a seat without an agent, or sent when no game
    // exists, is dropped.
    CXBoardEngineAgent* agent = agents_[c.seat & 3].get();
    if (!agent || !w_.Game()) continue;
    if (c.goWithHands) {
      // The agent builds this text itself from the position and the seat's board, and its output
      // goes to the pane unchanged.
      AppendToPane(c.seat, agent->GoWithHands(w_.Game()->Position, kSeats[c.seat & 3].board));
      continue;
    }
    agent->Send(c.line);
    AddPaneLine(c.seat, SentLine(c.line, agent->Name));
  }
}

// ---------------------------------------------------------------------------
// Panes.

void EngineControl::AppendToPane(int seat, const std::string& text) {
  panes::AppendCapped(w_.reXBoardEngine[seat], text, kPaneLimit);
}

void EngineControl::AddPaneLine(int seat, const std::string& line) {
  panes::AddCappedLine(w_.reXBoardEngine[seat], line, kPaneLimit);
}

void EngineControl::Note(int seat, const std::string& note) {
  AddPaneLine(seat, note);
  Talk(note);
}

// ---------------------------------------------------------------------------
// Game start.

bool EngineControl::AgentRuns(int seat, const std::string& path, int id) const {
  // Both path and id must match. A different engine at the same path, or the same engine at
  // another path, counts as not running.
  return agents_[seat] && agents_[seat]->Path == path && agents_[seat]->Id == id;
}

CXBoardEngineAgent& EngineControl::NewAgent(int seat, int id, const std::string& path) {
  // Stopping the old one never blocks, so the new engine need not wait for it.
  if (!AgentRuns(seat, path, id)) {
    // A matching agent is kept, not restarted. Any other agent is destroyed by this assignment.
    agents_[seat] = std::make_unique<CXBoardEngineAgent>(id, EngineFolder(path), EngineFileName(path));
    agents_[seat]->Path = path;
  }
  return *agents_[seat];
}

CXBoardEngineAgent* EngineControl::StartSeatAgent(int seat) {
  const SeatPlayer& s = seats_.seat[seat];
  // Seat 0's agent now plays the game, so analysis mode ends for it.
  if (seat == 0) seats_.analysing = false;
  // Another engine chosen for the seat replaces the old one.
  CXBoardEngineAgent& agent = NewAgent(seat, EngineAgentId(s.engine), s.path);
  // A nonzero Start result means failure: the StartError is noted in the pane and chat, and the
  // agent is dropped.
  if (agent.Start() != 0) {
    Note(seat, NotStartedNote(seat, agent.Name, agent.StartError));
    agents_[seat].reset();
    return nullptr;
  }
  // Callers check that a game exists. The setup depends on the seat, the position and whether the
  // game is a coin game.
  agent.SetUpFor(seats_.GameSetup(seat, w_.Game()->Position, w_.Game()->GameKind == gkCoin));
  return &agent;
}

void EngineControl::StartEngines(int kind) {
  CKestroGame* game = w_.Game();
  if (!game) return;
  // Clears the stop that DeleteAgents set, so engines may join again.
  w_.EnginesStopped = 0;
  seats_.NewGame(kind);
  for (int seat = 0; seat < 4; ++seat) {
    seats_.EngineStarting(seat, TfrmKestrovane::TickCount10ms());
    w_.reXBoardEngine[seat]->clear();
    // An engine starts only where the model says so for an owned seat; StartSeatAgent may still
    // return null on failure.
    CXBoardEngineAgent* agent = seats_.StartsEngine(seat, SeatIsOwn(seat)) ? StartSeatAgent(seat) : nullptr;
    if (agent)
      AppendToPane(seat, agent->InitGame());
    else
      agents_[seat].reset();  // a seat without an engine in this game keeps none from the last one
  }
  // The engine timer's interval is the data of the chosen timer menu item.
  TfrmKestrovane::SetTimerInterval(w_.timerXBoardEngine, w_.mnuiXBoardChessEngineTimer->data().toInt());
  // ServerAppliedMove takes the hands before a move from heard_, so it must hold the starting
  // position.
  heard_ = game->Position;
  if (EngineRolesMask() != 0) BuiltInPlaysNow();
}

// Ticks the auto-move box and runs its click handler as if the user had clicked it, then asks for
// the computer's turn.
void EngineControl::BuiltInPlaysNow() {
  w_.chbTestAutoMove->setChecked(true);
  AutoMoveClicked();
  w_.PostComputerTurn();
}

void EngineControl::JoinGameUnderWay(int seat) {
  CKestroGame* game = w_.Game();
  if (!game || seats_.gameKind < 0 || w_.EnginesStopped || !SeatIsOwn(seat)) return;
  const SeatPlayer& s = seats_.seat[seat];
  // The engine already plays only when an agent for this very engine and path exists and reports
  // Running.
  const bool plays = AgentRuns(seat, s.path, EngineAgentId(s.engine)) && agents_[seat]->Running;
  switch (seats_.Joining(seat, s.engine, plays, game->GameKind == gkBughouse || game->GameKind == gkCoin)) {
    case SeatPlayers::Join::kLeave:
      return;
    case SeatPlayers::Join::kNoPosition:
      agents_[seat].reset();
      // The model says the engine cannot be given the position under way, so the seat keeps no
      // agent and its pane says which engine file it was.
      AddPaneLine(seat, NoPositionNote(EngineFileName(s.path)));
      return;
    case SeatPlayers::Join::kStart:
      // The start tick is recorded before starting; a started agent is then given the position and
      // the seat's board.
      seats_.EngineStarting(seat, TfrmKestrovane::TickCount10ms());
      if (CXBoardEngineAgent* agent = StartSeatAgent(seat))
        AppendToPane(seat, agent->InitPosition(game->Position, kSeats[seat].board));
  }
}

void EngineControl::DeleteComputerPlayer() { builtIn_.reset(); }

void EngineControl::DeleteAgents() {
  for (auto& agent : agents_) agent.reset();
  // While this is set, ComputerPlayerChosen and JoinGameUnderWay refuse, until StartEngines or
  // AnalyzePositionA clears it.
  w_.EnginesStopped = 1;
}

// ---------------------------------------------------------------------------
// The built-in player's turn.

void EngineControl::ComputerPlayerTurn() {
  CKestroGame* game = w_.Game();
  if (!game) return;
  int flags[4] = {};
  // Flag 1 marks an owned seat that the built-in player plays.
  for (int seat = 0; seat < 4; ++seat) flags[seat] = SeatIsOwn(seat) && seats_.seat[seat].builtIn ? 1 : 0;
  // The debug menu item can be null, which counts as unchecked.
  const bool debug = mnuiDebugComputerThinking001 && mnuiDebugComputerThinking001->isChecked();
  const BuiltInTurn turn = TakeBuiltInTurn(builtIn_, *game, flags, seats_.builtInLevel, debug);
  Talk(turn.tell);
  // The move replaces a half-made one of its board, whose frame the drawing
  // after the move would otherwise show again.
  if (turn.clearBoard != 0) (turn.clearBoard == 2 ? w_.SelectionB : w_.SelectionA) = MoveSelection{};
  if (turn.play) w_.PlayOrSendMove(turn.kind, turn.from, turn.to, turn.promotion);
  // Playing the move can end or replace the game; the status lines are said only for the same
  // game.
  if (w_.Game() != game) return;
  for (const std::string& line : turn.status) Talk(line);
}

// ---------------------------------------------------------------------------
// The engine timer.

void EngineControl::PollEngines() {
  const int64_t now = TfrmKestrovane::TickCount10ms();
  // One time stamp serves every seat, and the loop stops as soon as a seat's move has left no
  // game.
  for (int seat = 0; seat < 4 && w_.Game(); ++seat) PollSeat(seat, now);
}

void EngineControl::PollSeat(int seat, int64_t now) {
  CXBoardEngineAgent* agent = agents_[seat].get();
  // An agent whose seat has ended is neither read nor timed.
  if (!agent || seats_.seat[seat].phase == SeatPlayer::kEnded) return;
  std::string text;
  const std::string move = agent->ReadMove(text);
  // The model decides what the pane and chat get, whether the agent is dropped, and whether the
  // move and sayings are taken.
  const PollOutcome read = seats_.Polled(seat,
                                         {agent->Name, std::move(text), agent->Running != 0, agent->Greeted(),
                                          agent->GreetedFrom(), agent->PositionRefused},
                                         now);
  AppendToPane(seat, read.pane);
  AddPaneLine(seat, read.paneLine);
  Note(seat, read.note);
  if (read.drop) agents_[seat].reset();
  if (!read.takeMove) return;
  // The sayings are taken from the agent before the move is played, since playing it can end the
  // engine.
  const std::vector<EngineSaying> said = agent->TakeSayings();
  const CKestroGame* game = w_.Game();
  if (!move.empty()) PlayEngineMove(seat, *agent, move);
  // The move may have started another game, closed the window or ended the engine.
  if (w_.Game() != game || agents_[seat].get() != agent) return;
  for (const EngineSaying& saying : said) {
    const SaidOutcome out = seats_.EngineSaid(seat, saying, Views());
    // A saying meant for the pane goes to both pane and chat; any other saying goes only to the
    // chat.
    out.inPane ? Note(seat, out.chat) : Talk(out.chat);
    Send(out.commands);
  }
}

void EngineControl::PlayEngineMove(int seat, CXBoardEngineAgent& agent, const std::string& move) {
  // WhiteA's engine plays only in a network game.
  if (seat == seatWhiteA && !w_.InNetworkGame()) return;
  // A seat the window left is played by whoever sits there now.
  if (!move_road::SeatMayMove(w_, seat)) {
    AddPaneLine(seat, NotYourSeatNote(seat));
    return;
  }
  CKestroGame& g = *w_.Game();
  // An empty token means the move did not fit the game.
  const std::string token = EngineMoveToken(g, seat, move);
  if (token.empty()) {
    // Read before RefuseMove, so the note tells whether a fresh setup was still due when the move
    // came.
    const bool setUpAgain = agent.ResyncsLeft() > 0;
    AppendToPane(seat, agent.RefuseMove(move, g.Position, kSeats[seat].board));
    Note(seat, seats_.MoveRefused(seat, agent.Name, setUpAgain));
    return;
  }
  // An accepted move is recorded in the agent, the model and the pane before it is played or sent.
  agent.MoveAccepted();
  seats_.MoveSent(seat);
  AddPaneLine(seat, EngineMoveLine(token));
  move_road::PlayOrSendToken(w_, token, seat);
}

// ---------------------------------------------------------------------------
// Chat and moves the engines hear of.

void EngineControl::ChatArrived(const std::string& sender, const std::string& text) {
  const CKestroGame* game = w_.Game();
  // Own lines are passed on where they are made.
  if (!game || sender == w_.OwnPlayer.name) return;
  const SaidOutcome out = seats_.PartnerChat(sender, text, game->PlayerNames, Views());
  Send(out.commands);
  // Sending commands can change the game, so the chat line is said only when the game is the same.
  if (w_.Game() == game) Talk(out.chat);
}

void EngineControl::OwnChatLine(const std::string& text) { Send(seats_.OwnChat(text, Views())); }

void EngineControl::TellComputerPlayers(const net::RelayedMove& move) {
  // A relay without a move tells nothing; the hands before the move come with the relay.
  if (move.move) AfterMove(*move.move, move.text, move.holdingsBeforeA, move.holdingsBeforeB);
}

void EngineControl::ServerAppliedMove(const BpgnMove& move, const std::string& text) {
  // For the server's own move, the hands before it are the ones last heard, kept in heard_.
  AfterMove(move, text, heard_.holdingsA, heard_.holdingsB);
}

void EngineControl::AfterMove(const BpgnMove& move, const std::string& text, const int32_t* holdingsBeforeA,
                              const int32_t* holdingsBeforeB) {
  CKestroGame* game = w_.Game();
  if (!game) return;
  seats_.MoveMade();
  // The built-in player is prompted after every move, while a seat has it and auto-move is on.
  if (EngineRolesMask() != 0 && w_.chbTestAutoMove->isChecked()) w_.PostComputerTurn();
  if (seats_.AnyEngine())
    Send(CommandsAfterMove(HeardMove(move, text, holdingsBeforeA, holdingsBeforeB, game->Position), Views()));
  // Updated after every move, so the next ServerAppliedMove sees the right hands before it.
  heard_ = game->Position;
}

// ---------------------------------------------------------------------------
// Analysis of board A.

void EngineControl::AnalyzePositionA() {
  CKestroGame* game = w_.Game();
  if (!game) return;
  w_.reXBoardEngine[0]->clear();
  seats_.EngineStarting(0, TfrmKestrovane::TickCount10ms());
  // Seat 0's agent is replaced only when it is missing or runs another file. An agent with the
  // same path is reused as it is, without a new Start.
  if (!agents_[0] || agents_[0]->Path != seats_.defaultPath) NewAgent(0, 1000, seats_.defaultPath).Start();
  CXBoardEngineAgent& agent = *agents_[0];
  // While set, StopSeatEngine leaves seat 0's agent running, and a game start clears it again.
  seats_.analysing = true;
  // The analysis is built from board A and the variant named in the combo box.
  agent.Analysis = AnalysisOfBoardA(game->Position, FromQString(w_.cbo_ChessVariant->currentText()));
  AppendToPane(0, agent.InitAnalysis());
  TfrmKestrovane::SetTimerInterval(w_.timerXBoardEngine, kAnalysisTimerMs);
  w_.EnginesStopped = 0;
}

void EngineControl::AnalysisOutOfView() {
  if (!seats_.analysing) return;
  seats_.analysing = false;
  // Ending the analysis drops seat 0's agent, if it has one.
  if (!agents_[0]) return;
  AddPaneLine(0, AnalysisEndedNote(agents_[0]->Name));
  agents_[0].reset();
}

// Shows only the engine file dialog; whether a file was chosen is not used.
void EngineControl::ChooseEngineForAnalysis() { ChooseEngineExe(); }

// ---------------------------------------------------------------------------
// Hotseat training.

bool EngineControl::Ask(const QString& question) {
  // Only Yes counts, and only when the game still exists after the modal box.
  return AppDialogs().Message(&w_, kTraining, question, {Answer::Yes, Answer::No}, Answer::Yes) == Answer::Yes &&
         w_.Game();
}

void EngineControl::Tell(const std::string& text) {
  AppDialogs().Message(&w_, kTraining, ToQString(text), {Answer::Ok}, Answer::Ok);
}

bool EngineControl::TrainingEngineMissing(const std::string& path) {
  // An empty problem means the file can be started; any other problem is told to the user.
  const std::string problem = CXBoardEngineAgent::FileProblem(path);
  if (!problem.empty()) Tell("The training can not start its engine: " + problem + ".");
  return !problem.empty();
}

void EngineControl::HotseatTraining(int n) {
  if (!w_.Game()) return;
  const TrainingPlan plan = HotseatTrainingPlan(n);
  if (plan.engine == kSjeng) {
    // What the training changes, to be put back when an engine is missing.
    const int32_t ownBefore = w_.OwnRoles;
    const SeatPlayers before = seats_;
    for (const TrainingStep& step : SjengTrainingSteps(plan.humanSeat)) {
      // Each step takes its seat's role. The game is checked after every call and dialog, because
      // any of them can end it.
      if (w_.Game()) w_.Net().TakeRole(step.seat);
      if (!w_.Game()) return;
      if (!step.note.empty()) Tell(step.note);
      if (!step.question.empty() && Ask(ToQString(step.question))) {
        if (TrainingEngineMissing(seats_.seat[step.seat].path)) {
          if (!w_.Game()) return;
          // The model's choices go back to how they were, the roles the training took are given
          // back, and the menus are redrawn.
          seats_.TakeBackChoices(before);
          const int32_t giveBack = TrainingRolesToGiveBack(ownBefore, step.seat);
          for (int s = 0; s < 4; ++s)
            if (giveBack & (8 << s)) w_.Net().AbandonRole(s);
          Show(true);
          return;
        }
        SetSeatEngine(step.seat, kSjeng, true);
      }
      if (!w_.Game()) return;
    }
  } else {
    const std::string sunsetter =
        PathFitsEngine(seats_.defaultPath, kSunsetter) ? seats_.defaultPath : DefaultPathFor(kSunsetter);
    // Without its engines the training would be three seats that never move.
    if (TrainingEngineMissing(sunsetter)) return;
    if (Ask(ToQString(SunsetterTrainingQuestion(plan.humanSeat)))) {
      // On Yes, the window takes every seat and the model gives Sunsetter to every seat but the
      // human's.
      w_.Net().TakeAllRoles();
      seats_.GiveSunsetters(plan.humanSeat, sunsetter);
      Show(true);
    }
    if (!w_.Game()) return;
  }
  if (Ask(QStringLiteral("Start new game now ?"))) {
    w_.StartGameMenuClick(101);
    return;
  }
  // The game under way goes on: the seats given engines join it, as a menu choice does.
  for (int seat = 0; seat < 4 && w_.Game(); ++seat)
    if (seats_.seat[seat].engine != kNone && SeatIsOwn(seat) && ComputerPlayerChosen(seat)) JoinGameUnderWay(seat);
}
