/*
 * Keeps the server's table of players and runs the login handshake. PlayerTable holds a fixed
 * array of 99 entries, of which count_ have been handed out, with entry 0 as the server's own
 * player. Login parses a login frame and refuses it for a wrong version, connection, handle, full
 * table or a name that reads as server text. Otherwise it fills the next entry and returns the
 * frames and pane lines for the caller to send. Names pass through CleanName, ServerLineBeginning
 * and UniqueName, and since entries are never removed, a gone client's name and handle stay taken.
 */
#include "net/core/player_table.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "game/bytes.h"
#include "net/core/frame.h"

namespace net {

namespace {

// The seat words, the sender name of strangers, and "endcmd", which a frame
// could not carry unchanged as a whole payload.
constexpr std::array<std::string_view, 6> kReservedNames = {"WhiteA", "BlackA", "WhiteB", "BlackB", "Unknown", "endcmd"};
constexpr std::string_view kGuest = "Guest";
constexpr std::array<std::string_view, 5> kServerLineBeginnings = {"Server shouts", "Server info", "!!!", "You cannot",
                                                                  "On this server"};
// Nine digits keep the value below 10^9, within int.
constexpr size_t kMaxVersionDigits = 9;

// A chat line sent from the server's handle, with the text as its payload.
std::string Talk(std::string_view text) { return BuildFrame(kServerHandle, "Talk", text); }

// The whole text as a decimal number of at most 9 digits, else 0.
int ParseVersion(std::string_view text) {
  // An empty text, a non-digit or ten digits gives 0, which Login treats as a wrong version; "100"
  // gives 100.
  if (text.empty() || text.size() > kMaxVersionDigits) return 0;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Ten printable ASCII bytes, not all blanks.
bool ValidHandle(std::string_view h) {
  if (h.size() != kHandleLength) return false;
  bool any = false;
  for (char c : h) {
    // Only bytes 0x20..0x7E pass, and at least one must be something other than a blank.
    if (c < ' ' || c > '~') return false;
    any = any || c != ' ';
  }
  return any;
}

}  // namespace

std::string NewClientHandle() {
  static thread_local std::random_device device;
  // Values reach at most ten digits, so "%10d" fills exactly 10 bytes, left-padded with blanks; 42
  // becomes eight blanks and "42", which ValidHandle accepts.
  std::uniform_int_distribution<int32_t> draw(0, 1999999999);
  char buf[16] = {};
  std::snprintf(buf, sizeof buf, "%10d", static_cast<int>(draw(device)));
  return buf;
}

std::string CleanName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // '>' ends the sender's name in a relayed chat line; ':' ends the seat
    // words that SetPlayers puts before each name.
    if (u >= 0x20 && u != 0x7F && c != kMark && c != '>' && c != ':') out += c;
  }
  // Leading blanks go; a name of only blanks or only dropped bytes becomes "Guest".
  const size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return std::string(kGuest);
  out.erase(0, b);
  // Cut to 20 bytes before trimming trailing blanks, so the result never ends in a blank, and
  // since its first byte is not a blank, find_last_not_of cannot fail; "  Ann> " gives "Ann".
  if (out.size() > kMaxNameLength) out.resize(kMaxNameLength);
  out.erase(out.find_last_not_of(' ') + 1);
  // Only "Unknown" is replaced; the seat words and "endcmd" pass through and get a number from
  // UniqueName.
  if (out == "Unknown") return std::string(kGuest);
  return out;
}

bool IsReservedName(std::string_view name) {
  return std::find(kReservedNames.begin(), kReservedNames.end(), name) != kReservedNames.end();
}

std::string_view ServerLineBeginning(std::string_view name) {
  // The name as it reads on the screen: a no-break space is a blank, a soft
  // hyphen is unseen, and a run of blanks reads as one.
  std::string shown;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Drops the soft hyphen, reads the no-break space as a blank and drops leading and repeated
    // blanks, so " server  shouts!" reads "server shouts!" and returns "Server shouts".
    if (u == 0xAD) continue;
    const char seen = u == 0xA0 ? ' ' : c;
    if (seen == ' ' && (shown.empty() || shown.back() == ' ')) continue;
    shown += seen;
  }
  shown = bytes::LowerAscii(shown);
  for (std::string_view b : kServerLineBeginnings)
    if (shown.starts_with(bytes::LowerAscii(b))) return b;
  return {};
}

