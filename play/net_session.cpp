#include "play/net_session.h"

#include <QAction>
#include <QApplication>
#include <QMetaObject>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <utility>

#include "game/bytes.h"
#include "game/kestro_game.h"
#include "net/core/record_names.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "play/play_window.h"
#include "play/sounds_menu.h"
#include "platform/dialogs.h"
#include "platform/text_codec.h"

namespace {

// A port typed by the user: a whole number from 1 to 65535, or nothing.
std::optional<uint16_t> ReadPort(const QString& text) {
  bool ok = false;
  const int port = text.trimmed().toInt(&ok);
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

template <typename T>
void DeleteLater(std::unique_ptr<T>& owned) {
  if (!owned) return;
  T* raw = owned.release();
  QMetaObject::invokeMethod(qApp, [raw] { delete raw; }, Qt::QueuedConnection);
}

// What a mode does with a control: shows or enables it, hides or disables
// it, or leaves it as it is.
enum class Set : uint8_t { Keep, Off, On };
constexpr Set K = Set::Keep, O = Set::Off, I = Set::On;

// The controls each network mode shows and enables.
struct ModeControls {
  NetMode mode;
  Set newGame;             // "Start New Game" shown
  Set setupPosition;       // "Setup position" enabled
  Set login;               // "Login" shown
  Set name;                // the name edit enabled
  Set nameEditing;         // the name may be edited
  Set partnerTells;        // the partner line and its length shown
  Set chat;                // the chat line, the chat pane and "Clear" enabled
  Set startAndJoin;        // "Start Server" and "Join to server" enabled
  Set disconnect;          // "Disconnect" enabled
  Set startGames;          // the 27 start-game items enabled
  Set hotseat;             // the four hotseat trainings enabled
  Set playersAtTable;      // "Players at the table can start new games" enabled
  Set playersAtTableShown;
  Set whoIsConnected;      // "Who Is connected" enabled
  Set who;                 // "Who" enabled
  Set takeRoles;           // the four take items and "Take all 4 roles (Hotseat)" enabled
  Set abandonRoles;        // the four items of "Leave chess table" enabled
  Set callAdmin;           // "Call Server Administrator" enabled
  Set autoMoveShown;       // chbTestAutoMove shown
  Set autoMoveEnabled;
  Set computerPlayer;      // "ComputerPlayer" enabled
  Set clientOptions;       // "ClientOptions" enabled
  Set partnerTellsFont;    // "Partner Tells Font" shown
  Set debug;               // "Debug" enabled
  Set enginePages;         // the engine tabs shown
  Set lagCompensator;      // "Bughouse Kestro LAG Compensator" enabled (a client's shows the server's switch)
};

constexpr ModeControls kModeControls[] = {
    //                       new set log nam edt ptl cht s&j dis sgm hot pat pas wic who tak abd adm ams ame cpl cop ptf dbg eng lag
    {NetMode::Local,          I,  I,  O,  O,  K,  O,  K,  I,  O,  O,  O,  O,  O,  O,  O,  O,  O,  O,  I,  O,  O,  O,  O,  O,  K,  I},
    {NetMode::ServerStarted,  O,  I,  I,  I,  I,  O,  K,  O,  I,  O,  I,  O,  I,  O,  O,  O,  O,  O,  O,  K,  I,  I,  O,  I,  K,  I},
    {NetMode::ServerLoggedIn, O,  I,  O,  I,  O,  O,  I,  O,  I,  I,  O,  I,  I,  I,  I,  O,  I,  I,  O,  K,  I,  I,  O,  I,  K,  I},
    {NetMode::ClientJoined,   O,  O,  I,  I,  I,  O,  K,  O,  I,  O,  O,  O,  O,  O,  O,  O,  O,  O,  I,  I,  I,  I,  I,  I,  I,  O},
    {NetMode::ClientLoggedIn, O,  O,  O,  I,  O,  I,  I,  O,  I,  O,  I,  O,  O,  O,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  O},
};

const ModeControls& ControlsOf(NetMode mode) {
  for (const ModeControls& row : kModeControls)
    if (row.mode == mode) return row;
  return kModeControls[0];
}

void Show(QWidget* w, Set s) {
  if (s != K) w->setVisible(s == I);
}
void Show(QAction* a, Set s) {
  if (s != K) a->setVisible(s == I);
}
template <typename T>
void Enable(T* w, Set s) {
  if (s != K) w->setEnabled(s == I);
}
template <typename T>
void Enable(std::initializer_list<T*> items, Set s) {
  for (T* item : items) Enable(item, s);
}

}  // namespace

// What the server processor asks of the window.
class NetSession::ServerSide : public net::ServerHost {
 public:
  explicit ServerSide(NetSession& s) : s_(s) {}
  CKestroGame& Game() override { return *s_.w_.Game(); }
  net::DebugLog& Log() override { return s_.log_; }
  net::ServerChecks Checks() const override {
    TfrmKestrovane& w = s_.w_;
    net::ServerChecks c;
    c.playersCanStartGame = w.mnuiPlayersAtTableCanStartGame->isChecked();
    c.callServerAdministrator = w.mnuiCallServerAdministrator->isChecked();
    c.soundsOn = !w.mnuiSoundsOff->isChecked();
    c.soundMoveNone = w.mnuiSoundMoveNone->isChecked();
    return c;
  }
  void ServerSendtoAll(const std::string& frame) override { s_.SendToAll(frame); }
  void ServerSendtoAllBS(const std::string& frame) override { s_.SendToAllBS(frame); }
  void ServerSendtoCli(std::string_view handle, const std::string& frame) override {
    s_.ServerSendtoCli(handle, frame);
  }
  void ServerSendtoConnection(int64_t connection, const std::string& frame) override {
    s_.SyncLog();
    s_.log_.Add("<ServerSendtoCli>", frame, "</ServerSendtoCli>\r\n");
    if (s_.server_) s_.server_->Write(connection, frame);
  }
  void AddChatLine(const std::string& line) override { s_.AddChatLine(line); }
  void StartGameOfKind(int kind) override { s_.w_.StartGameMenuClick(kind); }
  std::vector<int64_t> LiveConnections() const override {
    return s_.server_ ? s_.server_->Connections() : std::vector<int64_t>{};
  }
  void Redraw() override { s_.w_.DrawBoard(); }
  void NameSeatsInRecord(const std::array<std::string, 4>& names) override { s_.NameSeatsInRecord(names); }
  // `legalMoves` is the game's LegalMoveText, which the pane shows when drawn.
  void ShowServerMove(int board, const std::string& moveText, const std::string&) override {
    TfrmKestrovane& w = s_.w_;
    // As on the clients: the last line becomes the move, "{*} *" follows.
    std::string record = w.RecordPane().Text();
    net::AddNetworkMoveToRecord(record, moveText);
    w.RecordPane().SetTextLater(record);
    (board == 1 ? w.SelectionA : w.SelectionB) = MoveSelection{};
    s_.ShowMoveLater();
    // The server's own computer players answer its clients too.
    CKestroGame& g = *w.Game();
    if ((g.GameKind == gkBughouse || g.GameKind == gkCoin) && !g.Moves.empty())
      w.Engines().ServerAppliedMove(g.Moves.back(), moveText);
  }
  void PlayMoveSound() override { s_.w_.PlayMoveSoundAndWait(); }
  void PlayCallAdminSound() override { s_.w_.Sounds().PlayCallAdminSound(); }

