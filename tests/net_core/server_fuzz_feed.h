/*
 * Builds a server with one logged-in client on connection 1 holding all four seats, a started
 * game, a fake clock and a window that only keeps the game. Input bytes are fed three ways: as
 * frames cut by a FrameReader, whole as a PlayMove payload, and raw as the server user's own
 * message.
 */
#pragma once
// Feeds arbitrary bytes to the server's command processor: as frames cut by
// a connection's reader from a logged-in client holding all four seats, and
// whole as one frame from the server's own window. The window does nothing
// but keep the game.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/kestro_game.h"
#include "net/core/debug_log.h"
#include "net/core/frame.h"
#include "net/core/server_processor.h"
#include "tests/net_core/fake_clock.h"

namespace net_fuzz {

// A host whose sends, sounds and redraws are all no-ops.
class QuietServerWindow : public net::ServerHost {
 public:
  std::unique_ptr<CKestroGame> game;
  net::DebugLog log;
  // Set only after the processor exists, since the processor is built from this window.
  net::ServerProcessor* processor = nullptr;

  CKestroGame& Game() override { return *game; }
  net::DebugLog& Log() override { return log; }
  net::ServerChecks Checks() const override { return {}; }
  void ServerSendtoAll(const std::string&) override {}
  void ServerSendtoAllBS(const std::string&) override {}
  void ServerSendtoCli(std::string_view, const std::string&) override {}
  void ServerSendtoConnection(int64_t, const std::string&) override {}
  void AddChatLine(const std::string&) override {}
  // Ignores the kind; the game is replaced and the processor is told it has started.
  void StartGameOfKind(int) override {
    NewGame();
    processor->GameStarted();
  }
  // Connection 1 is always live, so the fuzzed client is never dropped.
  std::vector<int64_t> LiveConnections() const override { return {1}; }
  void Redraw() override {}
  void ShowServerMove(int, const std::string&, const std::string&) override {}
  void PlayMoveSound() override {}
  void PlayCallAdminSound() override {}

  void NewGame() {
    auto next = std::make_unique<CKestroGame>();
    next->SetupStandardPosition(next->Position);
    // On the first call there is no game yet, so no names are copied.
    if (game)
      for (int s = 0; s < 4; ++s) next->PlayerNames[s] = game->PlayerNames[s];
    next->LagCompensatorRead = 1;
    game = std::move(next);
  }
};

inline void FeedServerProcessor(std::string_view bytes) {
  // The handle fills the whole 10-character field.
  constexpr std::string_view kHandle = "         7";
  net::FakeClock clock;
  net::PlayerTable table;
  QuietServerWindow window;
  window.NewGame();
  // Logging is turned on so that the logging paths also run.
  window.log.on = true;
  net::TurnClock turns(clock);
  net::ServerProcessor processor(window, table, turns);
  window.processor = &processor;
  table.ServerLogin("Boss");
  // Setup runs in order: server login, client login, the four seats, then GameStarted, so that
  // moves reach the seat and turn checks.
  processor.NetGameServerProcessingMessage(1, net::BuildLoginFrame(kHandle, "Fuzz"));
  for (const char* seat : {"TakeRoleWhiteA", "TakeRoleBlackA", "TakeRoleWhiteB", "TakeRoleBlackB"})
    processor.NetGameServerProcessingMessage(1, net::BuildFrame(kHandle, seat));
  processor.GameStarted();

  net::FrameReader reader;
  for (const std::string& frame : reader.Feed(bytes).frames) {
    // Advancing the clock between frames makes each one arrive at a later time.
    clock.Advance(1234);
    processor.NetGameServerProcessingMessage(1, frame);
  }
  processor.NetGameServerProcessingMessage(1, net::BuildFrame(kHandle, "PlayMove", bytes));
  // No connection marks this as the server's own window, and the bytes are passed unframed.
  processor.NetGameServerProcessingMessage(std::nullopt, bytes);
}

}  // namespace net_fuzz