std::string NameReadsAsServerText(std::string_view beginning) {
  return "a name may not begin with \"" + std::string(beginning) + "\" as the server's own lines do";
}

std::string WhoIsConnectedText(const std::vector<ConnectionText>& connections) {
  char head[80] = {};
  // One more than the connections, counting the Supervisor line added next.
  std::snprintf(head, sizeof head, "Online is %d bughouse chess players:", static_cast<int>(connections.size()) + 1);
  std::string out = head;
  out += "\nSupervisor";
  for (const ConnectionText& c : connections) {
    out += '\n';
    out += c.host;
    out += " (";
    out += c.address;
    out += ')';
  }
  return out;
}

PlayerTable::PlayerTable() { Reset(); }

void PlayerTable::Reset() {
  // Clears every entry and numbers each by its position; entry 0 gets its roles only at
  // ServerLogin.
  entries_ = {};
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i].index = static_cast<int32_t>(i);
  count_ = 1;
  NetGamePlayer& own = entries_[0];
  own.inUse = 1;
  own.name = kSupervisorName;
  own.handle = kServerHandle;
}

int PlayerTable::FindClientByName(std::string_view name) const {
  // Searches from the last entry down, including gone clients and entry 0.
  for (int i = count_ - 1; i >= 0; --i)
    if (At(i).name == name) return i;
  return -1;
}

int PlayerTable::FindClientByHandle(std::string_view handle) const {
  for (int i = count_ - 1; i >= 0; --i)
    if (At(i).handle == handle) return i;
  return -1;
}

int PlayerTable::FindByConnection(int64_t connection) const {
  // Ids at or below 0 match nothing, and entry 0 is never checked.
  if (connection <= 0) return -1;
  for (int i = count_ - 1; i >= 1; --i)
    if (At(i).socket == connection) return i;
  return -1;
}

bool PlayerTable::NameTaken(std::string_view name) const {
  // Taken means a reserved word or the name of any entry, in use or not.
  return IsReservedName(name) || FindClientByName(name) >= 0;
}

std::string PlayerTable::UniqueName(std::string_view base) const {
  if (!NameTaken(base)) return std::string(base);
  // Tries base+2, base+3 and so on, cutting the base so the whole stays within 20 bytes; a taken
  // "Ann" gives "Ann2", and a taken 20-byte base gives its first 19 bytes plus "2".
  for (int n = 2;; ++n) {
    const std::string number = std::to_string(n);
    std::string name(base.substr(0, kMaxNameLength - number.size()));
    name += number;
    if (!NameTaken(name)) return name;
  }
}

std::string PlayerTable::ServerLogin(std::string_view name) {
  NetGamePlayer& own = entries_[0];
  own.name.clear();  // the own entry does not make its own name taken
  own.name = UniqueName(CleanName(name));
  own.handle = kServerHandle;
  // The administrator role: bit 1 together with the client bits 6.
  own.roles = kRoleAdministrator;
  own.inUse = 1;
  return own.name;
}