 private:
  NetSession& s_;
};

// What the client processor asks of the window.
class NetSession::ClientSide : public net::ClientHost {
 public:
  explicit ClientSide(NetSession& s) : s_(s) {}
  CKestroGame* Game() override { return s_.w_.Game(); }
  void AddChatLine(const std::string& line) override { s_.AddChatLine(line); }
  std::string PartnerTellsText() override { return FromQString(s_.w_.edPartnerTells->text()); }
  int PartnerTellsLimit() override { return s_.w_.PartnerTellsLength; }
  void SetPartnerTellsText(const std::string& text) override { s_.w_.edPartnerTells->setText(ToQString(text)); }
  void PlayMoveSoundAndWait() override { s_.w_.PlayMoveSoundAndWait(); }
  void SpeakChatLine(const std::string& sender, const std::string& text) override {
    s_.w_.SpeakChatLine(sender, text);
  }
  void ShowMovePlayed() override { s_.ShowMoveLater(); }
  void AddMoveToRecord(const std::string& moveText) override {
    std::string record = s_.w_.RecordPane().Text();
    net::AddNetworkMoveToRecord(record, moveText);
    s_.w_.RecordPane().SetTextLater(record);
    s_.ShowMoveLater();
  }
  void ShowLegalMoves() override {
    // The list becomes the game's LegalMoveText, which the pane shows when drawn.
    CKestroGame& g = *s_.w_.Game();
    g.LegalMovesText(g.Position, g.LegalMoveCount, g.PliesA, g.PliesB);
    s_.ShowMoveLater();
  }

