/*
 * Writes seat names and a date into a record text's last game header, found by its last "[Event ",
 * using WithBpgnTag; a record without one comes back unchanged. SeatsThatMoved reads which seats
 * moved from the game's stored moves.
 */
#include "net/core/record_names.h"

#include <algorithm>

#include "game/kestro_game.h"

namespace net {

namespace {

// Where the record's last game header begins; npos without one.
size_t LastHeader(std::string_view record) { return record.rfind("[Event "); }

}  // namespace

void SeatsThatMoved(const CKestroGame& game, bool (&moved)[4]) {
  for (bool& m : moved) m = false;
  // Counts no more than the stored moves and never a negative MoveCount; & 3 keeps the seat index
  // within 0..3.
  const size_t count = std::min(game.Moves.size(), static_cast<size_t>(std::max(game.MoveCount, 0)));
  for (size_t i = 0; i < count; ++i) moved[game.Moves[i].moverSeat & 3] = true;
}

std::string NameSeatsInRecord(std::string_view record, const std::array<std::string, 4>& names) {
  const size_t header = LastHeader(record);
  std::string out(record);
  if (header == std::string_view::npos) return out;
  for (int seat = 0; seat < 4; ++seat) out = WithBpgnTag(out, header, kSeatWords[seat], names[seat]);
  return out;
}

std::string DateRecord(std::string_view record, std::string_view date) {
  const size_t header = LastHeader(record);
  return header == std::string_view::npos ? std::string(record) : WithBpgnTag(record, header, "Date", date);
}

}  // namespace net
