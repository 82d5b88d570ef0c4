/*
 * Handles every frame that reaches the server. Login frames go to the player table. Other frames
 * are split into handle, command and payload, tied to the sender's table entry, and dispatched by
 * command code to the seat, new-game, chat and move handlers. A seated sender's code becomes its
 * team's request, and a new game starts only when both teams' requests match. Moves are tried on a
 * copy of the position, then timed by the turn clock, played, recorded and relayed. Relayed frames
 * are kept so SendGameSoFar can replay the game to a late login, and GameStarted must run at each
 * new game to reset that list, the requests and the record names.
 */
#include "net/core/server_processor.h"

#include <algorithm>
#include <array>

#include "game/bytes.h"
#include "game/kestro_game.h"
#include "net/core/commands.h"
#include "net/core/debug_log.h"
#include "net/core/frame.h"
#include "net/core/record_names.h"

namespace net {

namespace {

constexpr int32_t kSeatedRoles = kRoleSeatFirst;  // roles of 8 or more hold a seat
// A seat's bit is kRoleSeatFirst shifted by the seat's index, as SeatBit computes, so one AND with
// these masks tells which teams a sender's seats belong to.
constexpr int32_t kTeam1Roles = kRoleSeatFirst << seatWhiteA | kRoleSeatFirst << seatBlackB;
constexpr int32_t kTeam2Roles = kRoleSeatFirst << seatBlackA | kRoleSeatFirst << seatWhiteB;
// Refused moves stop adding to the game's error log past this size.
constexpr size_t kMaxErrorLog = 64 * 1024;

// A request code's announced title and the game kind it passes to StartGameOfKind; a null title
// marks a code that requests nothing.
struct NewGameRequest {
  const char* title;
  int kind;
};
// By code - 30000; 30020 is no request.
constexpr NewGameRequest kNewGameRequests[] = {
    {"Clasics 3minutes", 0},
    {"Clasics 1m 3s Bronstein", 101},
    {"Clasics 1m 5s Bronstein", 102},
    {"Clasics 1m 10s Bronstein", 103},
    {"Clasics 2m 3s Bronstein", 104},
    {"Clasics 3m 3s Bronstein", 105},
    {"Clasics 3m 5s Bronstein", 106},
    {"Clasics 3m 10s Bronstein", 107},
    {"Clasics 5m 7s Bronstein", 108},
    {"Clasics 10m 20s Bronstein", 109},
    {"Clasics 10s 10s Bronstein", 110},
    {"Remake 3minutes", 1},
    {"Remake 2m 3s Bronstein", 201},
    {"Small space II 5minutes", 2},
    {"Phalanx 5minutes", 3},
    {"Phalanx 3m 2s Bronstein", 401},
    {"Phalanx 1m 4s Bronstein", 402},
    {"Phalanx 10s 10s Bronstein", 403},
    {"Clasics 10s 3s Bronstein", 111},
    {"Coin Standard 5m 5s Bronstein", 501},
    {nullptr, -1},
    {"Ingols Standard 15m", 601},
    {"Ingols Standard 10m 20s Bronstein", 602},
    {"Ingols Standard 10m 10s Bronstein", 603},
    {"Ingols Standard 5m 3s Bronstein", 604},
    {"Ingols Standard 3m 5s Bronstein", 605},
    {"Ingols Standard 3m", 606},
    {"Ingols Standard 1m 3s Bronstein", 607},
};
// RequestOf indexes this table directly after its range check, so it must hold one entry for every
// code from first to last.
static_assert(std::size(kNewGameRequests) == srv::kNewGameLast - srv::kNewGameFirst + 1);

// Null for codes outside the range and for the entry without a title; e.g. code 30000 gives index
// 0, "Clasics 3minutes", kind 0.
const NewGameRequest* RequestOf(int code) {
  if (code < srv::kNewGameFirst || code > srv::kNewGameLast) return nullptr;
  const NewGameRequest& r = kNewGameRequests[code - srv::kNewGameFirst];
  return r.title ? &r : nullptr;
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCastleO(char c) { return c == 'O' || c == '0' || c == 'o'; }
bool In(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
// Printable ASCII and bytes from 0x80 up, except DEL, kMark and the braces, so a comment can
// neither nest, close early nor carry kMark.
bool IsCommentByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u != 0x7F && u != static_cast<unsigned char>(kMark) && c != '{' && c != '}';
}

// The move after "<number><board>.".
bool IsMoveBody(std::string_view m) {
  // Accepts castling, drops, piece moves and pawn moves by shape only; whether the move is legal
  // is left to the game.
  const size_t n = m.size();
  if (n == 0) return false;
  const char c = m[0];
  // "O-O" or "O-O-O", with each O written as 'O', '0' or 'o'.
  if (IsCastleO(c))
    return (n == 3 || n == 5) && m[1] == '-' && IsCastleO(m[2]) && (n == 3 || (m[3] == '-' && IsCastleO(m[4])));
  // A drop such as "N@f3": piece letter, '@', square.
  if (n == 4 && m[1] == '@') return In(c, "PNBRQ") && IsFile(m[2]) && IsRank(m[3]);
  if (In(c, "NBRQK")) {
    // letter, optional file, optional rank, optional "x", to-square
    if (n < 3 || !IsFile(m[n - 2]) || !IsRank(m[n - 1])) return false;
    size_t i = 1;
    if (i < n - 2 && IsFile(m[i])) ++i;
    if (i < n - 2 && IsRank(m[i])) ++i;
    if (i < n - 2 && m[i] == 'x') ++i;
    return i == n - 2;
  }
  if (!IsFile(c)) return false;
  // pawn: to-square, from-square + to-square (Ingols) or file "x" to-square;
  // then an optional promotion
  std::string_view p = m;
  // The promotion suffix "=X" is stripped before the pawn shapes are checked.
  if (n >= 2 && p[n - 2] == '=') {
    if (!In(p[n - 1], "QNRBK")) return false;
    p.remove_suffix(2);
  }
  // "e4" has size 2. "e2e4" and "exd5" have size 4; the first byte was checked as a file above.
  if (p.size() == 2) return IsRank(p[1]);
  if (p.size() == 4) return (IsRank(p[1]) || p[1] == 'x') && IsFile(p[2]) && IsRank(p[3]);
  return false;
}

std::string Talk(std::string_view text) { return BuildFrame(kServerHandle, "Talk", text); }

std::array<std::string, 4> SeatNames(const CKestroGame& game) {
  return {game.PlayerNames[0], game.PlayerNames[1], game.PlayerNames[2], game.PlayerNames[3]};
}

int32_t SeatBit(int seat) { return kRoleSeatFirst << seat; }

std::string SetPlayersFrame(const std::array<std::string, 4>& names) {
  return BuildFrame(kServerHandle, "SetPlayers", SetPlayersPayload(names));
}

std::string RecordNamesFrame(const std::array<std::string, 4>& names) {
  return BuildFrame(kServerHandle, "RecordNames", SetPlayersPayload(names));
}

// A free seat holds its seat word as its player name (FreeSeat writes it back), so freeness is a
// name comparison.
bool SeatIsFree(const CKestroGame& game, int seat) { return game.PlayerNames[seat] == kSeatWords[seat]; }

}  // namespace

bool IsMoveTokenText(std::string_view payload) {
  // The move part ends at the first '{'. E.g. "12A.e4{x}" counts i=2 digits, finds 'A' and '.',
  // checks "e4" as the move, then checks "{x}" as a comment.
  const size_t brace = payload.find('{');
  const std::string_view head = payload.substr(0, brace);
  size_t i = 0;
  while (i < head.size() && i < 5 && IsDigit(head[i])) ++i;
  // i + 2 > size means the board letter or the dot is missing.
  if (i == 0 || i > 4 || i + 2 > head.size() || !In(head[i], "ABab") || head[i + 1] != '.') return false;
  if (!IsMoveBody(head.substr(i + 2))) return false;
  if (brace == std::string_view::npos) return true;
  // comments: "{" printable bytes "}", one after another, nothing after them
  std::string_view rest = payload.substr(brace);
  // Each loop pass consumes one "{...}"; any byte outside a comment, or a '{' without its '}',
  // rejects the token.
  while (!rest.empty()) {
    if (rest[0] != '{') return false;
    size_t j = 1;
    while (j < rest.size() && IsCommentByte(rest[j])) ++j;
    if (j >= rest.size() || rest[j] != '}') return false;
    rest.remove_prefix(j + 1);
  }
  return true;
}

std::string_view NewGameRequestTitle(int code) {
  const NewGameRequest* r = RequestOf(code);
  return r ? std::string_view(r->title) : std::string_view();
}

int NewGameRequestKind(int code) {
  const NewGameRequest* r = RequestOf(code);
  return r ? r->kind : -1;
}

void ServerProcessor::GameStarted(int kind) {
  // The turn clock restarts first: a seat whose name is its seat word counts as free, and its turn
  // waits until it is taken.
  turns_.GameStarted(host_.Game().PlayerNames);
  requests_[0] = requests_[1] = 0;
  kind_ = kind;
  const CKestroGame& game = host_.Game();
  // Kept so SendGameSoFar sends the switch as the game started; later switches reach late clients
  // through relayed_.
  lagCompensatorAtStart_ = game.LagCompensatorRead == 1;
  startNames_ = SeatNames(game);
  relayed_.clear();
  // The header names a seat the server's engine plays by the engine: the
  // clients' records name it alike.
  for (int seat = 0; seat < 4; ++seat)
    recordNames_[seat] = game.DisplayNames[seat].empty() ? game.PlayerNames[seat] : game.DisplayNames[seat];
  startRecordNames_ = recordNames_;
  // A RecordNames frame goes out only when some seat's record name differs from its player name.
  if (recordNames_ != startNames_) host_.ServerSendtoAllBS(RecordNamesFrame(recordNames_));
}

void ServerProcessor::FollowSeatsInRecord() {
  // Seats flagged by SeatsThatMoved keep their record names. Every other seat follows its sitter:
  // the seat word when free, else the display name when one is set. The pane and the clients hear
  // only of a change.
  const CKestroGame& game = host_.Game();
  bool moved[4] = {};
  SeatsThatMoved(game, moved);
  std::array<std::string, 4> names = recordNames_;
  for (int seat = 0; seat < 4; ++seat) {
    if (moved[seat]) continue;
    const std::string& sitter = game.PlayerNames[seat];
    names[seat] = sitter == kSeatWords[seat] || game.DisplayNames[seat].empty() ? sitter : game.DisplayNames[seat];
  }
  if (names == recordNames_) return;
  recordNames_ = names;
  host_.NameSeatsInRecord(names);
  host_.ServerSendtoAllBS(RecordNamesFrame(names));
}

ServerProcessor::Sender ServerProcessor::SenderOf(int index) const {
  // The Sender is a snapshot of the entry; TakeSeat and FreeSeat change roles on the table entry,
  // not on this copy.
  const NetGamePlayer& entry = table_.At(index);
  Sender sender;
  sender.index = index;
  sender.name = entry.name;
  sender.handle = entry.handle;
  sender.roles = entry.roles;
  return sender;
}

// Entry 0 is the server's own user; its moves skip the seat check.
void ServerProcessor::PlayOwnMove(std::string_view payload) { PlayMove(SenderOf(0), payload, false); }

// Login frames are handled before field parsing; a frame that fails to parse is shown in the chat
// pane and dropped.
void ServerProcessor::NetGameServerProcessingMessage(std::optional<int64_t> connection, std::string_view frame) {
  if (IsLoginFrame(frame)) {
    Login(connection, frame);
    return;
  }
  const FrameFields fields = ServerFields(frame);
  if (!fields.ok) {
    host_.AddChatLine("SrvProMsg Bad command:" + std::string(frame));
    return;
  }

  // A client's frame speaks only for the entry its own connection logged in;
  // the server's handle never comes from a connection.
  Sender sender;
  sender.handle = fields.handle;
  int index = -1;
  if (connection) {
    // Only the window itself may use the server's handle.
    if (fields.handle == kServerHandle) {
      host_.AddChatLine("SrvProMsg Refused a client's frame with the server's handle");
      return;
    }
    // Entry 0 is never matched to a connection. A frame whose handle is not its own connection's
    // entry keeps index -1 and the name "Unknown".
    const int own = table_.FindByConnection(*connection);
    if (own > 0 && table_.At(own).handle == fields.handle) index = own;
  } else {
    // Without a connection the frame comes from the window, so a handle lookup is enough.
    index = table_.FindClientByHandle(fields.handle);
  }
  if (index >= 0) sender = SenderOf(index);  // the entry holds the frame's handle

  // Every command from a seated sender overwrites its team's request, not only new-game codes. A
  // sender holding seats on both teams sets both, so its own new-game request already matches.
  const int code = ServerCommandCode(fields.command);
  const bool newGame = code >= srv::kNewGameFirst && code <= srv::kNewGameLast;
  if (sender.roles >= kSeatedRoles) {
    if (sender.roles & kTeam1Roles) requests_[0] = code;
    if (sender.roles & kTeam2Roles) requests_[1] = code;
  } else if (newGame) {
    return;
  }

  const std::string& payload = fields.payload;
  if (code >= srv::kTakeRoleFirst && code < srv::kTakeRoleFirst + 4) {
    TakeSeat(sender, code - srv::kTakeRoleFirst);
  } else if (code >= srv::kAbandonRoleFirst && code < srv::kAbandonRoleFirst + 4) {
    LeaveSeat(sender, code - srv::kAbandonRoleFirst);
  } else if (newGame) {
    AgreeNewGame(sender, code);
  } else {
    switch (code) {
      case srv::kTalk:
        RelayTalk(sender, payload);
        break;
      // A departing client's seats are freed once the connection list no longer holds it.
      case srv::kBye:
        ConnectionsChanged();
        break;
      case srv::kDeparting:
        host_.ServerSendtoAll(Talk(std::string(kServerShoutsPrefix) + sender.name + " departed."));
        break;
      case srv::kCallServerAdmin:
        host_.ServerSendtoAll(Talk(std::string(kServerShoutsPrefix) + sender.name + " Calling Server Administrator: Crr Crr Crr"));
        if (host_.Checks().callServerAdministrator) host_.PlayCallAdminSound();
        break;
      case srv::kWho:
        // Only senders with an entry are answered (see Reply).
        Reply(sender, Talk(table_.RolesSummaryText()));
        break;
      case srv::kPlayMove:
        PlayMove(sender, payload);
        break;
      default:
        break;
    }
  }
}

// The relayed line fits what the clients read: a longer one is cut, and its
// writer is told.
void ServerProcessor::RelayTalk(const Sender& sender, std::string_view payload) {
  // The limit covers the name and '>' too, so with the name "Ann" the writer is told kMaxPayload -
  // 4 characters got through.
  std::string line = sender.name + ">" + CleanPayload(payload);
  const bool cut = line.size() > kMaxPayload;
  if (cut) line.resize(kMaxPayload);
  host_.ServerSendtoAll(Talk(line));
  if (cut)
    Reply(sender, Talk(std::string(kServerInfoPrefix) + "Your line was cut to its first " +
                       std::to_string(kMaxPayload - sender.name.size() - 1) +
                       " characters: a longer one reaches nobody."));
}

void ServerProcessor::Login(std::optional<int64_t> connection, std::string_view frame) {
  // An accepted client's answers go to its new handle; a refused one, having no entry, is answered
  // on its connection.
  if (!connection) return;  // the server's own user logs in without a frame
  const LoginOutcome outcome = table_.Login(*connection, frame, SeatNames(host_.Game()));
  // An accepted client is answered by its new handle; a refused one, which
  // has no entry, on its connection.
  for (const std::string& f : outcome.toRequester) {
    if (outcome.accepted)
      host_.ServerSendtoCli(table_.At(outcome.index).handle, f);
    else
      host_.ServerSendtoConnection(*connection, f);
  }
  // The game so far follows the login answers and comes before the pane lines and the broadcast.
  if (outcome.accepted) SendGameSoFar(table_.At(outcome.index).handle);
  for (const std::string& line : outcome.paneLines) host_.AddChatLine(line);
  for (const std::string& f : outcome.toAll) host_.ServerSendtoAll(f);
}

void ServerProcessor::SendGameSoFar(std::string_view handle) {
  // A game kind with no client command sends nothing, not even clocks.
  const std::string_view command = ClientCommandName(ClientCodeOfNewGameKind(kind_));
  if (command.empty()) return;
  const std::array<std::string, 4> now = SeatNames(host_.Game());
  const bool seatsChanged = now != startNames_;
  if (seatsChanged) host_.ServerSendtoCli(handle, SetPlayersFrame(startNames_));
  // The switch as the game started; its later switches come among the moves.
  const bool lagCompensator = lagCompensatorAtStart_.value_or(host_.Game().LagCompensatorRead == 1);
  host_.ServerSendtoCli(handle, NewGameFrame(command, lagCompensator, host_.Game().TagDate));
  // The names its record gave the seats as it started, as the others heard
  // them then: a seat that moves under them keeps showing them.
  if (startRecordNames_ != startNames_) host_.ServerSendtoCli(handle, RecordNamesFrame(startRecordNames_));
  // Relayed moves and lag switches replay in their original order between the start and current
  // seat names.
  for (const std::string& frame : relayed_) host_.ServerSendtoCli(handle, frame);
  if (seatsChanged) host_.ServerSendtoCli(handle, SetPlayersFrame(now));
  if (recordNames_ != startNames_) host_.ServerSendtoCli(handle, RecordNamesFrame(recordNames_));
  // Its running clocks count each turn from where the server's do.
  host_.ServerSendtoCli(handle, BuildFrame(kServerHandle, "TurnStarts", TurnStartsPayload(turns_.Snapshot())));
}

// Answers go to the sender's handle; a sender without an entry gets none, as
// its handle may be somebody else's.
void ServerProcessor::Reply(const Sender& sender, const std::string& frame) {
  // Senders with no entry get no answer, since their handle may belong to another entry.
  if (sender.index >= 0) host_.ServerSendtoCli(sender.handle, frame);
}

void ServerProcessor::TakeSeat(const Sender& sender, int seat) {
  // Only senders with an entry can sit; the seat's display name is cleared and its bit goes to the
  // table entry.
  if (sender.index < 0) return;
  CKestroGame& game = host_.Game();
  const std::string word = kSeatWords[seat];
  if (!SeatIsFree(game, seat)) {
    Reply(sender, Talk("You cannot take role as " + word + ", because on this place is already sitting " +
                       game.PlayerNames[seat]));
    return;
  }
  game.PlayerNames[seat] = sender.name;
  game.DisplayNames[seat].clear();
  table_.At(sender.index).roles |= SeatBit(seat);
  // The turn clock learns of the arrival: a free seat starts its turn now, a held one marks the
  // turn as taken over.
  turns_.SeatTaken(seat);
  SendSeatChange(sender, BuildFrame(kServerHandle, "TakeRole" + word), Talk(sender.name + " is now " + word + "."));
}

void ServerProcessor::LeaveSeat(const Sender& sender, int seat) {
  if (sender.index < 0) return;
  CKestroGame& game = host_.Game();
  const std::string word = kSeatWords[seat];
  // An admin may free a seat it does not hold.
  if (game.PlayerNames[seat] != sender.name && !(sender.roles & kRoleAdmin)) {
    Reply(sender, Talk("You cannot abandon role " + word +
                       ", because You not sitting on this place, but is sitting here " + game.PlayerNames[seat]));
    return;
  }
  FreeSeat(sender, seat);
}

void ServerProcessor::FreeSeat(const Sender& sender, int seat) {
  const std::string word = kSeatWords[seat];
  // Writing the seat word back makes SeatIsFree true again.
  host_.Game().PlayerNames[seat] = word;
  host_.Game().DisplayNames[seat].clear();
  table_.At(sender.index).roles &= ~SeatBit(seat);
  SendSeatChange(sender, BuildFrame(kServerHandle, "AbandonRole" + word), Talk(sender.name + " abandon " + word + "."));
}

void ServerProcessor::ConnectionsChanged() {
  // Entries from 1 up that were in use before the refresh and are not after it lost their
  // connection; entry 0 is the server's own.
  std::vector<int> wasInUse;
  for (int i = 1; i < table_.Count(); ++i)
    if (table_.At(i).inUse) wasInUse.push_back(i);
  table_.RefreshClientsConnected(host_.LiveConnections());
  for (int i : wasInUse) {
    const NetGamePlayer& entry = table_.At(i);
    if (entry.inUse) continue;
    const Sender gone = SenderOf(i);
    for (int seat = 0; seat < 4; ++seat) {
      if (host_.Game().PlayerNames[seat] != gone.name) continue;
      // The team's new-game request goes with it, as when it leaves itself.
      requests_[(SeatBit(seat) & kTeam1Roles) ? 0 : 1] = 0;
      FreeSeat(gone, seat);
    }
  }
}

void ServerProcessor::SendSeatChange(const Sender& sender, const std::string& confirmation, const std::string& talk) {
  // Order: the confirmation to the sender, SetPlayers to the connections only, the record names,
  // the talk line to all including the window, then a redraw.
  Reply(sender, confirmation);
  host_.ServerSendtoAllBS(SetPlayersFrame(SeatNames(host_.Game())));
  FollowSeatsInRecord();
  host_.ServerSendtoAll(talk);
  host_.Redraw();
}

void ServerProcessor::AgreeNewGame(const Sender& sender, int code) {
  // With the check off the request still stays recorded above but nothing happens. E.g. team 1
  // sends a code and is announced; when team 2 sends the same code, both requests are equal and
  // the game starts.
  if (!host_.Checks().playersCanStartGame) return;
  if (requests_[0] != requests_[1]) {
    host_.ServerSendtoAll(Talk(sender.name + " issuing new game (" + std::string(NewGameRequestTitle(code)) + ")"));
    return;
  }
  host_.StartGameOfKind(NewGameRequestKind(code));
}

void ServerProcessor::LagCompensatorSwitched(bool on) {
  // The frame is kept in relayed_ so a later login receives it in its place among the moves.
  host_.Game().LagCompensatorRead = on ? 1 : 0;
  const std::string frame = BuildFrame(kServerHandle, "LagCompensator", LagCompensatorPayload(on));
  relayed_.push_back(frame);
  host_.ServerSendtoAllBS(frame);
}

void ServerProcessor::PlayMove(const Sender& sender, std::string_view payload, bool seatCheck) {
  DebugLog& log = host_.Log();
  const std::string who = sender.name + ":" + std::string(payload);
  // The shortest token, such as "1A.e4", has 5 bytes.
  if (payload.size() < 5) {
    log.Add(" <SPMPlayMove>Invalid Play Move Request:", who, "</SPMPlayMove>\r\n");
    return;
  }
  log.Add("<ServerNSPMMove>", who, "</ServerNSPMMove>\r\n");
  if (sender.index < 0) {
    log.Add(" <SPMPlayMove>Play Move Request from no player:", who, "</SPMPlayMove>\r\n");
    return;
  }
  // Only a well-formed token is tried, and only its move: comments of the
  // client (a lag-compensator setting among them) never reach the game. The
  // move number is tested as the clients test the relayed move, so that no
  // move is played here that they refuse.
  CKestroGame& game = host_.Game();
  // Only the move without its comments is tried, with a "{0}" comment, on TrialPosition so a
  // refused move leaves the position untouched.
  const std::string head(payload.substr(0, payload.find('{')));
  BpgnMove trial;
  trial.token = head + "{0}";
  game.TrialPosition = game.Position;
  const size_t errorLogSize = game.ErrorLog.size();
  if (!IsMoveTokenText(payload) || !game.PlayBpgnMove(trial, game.TrialPosition, 1)) {
    // A failed trial leaves the error log's additions in place only while the log stays within
    // kMaxErrorLog.
    if (game.ErrorLog.size() > kMaxErrorLog) game.ErrorLog.resize(errorLogSize);
    log.Add(" <SPMPlayMove>Illegal Play Move Request:", who, "</SPMPlayMove>\r\n");
    return;
  }
  // The & 3 keeps the seat index in 0..3.
  const int mover = trial.moverSeat & 3;
  if (seatCheck && game.PlayerNames[mover] != sender.name) {
    Reply(sender, Talk("You cannot play where " + game.PlayerNames[mover] + " is sitting !"));
    return;
  }
  if (game.MoveCount >= kMaxRecordedMoves) {
    log.Add(" <SPMPlayMove>Record full, Play Move Request refused:", who, "</SPMPlayMove>\r\n");
    return;
  }

  // Timing comes after every refusal, since TimeMove ends the mover's turn and starts the next
  // seat's.
  const MoveTimes times = turns_.TimeMove(mover, trial.nextSeat, ClaimedThinkingTime(payload));

  // The mover's clock is final only after the move: 999 stands in for it.
  BpgnMove move;
  move.token = head + MoveStamp(999, times.thinkingTime, times.lag);
  if (!game.PlayMove(move, game.Position)) {
    log.Add(" <SPMPlayMove>Illegal Play Move Request:", who, "</SPMPlayMove>\r\n");
    return;
  }
  // Entries beyond MoveCount are dropped before appending, and serial is 1-based.
  if (game.Moves.size() > static_cast<size_t>(game.MoveCount)) game.Moves.resize(static_cast<size_t>(game.MoveCount));
  move.serial = game.MoveCount + 1;
  game.Moves.push_back(move);
  game.MoveCount = static_cast<int32_t>(game.Moves.size());

  TwoBoardPosition& position = game.Position;
  // The lag credit the compensation gives is added to the mover's clock, clamped to 32 bits, and
  // then reset.
  if (game.LagCompensatorRead) {
    game.CompensateLag(position);
    position.clock[mover] = bytes::Clamp32(int64_t{position.clock[mover]} + position.lagCredit[mover]);
    position.lagCredit[mover] = 0;
  }

  // Only the first move of board 1 carries the legend (and the lag-compensator switch) in its
  // stamp.
  const bool firstMove = move.board == 1 && move.moveNumber == 1 && move.side == 0;
  const std::string finalText =
      head + RecordStamp(position.clock[mover], times, firstMove, game.LagCompensatorRead != 0);

  (move.board == 1 ? game.PliesA : game.PliesB) += 1;
  // Both sides' attack maps come before legal-move generation, which LegalMovesText reads below.
  game.ComputeAttackMaps(position, 1);
  game.ComputeAttackMaps(position, 2);
  game.GenerateLegalMoves(position);

  // The game is complete: the move goes out before the window's own sound
  // and drawing, which the players need not wait for.
  if (game.MoveCount >= 1000 && (game.PliesA > 999 || game.PliesB > 999))
    host_.ServerSendtoAll(Talk(
        "Server shouts -> limit 999 of maximum allowed moves in game reached. End of comedy, play new game rather!"));
  else {
    // Past the ply limit the move stays on the server's record but is neither relayed nor kept for
    // late logins; the players only hear the shout.
    const std::string frame = BuildFrame(kServerHandle, "PlayMove", finalText);
    relayed_.push_back(frame);
    host_.ServerSendtoAll(frame);
  }
  const ServerChecks checks = host_.Checks();
  if (checks.soundsOn && !checks.soundMoveNone) host_.PlayMoveSound();
  // The window gets the final stamped text, not the token with 999.
  host_.ShowServerMove(move.board, finalText,
                       game.LegalMovesText(position, game.LegalMoveCount, game.PliesA, game.PliesB));
}

}  // namespace net
