#pragma once
// The names a game's record gives its seats, and the record pane's last
// game header rewritten to them: who played is named alike in every window.
#include <array>
#include <string>
#include <string_view>

class CKestroGame;

namespace net {

// Which seats have made a move of the game's record.
void SeatsThatMoved(const CKestroGame& game, bool (&moved)[4]);

// The record with the player tags of its last game's header naming `names`.
std::string NameSeatsInRecord(std::string_view record, const std::array<std::string, 4>& names);
// The record with the Date tag of its last game's header holding `date`.
std::string DateRecord(std::string_view record, std::string_view date);

}  // namespace net