  void LogGameBeforeNewGame() override {
    logFailed_ = !s_.w_.LogGameBeforeReplacing();
  }
  // A game record that could not be logged stays in the pane.
  void ClearRecord() override {
    if (!logFailed_) s_.w_.RecordPane().SetText("");
    logFailed_ = false;
  }
  bool RecordHoldsMove() override { return HoldsMoveAfterTags(s_.w_.RecordPane().Text()); }
  void StartNewGame(int kind, bool withSound) override { s_.w_.StartNewGame(kind, withSound); }
  void ShowRunningClocks() override {
    TfrmKestrovane& w = s_.w_;
    if (w.chbShowPresumptiveTimes->isChecked()) return;
    w.chbShowPresumptiveTimes->setChecked(true);
    w.chbShowPresumptiveTimesClick();
  }
  void SetLagCompensator(bool on) override { s_.w_.mnuiBughouseLagcompensator->setChecked(on); }
  void ShowOwnName(const std::string& name) override { s_.w_.ShowName(ToQString(name)); }
  void ShowPlayers() override { s_.w_.DrawBoard(); }
  void NameSeatsInRecord(const std::array<std::string, 4>& names) override { s_.NameSeatsInRecord(names); }
  void DateRecord(const std::string& date) override {
    s_.w_.RecordPane().SetTextLater(net::DateRecord(s_.w_.RecordPane().Text(), date));
    s_.ShowMoveLater();
  }
  void EnableNewGameMenus(int code) override { s_.w_.EnableNewGameMenus(code); }
  void TellComputerPlayers(const net::RelayedMove& move) override { s_.w_.Engines().TellComputerPlayers(move); }
  void ChatArrived(const std::string& sender, const std::string& text) override {
    s_.w_.Engines().ChatArrived(sender, text);
  }

