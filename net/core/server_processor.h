#pragma once
// The server's authority over the shared game: every frame that reaches the
// server runs through NetGameServerProcessingMessage. It logs clients in,
// relays chat, seats players, checks, times and relays moves, and starts new
// games when both teams ask for the same one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/position.h"
#include "net/core/player_table.h"
#include "net/core/server_host.h"
#include "net/core/turn_clock.h"

namespace net {

// True when `payload` is one move token (number, board letter, ".", the
// move) followed by nothing or by brace comments of printable bytes only.
bool IsMoveTokenText(std::string_view payload);
// The title a new-game request code is announced with, and the kind it
// starts; empty and -1 for codes outside the new-game range.
std::string_view NewGameRequestTitle(int code);
int NewGameRequestKind(int code);

class ServerProcessor {
 public:
  // The processor keeps the two teams' requests itself; the window owns the
  // processor, the table and the turn clock (which its drawing reads too).
  ServerProcessor(ServerHost& host, PlayerTable& table, TurnClock& turns) : host_(host), table_(table), turns_(turns) {}

  // One frame, from a client connection or (no connection) from the server's
  // own window.
  void NetGameServerProcessingMessage(std::optional<int64_t> connection, std::string_view frame);

  // The server user's own move (mouse, built-in player or engine), as a
  // PlayMove payload: checked, timed, recorded and relayed as a client's move
  // is, without the seat check (the window moves only for its own seats).
  void PlayOwnMove(std::string_view payload);

  // The server's connections changed: the table's in-use flags follow them,
  // and a participant whose connection has closed leaves the seats it still
  // holds, as if it had left them itself, so that they can be taken again.
  void ConnectionsChanged();

  // A game of `kind` (NewGameKind) has started (StartNewGame, on the server):
  // every seat's turn starts now, neither team has a request, no move has
  // been relayed. A seat that is free now starts its turn when first taken.
  void GameStarted(int kind = 0);

  // The server's user switched the lag compensator: the game compensates
  // from the next move on, and so does every client's, including one that
  // logs in later (the switch is sent in its place among the moves).
  void LagCompensatorSwitched(bool on);

  // Team 1 is WhiteA and BlackB, team 2 BlackA and WhiteB.
  int TeamRequest(int team) const { return team == 1 ? requests_[0] : requests_[1]; }

  // The longest move record the server keeps: later moves are refused.
  static constexpr int kMaxRecordedMoves = 4000;

 private:
  // The sender of one frame, copied from its table entry.
  struct Sender {
    int index = -1;  // -1: no entry ("Unknown", no roles)
    std::string name = "Unknown";
    std::string handle;
    int32_t roles = 0;
  };

  // The sender of the table entry `index`.
  Sender SenderOf(int index) const;
  void Login(std::optional<int64_t> connection, std::string_view frame);
  void RelayTalk(const Sender& sender, std::string_view payload);
  void Reply(const Sender& sender, const std::string& frame);
  void TakeSeat(const Sender& sender, int seat);
  void LeaveSeat(const Sender& sender, int seat);
  void FreeSeat(const Sender& sender, int seat);
  void SendSeatChange(const Sender& sender, const std::string& confirmation, const std::string& talk);
  // Until a seat's first move the record names its player as the boards
  // show it (an engine of the server's by the engine's name, a free seat by
  // its word); from then on it keeps the one who played it. Every window's
  // record is told a change.
  void FollowSeatsInRecord();
  void PlayMove(const Sender& sender, std::string_view payload, bool seatCheck = true);
  // To a client that has just logged in: the game's NewGame command and every
  // move relayed so far, so that it shows and records the game the others
  // play. When a seat changed since the start, the seats the game started
  // with come first and the current ones after the moves; the names the
  // record gave the seats at the start come before the moves and those it
  // gives them now after them, each when they are not the seats' own. The
  // NewGame carries the game's date and its lag-compensator switch as the
  // game started (later switches come in their places among the moves), and
  // how long each seat's turn has run comes last.
  void SendGameSoFar(std::string_view handle);
  void AgreeNewGame(const Sender& sender, int code);
  ServerHost& host_;
  PlayerTable& table_;
  TurnClock& turns_;
  int requests_[2] = {0, 0};
  int kind_ = 0;                 // the kind of the game being played
  std::optional<bool> lagCompensatorAtStart_;  // its lag-compensator switch when it started
  // its seats' names when it started
  std::array<std::string, 4> startNames_ = {kSeatWords[0], kSeatWords[1], kSeatWords[2], kSeatWords[3]};
  // its PlayMove frames as relayed and its lag-compensator switches, in order
  std::vector<std::string> relayed_;
  std::array<std::string, 4> recordNames_ = startNames_;  // the names its record gives the seats
  std::array<std::string, 4> startRecordNames_ = startNames_;  // and gave them when it started
};

}  // namespace net
