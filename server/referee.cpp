#include "server/referee.h"

#include <algorithm>
#include <cmath>

#include "game/duel/NeedleSwing.h"
#include "game/duel/PlayerDisplay.h"

namespace rd::server {

namespace {
constexpr size_t kMovesKept = 8;  // far more than can happen within one round trip
}  // namespace

int Referee::positionAt(double time) const {
  for (const Move& m : recentMoves_)
    if (m.at > time) return m.before;  // the first move after that time had not happened yet
  return position_;
}

bool Referee::stoodAt(int position, double since) const {
  if (position == position_) return true;
  for (const Move& m : recentMoves_)
    if (m.at >= since && m.before == position) return true;
  return false;
}

bool Referee::arm(int side, int n, double now, double roundTrip, std::optional<int> heard, double window) {
  Side& s = sides_[size_t(side)];
  if (decided_ || s.armed || n != s.next) return false;
  s.armed = true;
  s.armedAt = now;
  // Which of two moves near the arming the client had heard is a race the server's clock cannot
  // settle under jitter; the client's word settles it, if the glass stood there so lately.
  int glass = heard && stoodAt(*heard, now - window) ? *heard : positionAt(now - roundTrip);
  int lead = side == 0 ? glass : -glass;
  s.speed = rules_.swingSpeed(lead);
  return true;
}

std::optional<Referee::Verdict> Referee::tap(int side, const online::Tap& t, double now, double allowance) {
  Side& s = sides_[size_t(side)];
  if (decided_ || !s.armed || t.n != s.next) return std::nullopt;
  double seen = now - s.armedAt;
  double judgedSeconds = std::clamp(t.elapsedMs / 1000.0, std::max(0.0, seen - allowance), seen + allowance);
  float angle = needleAngle(float(judgedSeconds), s.speed, s.swingFrom);
  // The next swing resumes where the client's needle stopped, at its own elapsed time: a tap held
  // up on the way (a partition) is judged by the server's clock, but the bar the player sees is
  // the client's, and a swing resumed elsewhere would misjudge every later tap. One loop is enough.
  float loop = 2 * kSwingHalfSeconds;
  s.swingFrom = std::fmod(s.swingFrom + float(t.elapsedMs / 1000.0) * s.speed, loop);
  s.armed = false;
  bool hit = t.claimHit && PlayerDisplay::inGreenBand(angle, rules_.minGreen, rules_.maxGreen);
  Verdict v{side, s.next++, hit, std::nullopt};
  if (v.hit) {
    recentMoves_.push_back({now, position_});
    if (recentMoves_.size() > kMovesKept) recentMoves_.erase(recentMoves_.begin());
    position_ += side == 0 ? 1 : -1;
    if (position_ > rules_.highest || position_ < rules_.lowest) {
      decided_ = true;
      v.winner = side;
    }
  }
  s.last = v;
  return v;
}

}  // namespace rd::server
