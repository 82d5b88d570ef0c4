#pragma once
// A clock that tests move by hand.
#include <cstdint>

#include "net/core/clock.h"

namespace net {

class FakeClock : public Clock {
 public:
  int64_t ms = 0;
  void Advance(int64_t delta) { ms += delta; }
  int64_t TickCount10ms() override { return ms / 10 * 10; }
};

}  // namespace net
