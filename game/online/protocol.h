// protocol — the messages between the game and ringduel-server: what each side may say, how a
// message is written on the wire, and the limits both ends hold. No sockets here: the game, its
// hosts and the server all link this and bring their own transport.
//
//   std::string frame = online::encode(online::Hello{.id = myId, .nick = nick, .flag = 3, .level = 2});
//   online::Decoded in = online::decodeFromServer(textFrame);
//   if (!in.ok()) closeWith(in.error);
//   else if (auto* m = std::get_if<online::Matched>(&*in.message)) ...
//
// The wire: WebSocket text frames, one JSON object per frame, at most kMaxFrameBytes bytes. Every
// object has "type" (the message's name below) and exactly the fields listed with it; a missing or
// mistyped field, an unknown type, an unknown field or a message sent the wrong way is an error.
//
// A connection, from the client's side:
//   -> hello {v, id, nick, flag, level}  first, once. id: a random id the client keeps (8-64 chars
//            of [A-Za-z0-9_-]); nick is cleaned by the receiver as the game cleans what is typed;
//            flag: index into the game's flag list; level: the player's level as the HUD
//            shows it ("Level 1" for the first; the stored "Level" index plus one), a duel.
//   <- welcome {v}, or refused {reason} and the server closes. A hello of another version is
//            decoded far enough to be refused with a reason that names both versions.
//   -> queue                   look for an opponent (again after a finish).
//   <- matched {match, token, side, nick, flag, level, seed}: side 0 or 1 is this player's; nick
//            and flag are the opponent's; level is the duel both play; token resumes the match.
//   -> armed {n[, glass]}      this player's bar opened for throw n (0, 1, 2, ... per match): the
//            needle starts to swing, from where its last tap stopped it at that tap's elapsed
//            (the clip's start for n 0), at the speed the bar gives the lead the glass stood at
//            as this client knew it. glass: that position, the last one it heard (as the server
//            counts it); the server takes it if the glass stood there within the last
//            kArmedGlassWindow seconds, else (or without it) the glass as it stood one round
//            trip before the armed.
//   -> tap {n, claim, elapsed} claim "hit" or "miss"; elapsed: ms from armed to the tap as the
//            client measured it. The server judges it (below) and answers both sides:
//   <- throw {side, n, hit}    the verdict on one side's throw n.
//   <- glass {position}        the glass moved; position counts slots from the middle, +1 per hit of
//            side 0 and -1 per hit of side 1 (side 0 sees it as its own lead, side 1 negates it).
//   <- finish {winner, reason[, message]} winner: a side, or -1 for nobody (a shutdown). reason "glass" (ran
//            off its end), "left" (the other side left or stayed away past the grace), "timeout"
//            (the match ran past its limit), "shutdown" (the server is stopping; it then closes).
//            message, when there: a line for this player's winner panel, e.g. their rating's
//            change "rating 1516 (+16)"; the game shows it as it stands.
//            After a finish the client may queue again; an armed, tap or leave it sent before it
//            heard the finish is let be for a few seconds.
//   <- away {grace} / back     the opponent dropped and has grace seconds to come back / came back.
//   -> ping {t} / <- pong {t}  t is the client's own clock, echoed, for the round trip.
//   -> resume {match, token}   on a new connection, after its hello (the same id), instead of
//            queue. The answer: matched again, glass where it stands, and each side's last throw
//            verdict; a throw armed before the drop is forgotten (arm it again, same n). A resume
//            that names no match of this player is closed.
//   -> leave                   give up the match (the opponent wins, "left") or the queue.
//
// How the server judges a tap: it times from receiving armed to receiving tap and takes the
// client's elapsed if it lies within 50 ms plus one round trip of that (else the nearest time that
// does); it measures the round trip itself with WebSocket pings, which the client's WebSocket layer
// answers. It evaluates the needle at that time with the game's own bar arithmetic (NeedleSwing.h,
// BarController::swingSpeed, PlayerDisplay::inGreenBand). A claimed hit that its clock calls a
// miss is a miss; a claimed miss is a miss. Within one side, throws and their verdicts keep their order;
// glass moves and the finish reach both sides in the one order the server decided them.
//
// Errors: decode never throws; a frame that breaks the rules above comes back with ok() false and a
// short reason fit to send as a close reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rd::online {

inline constexpr int kProtocolVersion = 1;
// Far above the largest honest frame (a matched with a 12-character nickname is under 200 bytes).
inline constexpr size_t kMaxFrameBytes = 512;
inline constexpr size_t kMinIdLength = 8, kMaxIdLength = 64;

// Client to server.
struct Hello {
  int v = kProtocolVersion;
  std::string id;
  std::string nick;
  int flag = 0;
  int level = 1;
};
struct Queue {};
struct Armed {
  int n = 0;
  std::optional<int> glass;  // the position this client last heard; not on the wire when absent
  Armed() = default;
  // Armed{n} without the glass, as older clients send it, stays a complete initialiser.
  Armed(int throwNumber, std::optional<int> heard = std::nullopt) : n(throwNumber), glass(heard) {}
};
// How far back an armed's glass may have stood: a round trip the server still counts (at most
// 0.5 s) and the jitter on it.
inline constexpr double kArmedGlassWindow = 0.75;
struct Tap {
  int n = 0;
  bool claimHit = false;
  double elapsedMs = 0;
};
struct Ping {
  double t = 0;
};
struct Resume {
  std::string match;
  std::string token;
};
struct Leave {};

// Server to client.
struct Welcome {
  int v = kProtocolVersion;
};
struct Refused {
  std::string reason;
};
struct Matched {
  std::string match;
  std::string token;
  int side = 0;
  std::string nick;
  int flag = 0;
  int level = 1;
  uint32_t seed = 0;
};
struct Throw {
  int side = 0;
  int n = 0;
  bool hit = false;
};
struct Glass {
  int position = 0;
};
enum class FinishReason { Glass, Left, Timeout, Shutdown };
struct Finish {
  int winner = 0;  // -1: nobody
  FinishReason reason = FinishReason::Glass;
  std::string message;  // "": none (and not on the wire)
};
struct Away {
  int grace = 0;  // seconds
};
struct Back {};
struct Pong {
  double t = 0;
};

using Message = std::variant<Hello, Queue, Armed, Tap, Ping, Resume, Leave,                       // client
                             Welcome, Refused, Matched, Throw, Glass, Finish, Away, Back, Pong>;  // server

// The name on the wire: "hello", "glass", ...
const char* typeName(const Message& m);
const char* reasonName(FinishReason r);
bool sentByClient(const Message& m);

// One frame's text. Never longer than kMaxFrameBytes for values the server and game produce
// (nicknames cleaned, ids within their limit).
std::string encode(const Message& m);

struct Decoded {
  std::optional<Message> message;  // set exactly when error is empty
  std::string error;
  bool ok() const { return message.has_value(); }
};
// What a server reads: only client messages are accepted.
Decoded decodeFromClient(std::string_view frame);
// What a client reads: only server messages are accepted.
Decoded decodeFromServer(std::string_view frame);

// The reason a hello of another version is refused with.
std::string versionRefusal(int clientVersion);
// A client id as the protocol allows it (length and characters above).
bool validClientId(std::string_view id);
// The nickname as the game's own profile cleans typed text; empty when nothing printable is left.
std::string cleanNickname(std::string_view nick);

}  // namespace rd::online