LoginOutcome PlayerTable::Login(int64_t connection, std::string_view frame, const std::array<std::string, 4>& seatNames) {
  LoginOutcome out;
  if (!IsLoginFrame(frame)) return out;
  // The text between the login prefix and the first end marker, or the frame's end when there is
  // none.
  std::string_view rest = frame.substr(kLoginStart.size());
  rest = rest.substr(0, rest.find(kFrameEnd));
  const size_t mark = rest.find(kMark);
  const std::string_view versionText = rest.substr(0, mark);
  // kept starts at the mark after the version: a mark, the 10-byte handle, a mark, then the name.
  const std::string_view kept = mark == std::string_view::npos ? std::string_view() : rest.substr(mark);

  // A wrong version is told to everyone rather than the requester, and no entry is made.
  if (ParseVersion(versionText) != kProtocolVersion) {
    std::string shown = CleanPayload(versionText);
    if (shown.size() > kMaxNameLength) shown.resize(kMaxNameLength);
    out.toAll.push_back(Talk(std::string(kServerInfoPrefix) + "Refused login from old (" + shown +
                             ") client version, actual version is " + std::string(kProtocolVersionText)));
    return out;
  }

  // Each refusal answers only the requester and notes the reason in the server's pane.
  auto refuse = [&](std::string_view reason) {
    out.toRequester.push_back(Talk(std::string(kServerInfoPrefix) + "Refused login: " + std::string(reason)));
    out.paneLines.push_back("Server info --> refused a login: " + std::string(reason));
    return out;
  };
  if (connection <= 0) return refuse("no connection");
  if (int i = FindByConnection(connection); i >= 0)
    return refuse("this connection is already logged in as " + At(i).name);
  // The handle must be followed by a mark at offset 11 of kept; otherwise the empty handle fails
  // ValidHandle, so the name read below always has its 12-byte prefix.
  const bool shaped = kept.size() >= kHandleLength + 2 && kept[kHandleLength + 1] == kMark;
  const std::string_view handle = shaped ? kept.substr(1, kHandleLength) : std::string_view();
  if (!ValidHandle(handle)) return refuse("malformed login");
  if (handle == kServerHandle || handle == kAnnounceHandle) return refuse("reserved handle");
  // Gone clients keep their handles, so a returning handle is refused too.
  if (FindClientByHandle(handle) >= 0) return refuse("handle already in use");
  // Checked before the entry is taken, so the index below stays under 99.
  if (count_ >= kCapacity) return refuse("the server is full");
  const std::string name = CleanName(kept.substr(kHandleLength + 2));
  // The cleaned name is checked, so blanks or casing cannot slip past; UniqueName runs only after
  // every check.
  if (const std::string_view b = ServerLineBeginning(name); !b.empty()) return refuse(NameReadsAsServerText(b));

  const int index = count_++;
  NetGamePlayer& p = entries_[static_cast<size_t>(index)];
  // Clears whatever the entry held, setting the seats back to kSeatNone.
  p = NetGamePlayer{};
  p.inUse = 1;
  p.index = index;
  p.socket = connection;
  p.handle = handle;
  p.roles = kRoleClient;
  p.name = UniqueName(name);

  out.accepted = true;
  out.index = index;
  // The requester learns the name it got, which may carry a number, then the current seat names;
  // everyone hears of the arrival.
  out.toRequester.push_back(BuildFrame(kServerHandle, "SetPlayerName", p.name));
  out.toRequester.push_back(BuildFrame(kServerHandle, "SetPlayers", SetPlayersPayload(seatNames)));
  out.paneLines.push_back("Server info --> " + p.name + " arrived.");
  out.toAll.push_back(Talk(std::string(kServerShoutsPrefix) + p.name + " arrived. Welcome !!!"));
  return out;
}

void PlayerTable::RefreshClientsConnected(const std::vector<int64_t>& liveConnections) {
  for (int i = 1; i < count_; ++i) {
    NetGamePlayer& p = At(i);
    // Entry 0 is left alone, and each client is in use exactly when its id is in the list.
    p.inUse = std::find(liveConnections.begin(), liveConnections.end(), p.socket) != liveConnections.end() ? 1 : 0;
  }
}

std::string PlayerTable::RolesSummaryText() const {
  std::string lines;
  int number = 0;
  for (int i = 0; i < count_; ++i) {
    const NetGamePlayer& p = At(i);
    if (p.inUse == 0) continue;
    ++number;
    lines += '\n';
    lines += p.name;
    // Names shorter than 22 bytes are padded so that the roles column lines up.
    if (p.name.size() < 22) lines.append(22 - p.name.size(), ' ');
    lines += "Roles ";
    // Lowest bit first: roles 7 prints "11100000" and a client's 6 prints "01100000".
    for (int bit = 0; bit < 8; ++bit) lines += (p.roles >> bit) & 1 ? '1' : '0';
    char tail[16] = {};
    // Only entries in use are numbered, from 1, so the count in the head matches the lines.
    std::snprintf(tail, sizeof tail, " [%3d]", number);
    lines += tail;
  }
  char head[80] = {};
  std::snprintf(head, sizeof head, "On this server is online %d active chess players:", number);
  return head + lines;
}

}  // namespace net
