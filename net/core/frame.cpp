/*
 * Builds protocol frames and reads them back. Frame lays out the start marker, the handle
 * right-aligned in 10 bytes, a mark, the command left-aligned in 20 bytes, an optional mark and
 * payload, then the end marker, so CommonFields can take handle and command at fixed offsets 5 and
 * 16 and the payload begins at 37. The payload helpers write and read the SetPlayers, NewGame and
 * TurnStarts texts, and each reader leaves its output untouched when the shape is wrong.
 * FrameReader::Feed cuts frames out of a byte stream, carrying an unfinished frame in pending_ and
 * remembering in endSearchFrom_ where an end marker could still begin.
 */
#include "net/core/frame.h"

#include <algorithm>

#include "game/bytes.h"

namespace net {

namespace {

constexpr auto npos = std::string_view::npos;

// Bytes `from` .. `from + count - 1` (0-based), clamped to the text.
std::string_view Slice(std::string_view s, size_t from, size_t count) {
  // Returns empty instead of calling substr, which throws when `from` is past the end; a count
  // running past the end is clamped by substr itself.
  if (from >= s.size()) return {};
  return s.substr(from, count);
}

// Leading and trailing blanks and control bytes removed.
std::string_view TrimBlanks(std::string_view s) {
  // Every byte up to 0x20 counts, so "\t Talk \r\n" trims to "Talk".
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

// A run at a time: chat lines are long.
void AppendWithoutMarks(std::string& out, std::string_view s) {
  // Appends each run before a mark, steps past the mark, then appends the tail after the last one;
  // "a¤b¤c" appends "abc".
  for (size_t mark; (mark = s.find(kMark)) != npos; s.remove_prefix(mark + 1)) out.append(s.substr(0, mark));
  out.append(s);
}

// A field that follows a "¤" and is followed by one: without marks, and
// never "endcmd" alone, which would make an end marker of the two.
void AppendField(std::string& out, std::string_view s) {
  const size_t from = out.size();
  AppendWithoutMarks(out, s);
  // Compares only what this call added against "endcmd" (the end marker without its marks); a
  // field that is exactly that gets a trailing blank, so "¤endcmd¤" cannot appear inside a built
  // frame, while "endcmdx" needs nothing since its mark is not adjacent.
  if (std::string_view(out).substr(from) == kFrameEnd.substr(1, kFrameEnd.size() - 2)) out += ' ';
}

// The fields common to both extractions; the payload is left to the caller.
FrameFields CommonFields(std::string_view frame) {
  FrameFields f;
  // Without both markers the result keeps ok false and empty fields; the end marker may lie
  // anywhere, and a frame shorter than 16 bytes gets an empty command through Slice.
  if (frame.substr(0, kFrameStart.size()) != kFrameStart || frame.find(kFrameEnd) == npos) return f;
  f.ok = true;
  // Offset 5 is just past the 5-byte start marker; the handle keeps its padding blanks, while the
  // command's trailing blanks are trimmed.
  f.handle = Slice(frame, 5, kHandleLength);
  f.command = TrimBlanks(Slice(frame, 16, kCommandWidth));
  return f;
}

std::string Frame(std::string_view handle, std::string_view command, std::string_view payload, bool marked) {
  std::string out;
  // Exact when no field loses a mark and the payload needs no extra blank.
  out.reserve(kFrameStart.size() + kHandleLength + 1 + kCommandWidth + 1 + payload.size() + kFrameEnd.size());
  out += kFrameStart;
  std::string h;
  // Cutting before removing marks keeps h at most 10 bytes, so the padding count below cannot
  // wrap.
  AppendWithoutMarks(h, handle.substr(0, kHandleLength));
  // Padding goes before the handle: "42" becomes eight blanks and then "42".
  out.append(kHandleLength - h.size(), ' ');
  out += h;
  out += kMark;
  const size_t commandStart = out.size();
  AppendWithoutMarks(out, command.substr(0, kCommandWidth));
  // Pads the command on the right to 20 bytes counted from commandStart; "Talk" gets 16 blanks.
  out.append(kCommandWidth - (out.size() - commandStart), ' ');
  // Unmarked with no payload, the end marker follows the command directly, giving 5 + 10 + 1 + 20
  // + 8 = 44 bytes; a marked empty payload adds only the mark, giving 45.
  if (marked || !payload.empty()) {
    out += kMark;
    AppendField(out, payload);
  }
  out += kFrameEnd;
  return out;
}

}  // namespace

std::string BuildFrame(std::string_view handle, std::string_view command, std::string_view payload) {
  return Frame(handle, command, payload, false);
}

std::string BuildPayloadFrame(std::string_view handle, std::string_view command, std::string_view payload) {
  return Frame(handle, command, payload, true);
}

std::string BuildLoginFrame(std::string_view handle, std::string_view name, std::string_view version) {
  std::string out(kLoginStart);
  AppendField(out, version);
  out += kMark;
  AppendField(out, handle);
  out += kMark;
  AppendField(out, name);
  out += kFrameEnd;
  return out;
}

FrameFields ServerFields(std::string_view frame) {
  FrameFields f = CommonFields(frame);
  // Takes everything from offset 37 up to the last 8 bytes, relying on the frame ending with the
  // end marker as the reader cuts it; a 44- or 45-byte frame is not above 45 and keeps an empty
  // payload.
  if (f.ok && frame.size() > 37 + kFrameEnd.size()) f.payload = frame.substr(37, frame.size() - 37 - kFrameEnd.size());
  return f;
}

FrameFields ClientFields(std::string_view frame) {
  FrameFields f = CommonFields(frame);
  if (!f.ok) return f;
  const size_t end = frame.find(kFrameEnd);
  // The first end marker bounds the payload; at 36 (no payload mark) or 37 (a marked empty
  // payload) it stays empty, and ok guarantees the marker was found.
  if (end > 37) f.payload = frame.substr(37, end - 37);
  return f;
}

bool IsLoginFrame(std::string_view frame) { return frame.substr(0, kLoginStart.size()) == kLoginStart; }

namespace {
// What stands before each seat's name in a SetPlayers payload.
constexpr std::array<std::string_view, 4> kSeatLabels = {"WhiteA:", "BlackA:", "WhiteB:", "BlackB:"};
}  // namespace

std::string SetPlayersPayload(const std::array<std::string, 4>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    out += kSeatLabels[i];
    // Names are joined with no separator, so the next label ends each name:
    // "WhiteA:AnnBlackA:Bob...".
    out += CleanPayload(names[i]);
  }
  return out;
}

bool ReadSetPlayersPayload(std::string_view payload, std::array<std::string, 4>& names) {
  // at[4] becomes the payload's end so that the last name runs to it.
  size_t at[5] = {};
  size_t from = 0;
  for (size_t seat = 0; seat < 4; ++seat) {
    at[seat] = payload.find(kSeatLabels[seat], from);
    if (at[seat] == npos) return false;
    // Each label is searched for after the previous one, so the labels must come in seat order.
    from = at[seat] + kSeatLabels[seat].size();
  }
  at[4] = payload.size();
  for (size_t seat = 0; seat < 4; ++seat) {
    const size_t start = at[seat] + kSeatLabels[seat].size();
    // Reached only once all four labels are found, so a failed read leaves `names` untouched.
    names[seat] = payload.substr(start, at[seat + 1] - start);
  }
  return true;
}

namespace {
constexpr std::string_view kLagCompensatorTag = "[LagCompensatorSetOn:";
constexpr int64_t kMaxElapsed = 1000LL * 60 * 60 * 24 * 366;  // a year of milliseconds
}  // namespace

std::string LagCompensatorPayload(bool on) {
  return std::string(kLagCompensatorTag) + (on ? "1]" : "0]");
}

int LagCompensatorOfPayload(std::string_view payload) {
  const size_t at = payload.find(kLagCompensatorTag);
  if (at == std::string_view::npos) return -1;
  const std::string_view value = payload.substr(at + kLagCompensatorTag.size());
  // The two bytes after the tag must be 0 or 1 and then ']'; ":1]" gives 1, while ":x]" or a
  // payload ending right after the colon gives -1.
  if (value.size() < 2 || (value[0] != '0' && value[0] != '1') || value[1] != ']') return -1;
  return value[0] - '0';
}

namespace {
constexpr std::string_view kGameDateTag = "[GameDate:";
constexpr size_t kMaxDate = 40;
}  // namespace

std::string GameDatePayload(std::string_view date) {
  std::string shown;
  for (char c : CleanPayload(date))
    if (c != ']' && c != '"' && shown.size() < kMaxDate) shown += c;
  return shown.empty() ? std::string() : std::string(kGameDateTag) + shown + "]";
}

std::string NewGameFrame(std::string_view command, bool lagCompensator, std::string_view date) {
  // The payload is the switch tag, followed by the date tag only when the cleaned date is not
  // empty.
  return BuildFrame(kAnnounceHandle, command, LagCompensatorPayload(lagCompensator) + GameDatePayload(date));
}

std::string GameDateOfPayload(std::string_view payload) {
  const size_t at = payload.find(kGameDateTag);
  if (at == std::string_view::npos) return {};
  const std::string_view value = payload.substr(at + kGameDateTag.size());
  const size_t end = value.find(']');
  // A missing ']', a value over 40 bytes or one holding '"' reads as no date.
  if (end == std::string_view::npos || end > kMaxDate) return {};
  std::string date(value.substr(0, end));
  return date.find('"') == std::string::npos ? date : std::string();
}

std::string TurnStartsPayload(const TurnStarts& turns) {
  std::string out;
  // Each seat's milliseconds are clamped to 0..a year and followed by a blank, then come four flag
  // digits; elapsed {-5, 20, 0, 7} with only the last flag set gives "0 20 0 7 0001".
  for (int64_t ms : turns.elapsed) out += std::to_string(std::clamp<int64_t>(ms, 0, kMaxElapsed)) + " ";
  for (bool free : turns.freeSinceStart) out += free ? '1' : '0';
  return out;
}

bool ReadTurnStartsPayload(std::string_view payload, TurnStarts& turns) {
  TurnStarts read;
  for (int seat = 0; seat < 4; ++seat) {
    const size_t blank = payload.find(' ');
    // A missing blank (npos) also fails here. At most 13 digits cannot overflow int64 before min
    // caps the value at a year.
    if (blank == 0 || blank > 13) return false;
    int64_t ms = 0;
    for (char c : payload.substr(0, blank)) {
      if (c < '0' || c > '9') return false;
      ms = ms * 10 + (c - '0');
    }
    read.elapsed[seat] = std::min(ms, kMaxElapsed);
    payload.remove_prefix(blank + 1);
  }
  // After the four numbers, exactly the four flag digits must remain.
  if (payload.size() != 4) return false;
  for (int seat = 0; seat < 4; ++seat) {
    if (payload[seat] != '0' && payload[seat] != '1') return false;
    read.freeSinceStart[seat] = payload[seat] == '1';
  }
  // Written only once every check has passed.
  turns = read;
  return true;
}

std::string CleanPayload(std::string_view text) {
  // Drops the control bytes named by bytes::IsControlByte and the mark; the runs between them are
  // appended whole.
  const auto dropped = [](char c) { return bytes::IsControlByte(static_cast<unsigned char>(c)) || c == kMark; };
  std::string out;
  out.reserve(text.size());
  for (auto from = text.begin(); from != text.end();) {
    const auto drop = std::find_if(from, text.end(), dropped);
    out.append(from, drop);
    // Steps over the dropped byte, or stops at the end.
    from = drop == text.end() ? drop : drop + 1;
  }
  return out;
}

// With nothing pending, the new bytes are searched in place without a copy; otherwise they are
// appended to pending_ and the end search resumes at endSearchFrom_, so earlier bytes are not
// scanned again.
FrameReader::Result FrameReader::Feed(std::string_view bytes, bool withRests) {
  Result r;
  std::string_view text = bytes;
  size_t endFrom = 0;  // no end marker starts before this offset of `text`
  const bool carried = !pending_.empty();
  if (carried) {
    pending_.append(bytes);
    text = pending_;
    endFrom = endSearchFrom_;
  }
  if (withRests) r.text.assign(text);

  // Outside a frame the first marker decides: a start marker opens a frame
  // that the next end marker closes; an end marker before any start closes
  // text that is dropped (its last byte cannot begin a start marker).
  size_t pos = 0;
  // The first start marker is found once and searched for again only when a closed frame has
  // passed it.
  size_t start = text.find(kFrameStart);
  const bool anyStart = start != npos;
  for (;;) {
    const size_t end = text.find(kFrameEnd, std::max(pos, endFrom));
    if (end == npos) break;
    // The start found earlier lies in text already consumed, so search again from pos.
    if (start != npos && start < pos) start = text.find(kFrameStart, pos);
    const size_t next = end + kFrameEnd.size();
    // With no start before this end marker, the bytes up to it are dropped.
    if (start != npos && start < end) {
      // A frame over kMaxFrame is dropped but still consumes its text.
      if (next - start > kMaxFrame) {
        r.overflowed = true;
      } else {
        r.frames.emplace_back(text.substr(start, next - start));
        if (withRests) r.restFrom.push_back(next);
      }
    }
    pos = next;
  }
  if (start != npos && start < pos) start = text.find(kFrameStart, pos);
  if (start == npos) {
    // Outside any frame: keep only a marker split by this read.
    auto markerPiece = [](std::string_view s) {
      return kFrameStart.substr(0, s.size()) == s || kFrameEnd.substr(0, s.size()) == s;
    };
    // Keeps at most 7 bytes, never from text already consumed, shrinking them until they are a
    // prefix of either marker; a read ending in "\xA4" "cm" keeps those 3 bytes.
    size_t keep = std::min(text.size() - pos, kFrameEnd.size() - 1);
    while (keep > 0 && !markerPiece(text.substr(text.size() - keep))) --keep;
    start = text.size() - keep;
    // Set only when the whole text held no start marker and more was dropped than the kept marker
    // piece.
    r.noFrameStart = !anyStart && keep < text.size();
  } else if (text.size() - start > kMaxFrame) {
    r.overflowed = true;
    start = text.size();
  }
  if (carried) {
    // Here text views pending_, so the kept tail is taken by erasing the head in place rather than
    // assigning from a view into the same string.
    pending_.erase(0, start);
  } else {
    pending_.assign(text.substr(start));
  }
  // The kept text is an unfinished frame or a piece of a marker: an end
  // marker can only start in its last 7 bytes once more bytes arrive.
  endSearchFrom_ = pending_.size() >= kFrameEnd.size() ? pending_.size() - (kFrameEnd.size() - 1) : 0;
  return r;
}

void FrameReader::Reset() {
  // Clears both together, because a stale offset would skip an end marker in fresh text.
  pending_.clear();
  endSearchFrom_ = 0;
}

}  // namespace net