 private:
  NetSession& s_;
  bool logFailed_ = false;
};

NetSession::NetSession(TfrmKestrovane& window)
    : w_(window),
      server_side_(std::make_unique<ServerSide>(*this)),
      client_side_(std::make_unique<ClientSide>(*this)),
      server_processor_(std::make_unique<net::ServerProcessor>(*server_side_, table_, w_.Turns())),
      client_processor_(std::make_unique<net::ClientProcessor>(*client_side_, w_.OwnPlayer, log_, w_.Turns())),
      show_timer_(std::make_unique<QTimer>()) {
  show_timer_->setSingleShot(true);
  show_timer_->setInterval(0);
  QObject::connect(show_timer_.get(), &QTimer::timeout, show_timer_.get(), [this] { ShowMove(); });
}

NetSession::~NetSession() {
  if (server_) server_->CloseAll();
  if (client_) client_->Close();
}

// ---------------------------------------------------------------------------
// Send operations.

void NetSession::SyncLog() { log_.on = w_.mnuiMakeLogs->isChecked(); }

void NetSession::SendToServer(const std::string& frame) {
  // A client sends nothing before its Login but the login itself.
  if (!w_.IsServer() && w_.OwnPlayer.handle.empty() && !net::IsLoginFrame(frame)) return;
  SyncLog();
  log_.Add(" <NetGameSendMessageToServer>", frame, "</NetGameSendMessageToServer>\r\n");
  if (w_.IsServer()) {
    if (w_.Game()) server_processor_->NetGameServerProcessingMessage(std::nullopt, frame);
  } else if (client_) {
    client_->Write(frame);
  }
}

void NetSession::SendToAll(const std::string& frame) {
  SyncLog();
  log_.Add("<ServerSendtoAll>", frame, "</ServerSendtoAll>\r\n");
  if (server_) server_->WriteAll(frame);
  ProcessOnClient(frame);
}

void NetSession::SendToAllBS(const std::string& frame) {
  SyncLog();
  log_.Add("<ServerSendtoAllBS>", frame, "</ServerSendtoAllBS>\r\n");
  if (server_) server_->WriteAll(frame);
}

void NetSession::SendOwnMove(const std::string& frame) {
  SyncLog();
  log_.Add(" <NetGameSendMessageToServer>", frame, "</NetGameSendMessageToServer>\r\n");
  const net::FrameFields fields = net::ServerFields(frame);
  if (w_.IsServer() && w_.Game() && fields.ok) server_processor_->PlayOwnMove(fields.payload);
}

void NetSession::ServerSendtoCli(std::string_view handle, const std::string& frame) {
  SyncLog();
  log_.Add("<ServerSendtoCli>", frame, "</ServerSendtoCli>\r\n");
  if (handle == table_.At(0).handle) {
    ProcessOnClient(frame);
    return;
  }
  if (!server_) return;
  for (int i = 1; i < table_.Count(); ++i)
    if (table_.At(i).handle == handle) server_->Write(table_.At(i).socket, frame);
}

void NetSession::ProcessOnClient(std::string_view frame) {
  if (w_.Game()) client_processor_->NetGameClientProcessingMessage(frame);
}

void NetSession::AddChatLine(const std::string& line) {
  // What a read brings is shown once for its whole burst.
  if (reading_)
    w_.AddChatLineLater(line);
  else
    w_.AddChatLine(line);
}

// ---------------------------------------------------------------------------
// Showing relayed moves.

void NetSession::NameSeatsInRecord(const std::array<std::string, 4>& names) {
  w_.RecordPane().SetTextLater(net::NameSeatsInRecord(w_.RecordPane().Text(), names));
  ShowMoveLater();
}

void NetSession::ShowMoveLater() {
  if (!show_timer_->isActive()) show_timer_->start();
}

void NetSession::ShowMove() {
  CKestroGame* game = w_.Game();
  if (!game) return;
  w_.RecordPane().Show();
  w_.ShowLegalMovesText(game->LegalMoveText);
  w_.DrawBoard();  // with the move selections and the running clocks
}

// ---------------------------------------------------------------------------
// Reading.

void NetSession::ServerRead(int64_t connection, std::string_view bytes) {
  const QScopedValueRollback<bool> reading(reading_, true);
  SyncLog();
  log_.Add("<ServerReceived>", bytes, "</ServerReceived>\r\n");
  auto it = readers_.find(connection);
  if (it == readers_.end()) return;
  net::FrameReader::Result cut = it->second.Feed(bytes, log_.on);
  const std::string address = server_ ? server_->RemoteAddress(connection) : std::string();
  if (cut.noFrameStart) AddChatLine("Server Info bad client trying comunicate : " + address);
  if (cut.overflowed) AddChatLine("Server Info too long a frame from " + address + " dropped.");
  for (size_t i = 0; i < cut.frames.size(); ++i) {
    log_.Add(" <NGSRCommand>", cut.frames[i], "</NGSRCommand>\r\n");
    log_.Add("  <lsReceivedRest>", cut.Rest(i), "</lsReceivedRest>\r\n");
    // Processing may end the server (the window closes): stop then.
    if (!server_ || !w_.Game()) return;
    server_processor_->NetGameServerProcessingMessage(connection, cut.frames[i]);
  }
}

void NetSession::ClientRead(std::string_view bytes) {
  const QScopedValueRollback<bool> reading(reading_, true);
  SyncLog();
  log_.Add("<ClientReceived>", bytes, "</ClientReceived>\r\n");
  net::FrameReader::Result cut = client_reader_.Feed(bytes, log_.on);
  if (cut.noFrameStart) AddChatLine("Client Info bad server comunication mismas command");
  if (cut.overflowed) AddChatLine("Client Info too long a frame from the server dropped.");
  for (size_t i = 0; i < cut.frames.size(); ++i) {
    log_.Add(" <NGCRCommand>", cut.frames[i], "</NGCRCommand>\r\n");
    log_.Add("  <lsReceivedRest>", cut.Rest(i), "</lsReceivedRest>\r\n");
    if (!client_ || !w_.Game()) return;
    client_processor_->NetGameClientProcessingMessage(cut.frames[i]);
  }
}

void NetSession::RefreshClientsConnected() {
  if (server_) server_processor_->ConnectionsChanged();
}

void NetSession::GameStarted(int kind) {
  if (w_.IsServer()) server_processor_->GameStarted(kind);
}

void NetSession::LagCompensatorSwitched(bool on) {
  if (server_ && w_.Game()) server_processor_->LagCompensatorSwitched(on);
}

// ---------------------------------------------------------------------------
// Start Server, Join, Login.

void NetSession::StartServer() {
  // A cancelled box answers with its default, as the port box always did.
  const std::optional<QString> answer = AppDialogs().Input(
      &w_, QStringLiteral("Net Game Server "), QStringLiteral("Port (try 80 if proxy on road):"),
      QStringLiteral("6464"));
  const std::optional<uint16_t> port = ReadPort(answer.value_or(QStringLiteral("6464")));
  if (!port) {
    AppDialogs().Message(&w_, QStringLiteral("Net Game Server "),
                         QStringLiteral("The port must be a whole number from 1 to 65535."), {Dialogs::Answer::Ok},
                         Dialogs::Answer::Ok);
    return;
  }
  if (!StartServerOn(*port))
    AppDialogs().Message(&w_, QStringLiteral("Net Game Server "), ToQString(last_error_), {Dialogs::Answer::Ok},
                         Dialogs::Answer::Ok);
}

// A game played before a session starts is logged first, as before any new
// game; a record that could not be logged stays in the pane.
void NetSession::LogHeldGame() {
  if (HoldsMoveAfterTags(w_.RecordPane().Text()) && w_.LogGameBeforeReplacing()) w_.RecordPane().SetText("");
}

bool NetSession::StartServerOn(uint16_t port) {
  if (server_) return true;
  if (!w_.Game()) return false;  // the window is closing
  if (client_) client_->Close();
  DeleteLater(client_);
  NetServer::Events events;
  events.accepted = [this](int64_t, const std::string& address) { AddChatLine("Connect to: " + address); };
  events.connected = [this](int64_t id, const std::string& host, const std::string& address) {
    readers_[id];
    AddChatLine("Connected: " + host + " (" + address + ")");
  };
  events.read = [this](int64_t id, std::string_view bytes) { ServerRead(id, bytes); };
  events.overflowed = [this](int64_t id, size_t) {
    const int index = table_.FindByConnection(id);
    const std::string who = index > 0 ? table_.At(index).name : server_->RemoteAddress(id);
    AddChatLine("Server info --> " + who + " does not read what the server sends: disconnected.");
  };
  events.disconnected = [this](int64_t id) {
    readers_.erase(id);
    w_.PostRefreshClients();
  };
  auto server = std::make_unique<NetServer>(std::move(events));
  if (!server->Listen(port)) {
    last_error_ = server->ErrorText();
    AddChatLine(last_error_);
    return false;
  }
  server_ = std::move(server);
  readers_.clear();
  server_port_ = server_->Port();
  AddChatLine("Starting server, listening...");
  table_.Reset();
  w_.OwnPlayer = net::NetGamePlayer{};
  w_.OwnPlayer.handle = std::string(net::kServerHandle);
  w_.OwnPlayer.name = std::string(net::kSupervisorName);
  w_.OwnPlayer.roles = table_.At(0).roles = net::kRoleAll;
  w_.NetworkMode = NetMode::ServerStarted;  // the first game is the server's, announced to its clients

  // Every seat is free: the names of an earlier session, which the new game
  // would carry over, sit in no player table now.
  for (int seat = 0; seat < 4; ++seat) w_.Game()->PlayerNames[seat] = kSeatWords[seat];
  LogHeldGame();
  w_.StartNewGame(0);
  // The administrator's rights come with Login.
  w_.OwnPlayer.roles = table_.At(0).roles = 0;
  w_.OwnPlayer.ownSeat = w_.OwnPlayer.partnerSeat = w_.OwnPlayer.opponentSeat = w_.OwnPlayer.partnersOpponentSeat =
      net::kSeatNone;
  w_.ShowName(QStringLiteral("Supervisor"));
  w_.mnuiLogGameBeforeStartingNew->setChecked(false);
  w_.mnuiMakeLogs->setChecked(false);
  w_.mnuiSoundsOff->setChecked(true);
  w_.Sounds().EnableFromSoundsOff();
  EnterMode(NetMode::ServerStarted);
  server_processor_->GameStarted(0);
  return true;
}

void NetSession::JoinToServer() {
  if (client_) client_->Close();
  DeleteLater(client_);
  const std::optional<QString> address = AppDialogs().Input(
      &w_, QStringLiteral("Net game server "), QStringLiteral("IP address of the server:"),
      QStringLiteral("127.0.0.1"));
  std::optional<QString> portText;
  if (address && !address->trimmed().isEmpty())
    portText = AppDialogs().Input(&w_, QStringLiteral("Net Game Server"), QStringLiteral("Port :"),
                                  QStringLiteral("6464"));
  if (!portText) return;
  const std::optional<uint16_t> port = ReadPort(*portText);
  if (!port) {
    AppDialogs().Message(&w_, QStringLiteral("Net Game Server"),
                         QStringLiteral("The port must be a whole number from 1 to 65535."), {Dialogs::Answer::Ok},
                         Dialogs::Answer::Ok);
    return;
  }
  JoinServer(FromQString(address->trimmed()), *port);
}

void NetSession::JoinServer(const std::string& address, uint16_t port) {
  if (server_) return;  // a server does not join another
  server_address_ = address;
  server_port_ = port;
  NetClient::Events events;
  events.connected = [this] {
    w_.btnreNetGameLogClearClick();
    AddChatLine("Connected to KVX NetGame Server : " + server_address_);
  };
  events.error = [this](const std::string&) { JoinFailed(); };
  events.read = [this](std::string_view bytes) { ClientRead(bytes); };
  events.disconnected = [this](const std::string& reason) { ClientDropped(reason); };
  client_ = std::make_unique<NetClient>(std::move(events));
  client_reader_.Reset();
  client_->Connect(address, port);
  AddChatLine("Trying connect as client (wait please 1 minute) ...");

  w_.OwnPlayer.handle.clear();  // none until Login
  w_.edClientHandle->clear();
  w_.OwnPlayer.roles = 0;
  w_.OwnPlayer.ownSeat = w_.OwnPlayer.partnerSeat = w_.OwnPlayer.opponentSeat = w_.OwnPlayer.partnersOpponentSeat =
      net::kSeatNone;
  beforeJoin_ = {w_.mnuiLogGameBeforeStartingNew->isChecked(), w_.mnuiMakeLogs->isChecked()};
  w_.mnuiLogGameBeforeStartingNew->setChecked(true);
  w_.mnuiMakeLogs->setChecked(false);
  EnterMode(NetMode::ClientJoined);
}

// A message box with `text`, once the event being handled has returned.
void NetSession::MessageLater(const std::string& text) {
  QMetaObject::invokeMethod(
      &w_,
      [this, text] {
        AppDialogs().Message(&w_, QStringLiteral("Net Game Server"), ToQString(text), {Dialogs::Answer::Ok},
                             Dialogs::Answer::Ok);
      },
      Qt::QueuedConnection);
}

// No server answered: the window is as it was before the Join, and says why
// (the local layout hides the chat pane, so a message box says it too).
void NetSession::JoinFailed() {
  const std::string text = "Error connecting to server: " + server_address_ + " port: " +
                           std::to_string(server_port_) + ". Sorry no server found.";
  AddChatLine(text);
  if (client_) client_->Close();
  DeleteLater(client_);
  client_reader_.Reset();
  w_.mnuiLogGameBeforeStartingNew->setChecked(beforeJoin_.logGameBeforeStartingNew);
  w_.mnuiMakeLogs->setChecked(beforeJoin_.makeLogs);
  EnterMode(NetMode::Local);
  MessageLater(text);
}

// The controls of `mode` (its row of kModeControls), laid out for it.
void NetSession::EnterMode(NetMode mode) {
  TfrmKestrovane& w = w_;
  const ModeControls& c = ControlsOf(mode);
  w.NetworkMode = mode;
  Show(w.btnNewGame, c.newGame);
  Enable(w.btnSetupPosition, c.setupPosition);
  Show(w.btnLogin, c.login);
  Enable(w.edName, c.name);
  if (c.nameEditing != K) w.SetNameEditing(c.nameEditing == I);
  Show(w.edPartnerTells, c.partnerTells);
  Show(w.udPartnerTellsSLN, c.partnerTells);
  Enable<QWidget>({w.edNetGameMessage, w.reNetGameLog, w.btnreNetGameLogClear}, c.chat);
  Enable({w.mnuiStartServer, w.mnuiJoinToServer}, c.startAndJoin);
  Enable(w.mnuiDisconnect, c.disconnect);
  for (QAction* a : w.StartGameItems) Enable(a, c.startGames);
  for (int i = 1; i <= 4; ++i)  // when the engine control has built them
    if (auto* a = w.findChild<QAction*>(QStringLiteral("mnuiHotseat") + QString::number(i))) Enable(a, c.hotseat);
  Enable(w.mnuiPlayersAtTableCanStartGame, c.playersAtTable);
  Show(w.mnuiPlayersAtTableCanStartGame, c.playersAtTableShown);
  Enable(w.mnuiWhoIsConnected, c.whoIsConnected);
  Enable(w.mnuiWho, c.who);
  Enable(w.mnuiTakeRoleAll4, c.takeRoles);
  for (QAction* a : w.mnuiTakeRoles) Enable(a, c.takeRoles);
  for (QAction* a : w.mnuiAbandonRoles) Enable(a, c.abandonRoles);
  Enable(w.mnuiCallServerAdministrator, c.callAdmin);
  Show(w.chbTestAutoMove, c.autoMoveShown);
  Enable(w.chbTestAutoMove, c.autoMoveEnabled);
  Enable(w.mnuiAI, c.computerPlayer);
  Enable(w.mnuiClientOptions->menuAction(), c.clientOptions);
  Show(w.mnuiPartnerTellsFont, c.partnerTellsFont);
  Enable(w.mnuiDebug->menuAction(), c.debug);
  Show(w.pcXBEngines, c.enginePages);
  Enable(w.mnuiBughouseLagcompensator, c.lagCompensator);
  if (w.Game()) w.LayoutControls(mode != NetMode::Local);
}

void NetSession::ClientDropped(const std::string& reason) {
  // The server went away without Disconnect: say so and leave the network
  // game, so that the user can join again. The local layout hides the chat
  // pane, so a message box says it too, once this event has returned.
  const std::string text = "Connection to the server lost" + (reason.empty() ? std::string() : ": " + reason) + ".";
  AddChatLine(text);
  if (client_) client_->Close();
  BackToLocal();
  MessageLater(text);
}

void NetSession::Login() {
  if (!w_.Game()) return;
  // Names travel and are kept in Windows-1252: a letter it lacks would
  // reach every board and record as "?", which is someone else's name.
  const QString lost = LettersOutsideWindows1252(w_.edName->text());
  if (!lost.isEmpty()) {
    AppDialogs().Message(&w_, QStringLiteral("Login"),
                         QStringLiteral("A name can hold only the letters of Windows-1252 (Western European); "
                                        "these can not be sent: %1\nChange the name and press Login again.")
                             .arg(lost),
                         {Dialogs::Answer::Ok}, Dialogs::Answer::Ok);
    return;
  }
  // Nobody's chat may pass for the server's own lines.
  if (const std::string_view b = net::ServerLineBeginning(net::CleanName(FromQString(w_.edName->text())));
      !b.empty()) {
    AppDialogs().Message(&w_, QStringLiteral("Login"),
                         ToQString("The name can not be used: " + net::NameReadsAsServerText(b) + ".") +
                             QStringLiteral("\nChange the name and press Login again."),
                         {Dialogs::Answer::Ok}, Dialogs::Answer::Ok);
    return;
  }
  if (w_.IsServer()) {
    const std::string name = table_.ServerLogin(FromQString(w_.edName->text()));
    w_.OwnPlayer.name = name;
    w_.OwnPlayer.handle = std::string(net::kServerHandle);
    w_.OwnPlayer.roles = net::kRoleAdministrator;
    w_.ShowName(ToQString(name));
    EnterMode(NetMode::ServerLoggedIn);
    AddChatLine(name + " logged in as administrator.");
    return;
  }
  if (!client_ || !client_->IsConnected()) {
    // The login frame would be lost: the user logs in once connected.
    AddChatLine("Not connected to the server yet: press Login again once connected.");
    AppDialogs().Message(&w_, QStringLiteral("Net Game Server"),
                         QStringLiteral("Not connected to the server yet. Press Login again when the connection is made."),
                         {Dialogs::Answer::Ok}, Dialogs::Answer::Ok);
    return;
  }
  w_.OwnPlayer.handle = net::NewClientHandle();
  w_.OwnPlayer.roles = net::kRoleClient;
  std::string name = net::CleanName(FromQString(w_.edName->text()));
  w_.OwnPlayer.name = name;
  w_.ShowName(ToQString(name));
  SendToServer(net::LoginFrame(w_.OwnPlayer.handle, name));
  w_.edClientHandle->setText(ToQString(w_.OwnPlayer.handle));
  // The login's game is a silent stand-in for the one the server sends.
  LogHeldGame();
  w_.StartNewGame(0, false);
  EnterMode(NetMode::ClientLoggedIn);
}

// ---------------------------------------------------------------------------
// Commands of every participant.

void NetSession::SendChatLine() {
  const QString line = w_.edNetGameMessage->text();
  SendTalk(FromQString(line));
  w_.edNetGameMessage->clear();
  // Chat travels in Windows-1252: the writer alone is told what became "?"
  // (the note is UTF-8, which the pane shows as such).
  const QString lost = LettersOutsideWindows1252(line);
  if (!lost.isEmpty())
    AddChatLine(QStringLiteral("Your line went with \"?\" for %1 (chat carries only the letters of Windows-1252).")
                    .arg(lost)
                    .toStdString());
}

void NetSession::SendTalk(const std::string& text) { SendToServer(net::ChatFrame(w_.OwnPlayer.handle, text)); }

void NetSession::Who() {
  if (w_.IsServer())
    AddChatLine(table_.RolesSummaryText());
  else
    SendToServer(net::WhoFrame(w_.OwnPlayer.handle));
}

void NetSession::WhoIsConnected() {
  if (!server_) return;
  std::vector<net::ConnectionText> live;
  for (int64_t id : server_->Connections()) live.push_back({server_->RemoteHost(id), server_->RemoteAddress(id)});
  AddChatLine("\n" + net::WhoIsConnectedText(live));
}

void NetSession::TakeRole(int seat) { SendToServer(net::TakeRoleFrame(w_.OwnPlayer.handle, seat)); }

void NetSession::AbandonRole(int seat) { SendToServer(net::AbandonRoleFrame(w_.OwnPlayer.handle, seat)); }

void NetSession::TakeAllRoles() {
  for (const std::string& frame : net::TakeAllRolesFrames(w_.OwnPlayer.handle)) SendToServer(frame);
}

void NetSession::TakeRoleTest() {
  for (const std::string& frame : net::TakeRoleTestFrames(w_.OwnPlayer.handle)) SendToServer(frame);
}

void NetSession::CallServerAdministrator() {
  if (w_.IsServer()) {
    // The item's check mark is the server user's wish to hear calls.
    if (w_.mnuiCallServerAdministrator->isChecked()) server_side_->PlayCallAdminSound();
    return;
  }
  // A client's call is a command, not a setting.
  w_.mnuiCallServerAdministrator->setChecked(false);
  SendToServer(net::CallServerAdminFrame(w_.OwnPlayer.handle));
}

// ---------------------------------------------------------------------------
// Disconnect.

void NetSession::Disconnect() {
  if (!w_.InNetworkGame() && !server_ && !client_) return;
  SendToServer(net::DisconnectText(w_.OwnPlayer.handle, w_.OwnPlayer.roles));
  BackToLocal();
}

void NetSession::CloseSockets() {
  if (server_ || client_) AddChatLine("Disconnecting ...");
  if (server_) server_->CloseAll();
  if (client_) client_->Close();
  readers_.clear();
  client_reader_.Reset();
}

void NetSession::BackToLocal() {
  // "ComputerPlayer" is disabled from here on: no engine may outlive the game.
  w_.Engines().DeleteAgents();
  CloseSockets();
  // Freed from the event loop: their own events may be on the stack.
  DeleteLater(server_);
  DeleteLater(client_);
  w_.chbTestAutoMove->setChecked(false);
  w_.chbShowPresumptiveTimes->setChecked(false);
  if (w_.Game()) {
    w_.Visual().ShowPresumptiveTimes = 0;
    TfrmKestrovane::SetTimerInterval(w_.TimerNetGame1, 0);
  }
  EnterMode(NetMode::Local);
}

uint16_t NetSession::ServerPort() const { return server_ ? server_->Port() : 0; }

void NetSession::DropConnection(int index) {
  if (server_ && index > 0 && index < table_.Count()) server_->Close(table_.At(index).socket);
}
