#include "server/ratings.h"

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

namespace rd::server {

std::array<double, 2> eloAfter(std::array<double, 2> before, int winner) {
  double expectedFirst = 1 / (1 + std::pow(10.0, (before[1] - before[0]) / 400));
  double delta = kEloK * ((winner == 0 ? 1.0 : 0.0) - expectedFirst);
  return {before[0] + delta, before[1] - delta};
}

RatingStore::RatingStore(const std::string& path) {
  try {
    open(path);
  } catch (...) {  // the destructor will not run
    closeAll();
    throw;
  }
}

void RatingStore::open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    fail("cannot open the ratings");
  sqlite3_busy_timeout(db_, 2000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=FULL");
  exec(
      "CREATE TABLE IF NOT EXISTS ratings (id TEXT PRIMARY KEY, rating REAL NOT NULL, games INTEGER NOT "
      "NULL)");
  exec("CREATE TABLE IF NOT EXISTS rated_matches (key TEXT PRIMARY KEY)");
  if (sqlite3_prepare_v2(db_, "SELECT rating, games FROM ratings WHERE id = ?", -1, &read_, nullptr) !=
          SQLITE_OK ||
      sqlite3_prepare_v2(db_,
                         "INSERT INTO ratings (id, rating, games) VALUES (?, ?, 1) ON CONFLICT(id) DO "
                         "UPDATE SET rating = excluded.rating, games = games + 1",
                         -1, &write_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT INTO rated_matches (key) VALUES (?)", -1, &once_, nullptr) != SQLITE_OK)
    fail("cannot prepare the ratings");
}

RatingStore::~RatingStore() { closeAll(); }

void RatingStore::closeAll() {
  sqlite3_finalize(read_);
  sqlite3_finalize(write_);
  sqlite3_finalize(once_);
  sqlite3_close(db_);
}

void RatingStore::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

void RatingStore::fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

double RatingStore::rating(const std::string& id) {
  sqlite3_bind_text(read_, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
  int step = sqlite3_step(read_);
  double r = step == SQLITE_ROW ? sqlite3_column_double(read_, 0) : kStartRating;
  sqlite3_reset(read_);
  if (step != SQLITE_ROW && step != SQLITE_DONE) fail("cannot read a rating");
  return r;
}

RatingOutcome RatingStore::record(const std::array<std::string, 2>& ids, int winner,
                                  const std::string& onceKey) {
  exec("BEGIN IMMEDIATE");  // the read and both writes see no other writer in between
  try {
    if (!onceKey.empty()) {
      sqlite3_bind_text(once_, 1, onceKey.data(), int(onceKey.size()), SQLITE_TRANSIENT);
      int step = sqlite3_step(once_);
      sqlite3_reset(once_);
      if (step == SQLITE_CONSTRAINT) throw std::runtime_error("already rated");
      if (step != SQLITE_DONE) fail("cannot write a rating");
    }
    RatingOutcome o;
    o.before = {rating(ids[0]), rating(ids[1])};
    o.after = eloAfter(o.before, winner);
    for (size_t s = 0; s < 2; ++s) {
      sqlite3_bind_text(write_, 1, ids[s].data(), int(ids[s].size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(write_, 2, o.after[s]);
      int step = sqlite3_step(write_);
      sqlite3_reset(write_);
      if (step != SQLITE_DONE) fail("cannot write a rating");
    }
    exec("COMMIT");
    return o;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace rd::server
