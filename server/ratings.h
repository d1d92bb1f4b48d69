// ratings — each player's rating, kept by the match server in one SQLite file, and the rule that
// moves it when a match ends. A player is the random id their game keeps (protocol.h's hello id),
// never the nickname, which anyone may type.
//
//   RatingStore store("ringduel-ratings.db");
//   double r = store.rating(id);                          // kStartRating for someone new
//   RatingOutcome o = store.record({idA, idB}, 0);  // side 0 won; both updated at once
//   store.record({idA, idB}, 1, "4f0c9e1a/m7");      // a match two servers may both end: once only
//
// The rule is Elo, not Glicko: a duel is a single number's contest, matches are short and frequent,
// and Elo needs no rating periods or per-player deviation to store and explain; the winner panel
// can show one plain "+16". K is 32, as for new players in chess: ratings settle within tens of
// duels, which is the scale at which a casual player plays.
//
// Durability: the file is in WAL mode with full syncs, and both players' new ratings are written
// in one transaction, so a server killed at any moment leaves every rating it reported and never
// one player's half of a match. Servers of one machine may share the file (SQLite's locks serialise
// their writes). A match given a key is recorded once per key, in the same transaction: where two
// servers might both end one match (one of them lost to the other), the second is refused.
// Errors: opening or writing throws std::runtime_error with SQLite's message, and a key recorded
// before throws "already rated"; a failed record changes nothing.
#pragma once

#include <array>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace rd::server {

inline constexpr double kStartRating = 1500;
inline constexpr double kEloK = 32;

// Both players' ratings after a match; winner is 0 or 1.
std::array<double, 2> eloAfter(std::array<double, 2> before, int winner);

struct RatingOutcome {
  std::array<double, 2> before, after;
};

class RatingStore {
 public:
  explicit RatingStore(const std::string& path);
  ~RatingStore();
  RatingStore(const RatingStore&) = delete;
  RatingStore& operator=(const RatingStore&) = delete;

  double rating(const std::string& id);
  RatingOutcome record(const std::array<std::string, 2>& ids, int winner, const std::string& onceKey = "");

 private:
  void open(const std::string& path);
  void closeAll();
  void exec(const char* sql);
  [[noreturn]] void fail(const char* what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* write_ = nullptr;
  sqlite3_stmt* once_ = nullptr;
};

}  // namespace rd::server
