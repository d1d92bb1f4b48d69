// Referee — one duel's judge: it hears when each side's bar armed and when its tap came, decides
// each throw with the game's own needle and band arithmetic, moves the glass and says who won. It
// keeps no connections and no clock of its own: the caller passes the time each message arrived.
//
//   Referee ref(rules);
//   ref.arm(0, 0, now);
//   std::optional<Referee::Verdict> v = ref.tap(0, tap, now + 0.8, /*allowance*/ 0.06);
//
// Timing: the tap is judged at the client's own elapsed time, moved into the window the server saw
// (from armed to tap) widened by the allowance each way, so a client can shift its tap by no more
// than the allowance (slack plus its round trip). A claimed miss is a miss. The needle of each side
// resumes where its last tap froze it on the client (its own elapsed), as the game's bar does.
// Errors: an armed or tap out of its order (another throw number, a tap with no armed, an armed
// while armed, anything after the finish) comes back false / nullopt and changes nothing.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "game/online/protocol.h"
#include "server/duel_rules.h"

namespace rd::server {

class Referee {
 public:
  struct Verdict {
    int side = 0, n = 0;
    bool hit = false;
    std::optional<int> winner;  // the glass ran off its end with this hit
  };

  explicit Referee(const DuelRules& rules) : rules_(rules) {}

  // The swing's speed follows the glass as the client knew it when it armed: `heard`, the position
  // it says it last heard, if the glass stood there within the last `window` seconds; else the
  // glass as it stood about one round trip ago (roundTrip: the side's measured one), since a move
  // the server sent later had not reached it.
  bool arm(int side, int n, double now, double roundTrip = 0, std::optional<int> heard = std::nullopt,
           double window = 0);
  std::optional<Verdict> tap(int side, const online::Tap& t, double now, double allowance);
  // Forgets an armed bar whose tap will not come (the side dropped); it arms again on return.
  void disarm(int side) { sides_[size_t(side)].armed = false; }

  int position() const { return position_; }  // +1 per hit of side 0, -1 per hit of side 1
  bool decided() const { return decided_; }
  // Side 0 or 1 when the glass leans its way, -1 in the middle.
  int leader() const { return position_ > 0 ? 0 : position_ < 0 ? 1 : -1; }
  // Throws judged so far on a side; the next one it may arm.
  int judged(int side) const { return sides_[size_t(side)].next; }
  std::optional<Verdict> lastVerdict(int side) const { return sides_[size_t(side)].last; }

 private:
  struct Side {
    int next = 0;  // the throw number it arms next
    bool armed = false;
    double armedAt = 0;
    float speed = 0;      // of the swing that armed
    float swingFrom = 0;  // clip seconds where the needle stood when it armed
    std::optional<Verdict> last;
  };
  int positionAt(double time) const;
  bool stoodAt(int position, double since) const;

  DuelRules rules_;
  std::array<Side, 2> sides_;
  int position_ = 0;
  bool decided_ = false;
  struct Move {
    double at;
    int before;
  };
  std::vector<Move> recentMoves_;  // the last few, oldest first
};

}  // namespace rd::server
