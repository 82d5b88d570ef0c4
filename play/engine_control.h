#pragma once
// The Qt glue of the seats' computer players (engines/core/seat_players):
// the ComputerPlayer menu that shows and sets the model (engine_menu.cpp),
// one XBoard engine agent per seat with its pane, the engine timer's work,
// the built-in player's turn, the analysis of board A and the trainings.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engines/core/engine_text.h"
#include "engines/core/seat_players.h"
#include "game/position.h"
#include "play/engine_seam.h"

class CKestroEngine;
class CXBoardEngineAgent;
class QAction;
class QLineEdit;
class QPushButton;
class TfrmKestrovane;

class EngineControl : public EngineSeam {
 public:
  using EngineItem = ::EngineItem;
  static constexpr EngineItem kNone = kEngineNone;
  static constexpr EngineItem kSjeng = kEngineSjeng;
  static constexpr EngineItem kSunsetter = kEngineSunsetter;

  explicit EngineControl(TfrmKestrovane& window);
  ~EngineControl() override;

  // --- the seam ---
  void ComputerPlayerTurn() override;
  void PollEngines() override;
  void DeleteAgents() override;
  void DeleteComputerPlayer() override;
  std::string SeatEngineName(int seat) const override;
  void StartEngines(int kind) override;
  void AnalysisOutOfView() override;
  void TellComputerPlayers(const net::RelayedMove& move) override;
  void ServerAppliedMove(const BpgnMove& move, const std::string& text) override;
  void NoComputerPlayers() override;
  void EngineTimerItem() override;
  void AutoMoveClicked() override;
  void AnalyzePositionA() override;
  void ChooseEngineForAnalysis() override;
  void HotseatTraining(int n) override;
  void ChatArrived(const std::string& sender, const std::string& text) override;
  void OwnChatLine(const std::string& text) override;

  // --- the menu (engine_menu.cpp) ---
  // The engine file dialog; true when a file was chosen.
  bool ChooseEngineExe();
  void SeatRoleClick(int seat);
  void SeatNoneClick(int seat);
  void SeatEngineClick(int seat, EngineItem item);
  void SeatSpeedClick(int seat);
  void SendToEngineClick(int seat);
  // The built-in player plays `seat` at `level` (100, 500, 600, 700).
  void GiveSeatBuiltIn(int seat, int level);
  // An XBoard engine plays `seat` from `path`, at `speed` 1-9.
  void GiveSeatEngine(int seat, EngineItem item, const std::string& path, int speed = 1);
  // The engine file offered for an item: the program's own engine folder, or
  // on systems without it the packaged Sjeng.
  static std::string DefaultPathFor(EngineItem item);

  // --- state ---
  // The model the menus show: per seat its computer player, and the default engine file.
  const SeatPlayer& Seat(int seat) const { return seats_.seat[seat & 3]; }
  // The seats given to the built-in player: 8 << seat each.
  int32_t EngineRolesMask() const { return seats_.BuiltInRoles(); }
  QAction* SeatItems[4][3] = {};  // None, Sjeng, Sunsetter
  QAction* SpeedItems[4] = {};
  QAction* PowerItems[4] = {};  // levels 100, 500, 600, 700
  QAction* mnuiNoEngines = nullptr;
  QAction* mnuiDebugComputerThinking001 = nullptr;
  QAction* mnuiHotseat[4] = {};
  CXBoardEngineAgent* Agent(int seat) const { return agents_[seat & 3].get(); }

 private:
  // engine_menu.cpp
  void BuildMenu();
  // Every seat's items and the two marks as the model has them; a mark that
  // changes is said in the chat when `announce`.
  void Show(bool announce);
  void SetSeatEngine(int seat, EngineItem engine, bool announce);
  // The built-in player, chosen, plays from the seat's next turn, or now.
  void BuiltInPlaysNow();

  void Talk(const std::string& text);
  void AppendToPane(int seat, const std::string& text);
  void AddPaneLine(int seat, const std::string& line);
  // Said in the seat's pane and in the chat.
  void Note(int seat, const std::string& note);
  void PollSeat(int seat, int64_t now);
  void PlayEngineMove(int seat, CXBoardEngineAgent& agent, const std::string& move);
  void Send(const std::vector<EngineCommand>& commands);
  EngineSeatViews Views() const;
  bool SeatIsOwn(int seat) const;
  // The training can not start an engine from `path`: said, true.
  bool TrainingEngineMissing(const std::string& path);
  // A computer player was chosen for the seat: true when a game is under way
  // in which it can play; a seat that is not the window's is said to be.
  bool ComputerPlayerChosen(int seat);
  void AfterMove(const BpgnMove& move, const std::string& text, const int32_t* holdingsBeforeA,
                 const int32_t* holdingsBeforeB);
  // The seat has an agent for the engine `id` at `path`.
  bool AgentRuns(int seat, const std::string& path, int id) const;
  // The seat's agent for the engine `id` at `path`, made unless it has one.
  CXBoardEngineAgent& NewAgent(int seat, int id, const std::string& path);
  // The seat's engine started with its settings for the game; null (and
  // said in the pane and the chat) when it could not be started.
  CXBoardEngineAgent* StartSeatAgent(int seat);
  // An engine chosen for a seat while a game is under way joins it.
  void JoinGameUnderWay(int seat);
  // The seat's engine is switched off: it is stopped and plays no more.
  void StopSeatEngine(int seat);
  // The training's dialogs: a question answered Yes with the game still there, a note.
  bool Ask(const QString& question);
  void Tell(const std::string& text);

  TfrmKestrovane& w_;
  SeatPlayers seats_;
  std::unique_ptr<CKestroEngine> builtIn_;
  std::array<std::unique_ptr<CXBoardEngineAgent>, 4> agents_;
  TwoBoardPosition heard_;  // the hands as the engines last heard of them
};
