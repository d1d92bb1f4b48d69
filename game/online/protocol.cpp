/*
 * Turns match messages into JSON text frames and back, for both the client and the server end. A
 * frame being read passes a size check, then the parser, then a reader chosen by its "type"; a
 * Fields object counts the fields taken and keeps the first error, so a reader runs straight
 * through and the verdict falls at the end. Writing visits the Message variant for the fields and
 * adds "type" last. The order of the variant's alternatives carries meaning: both the type names
 * and the direction check go by index. Limits are applied on reading only, so a sender has to keep
 * within them itself.
 */
#include "game/online/protocol.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/lobby/PlayerProfile.h"

namespace rd::online {
namespace {

using nlohmann::json;

constexpr size_t kMaxTokenLength = 64;
constexpr size_t kMaxNickBytes = 64;  // before cleaning: 12 characters of up to 4 bytes, and slack
constexpr size_t kMaxReasonBytes = 200;
constexpr size_t kMaxMessageBytes = 64;
constexpr int kMaxThrow = 1'000'000;
// Bounds the glass on both sides of zero, as a position is signed: -1000 to 1000.
constexpr int kMaxTrack = 1000;
constexpr double kMaxElapsedMs = 1e7;

// Reads one message's fields and notes the first thing wrong; the caller checks that nothing but
// the fields read (and "type") is there.
class Fields {
 public:
  explicit Fields(const json& object) : o_(object) {}

  // Gives the value if it lies within lo to hi, both included. On any failure it notes the error
  // and returns lo, so the reader can carry on with a value in range. hi must not be negative,
  // because it is compared as unsigned below.
  long long integer(const char* key, long long lo, long long hi) {
    const json* v = find(key);
    if (!v) return lo;
    if (!v->is_number_integer()) return fail(key, "a whole number"), lo;
    // An unsigned number too big for long long would wrap when converted: 18446744073709551615
    // would become -1, which "winner" accepts. Such a number is turned into hi + 1 instead, so the
    // range test rejects it.
    long long x =
        v->is_number_unsigned() && v->get<unsigned long long>() > uint64_t(hi) ? hi + 1 : v->get<long long>();
    if (x < lo || x > hi) return fail(key, "in range"), lo;
    return x;
  }
  double number(const char* key, double lo, double hi) {
    const json* v = find(key);
    if (!v) return lo;
    if (!v->is_number()) return fail(key, "a number"), lo;
    double x = v->get<double>();
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite(x) || x < lo || x > hi) return fail(key, "in range"), lo;
    return x;
  }
  bool boolean(const char* key) {
    const json* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) return fail(key, "true or false"), false;
    return v->get<bool>();
  }
  std::string text(const char* key, size_t maxBytes) {
    const json* v = find(key);
    if (!v) return {};
    if (!v->is_string()) return fail(key, "a string"), std::string();
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > maxBytes) return fail(key, "short enough"), std::string();
    return s;
  }
  // Does not count as a read. An optional field found with this must then be read, or finish()
  // reports it as unexpected.
  bool has(const char* key) const { return o_.contains(key); }
  const std::string& errorSoFar() const { return error_; }
  // The error, once every field has been read; "" when the message is sound.
  std::string finish() {
    // The extra 1 is "type", which decode reads itself. A sound hello has five fields read and six
    // in the object. The count holds only if each key is read once.
    if (error_.empty() && o_.size() != read_ + 1) error_ = "unexpected field";
    return error_;
  }
  // Keeps the first error only: later ones are often just its consequences, such as a missing
  // claim that then is neither "hit" nor "miss".
  void fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
  }

 private:
  const json* find(const char* key) {
    auto it = o_.find(key);
    if (it == o_.end()) return fail(std::string("missing field ") + key), nullptr;
    ++read_;
    return &*it;
  }
  void fail(const char* key, const char* expected) {
    fail(std::string("field ") + key + " is not " + expected);
  }

  // A reference, not a copy: the parsed object must outlive this reader.
  const json& o_;
  size_t read_ = 0;
  std::string error_;
};

// Loses nothing here, since each caller has already limited the value to a range that fits an int.
int asInt(long long x) { return static_cast<int>(x); }

std::optional<Message> readHello(Fields& f) {
  Hello h;
  h.v = asInt(f.integer("v", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // Another version may carry other fields, so none of them are judged. If v itself was missing or
  // malformed, its error is already noted and decode still rejects the frame.
  if (h.v != kProtocolVersion) return h;  // read no further: the server refuses it by its version
  h.id = f.text("id", kMaxIdLength);
  h.nick = f.text("nick", kMaxNickBytes);
  h.flag = asInt(f.integer("flag", 0, 999));
  h.level = asInt(f.integer("level", 1, 1'000'000));
  if (f.finish().empty() && !validClientId(h.id)) f.fail("field id is not a client id");
  return h;
}

// Returns nullopt for an unknown type only. A known type with bad fields still gives a message,
// filled with fallback values, and decode must look at the error in f before using it.
std::optional<Message> readMessage(std::string_view type, Fields& f) {
  if (type == "hello") return readHello(f);
  if (type == "queue") return Queue{};
  if (type == "armed") {
    Armed a{asInt(f.integer("n", 0, kMaxThrow))};
    if (f.has("glass")) a.glass = asInt(f.integer("glass", -kMaxTrack, kMaxTrack));
    return a;
  }
  if (type == "tap") {
    Tap t{asInt(f.integer("n", 0, kMaxThrow))};
    std::string claim = f.text("claim", 4);
    if (claim != "hit" && claim != "miss") f.fail("field claim is not hit or miss");
    t.claimHit = claim == "hit";
    t.elapsedMs = f.number("elapsed", 0, kMaxElapsedMs);
    return t;
  }
  if (type == "ping") return Ping{f.number("t", -1e15, 1e15)};
  if (type == "resume") return Resume{f.text("match", kMaxTokenLength), f.text("token", kMaxTokenLength)};
  if (type == "leave") return Leave{};
  if (type == "welcome") return Welcome{asInt(f.integer("v", 0, std::numeric_limits<int>::max()))};
  if (type == "refused") return Refused{f.text("reason", kMaxReasonBytes)};
  if (type == "matched") {
    Matched m;
    m.match = f.text("match", kMaxTokenLength);
    m.token = f.text("token", kMaxTokenLength);
    m.side = asInt(f.integer("side", 0, 1));
    m.nick = f.text("nick", kMaxNickBytes);
    m.flag = asInt(f.integer("flag", 0, 999));
    m.level = asInt(f.integer("level", 1, 1'000'000));
    m.seed = static_cast<uint32_t>(f.integer("seed", 0, std::numeric_limits<uint32_t>::max()));
    return m;
  }
  if (type == "throw") {
    Throw t{asInt(f.integer("side", 0, 1)), asInt(f.integer("n", 0, kMaxThrow))};
    t.hit = f.boolean("hit");
    return t;
  }
  if (type == "glass") return Glass{asInt(f.integer("position", -kMaxTrack, kMaxTrack))};
  if (type == "finish") {
    Finish m{asInt(f.integer("winner", -1, 1)), FinishReason::Glass, {}};
    std::string reason = f.text("reason", 16);
    static constexpr FinishReason kAll[] = {FinishReason::Glass, FinishReason::Left, FinishReason::Timeout,
                                            FinishReason::Shutdown};
    bool known = false;
    // Compares with reasonName so that reading and writing share one spelling. A new reason has to
    // be added to kAll as well as to reasonName.
    for (FinishReason r : kAll)
      if (reason == reasonName(r)) m.reason = r, known = true;
    if (!known) f.fail("field reason is not a finish reason");
    if (f.has("message")) m.message = f.text("message", kMaxMessageBytes);
    return m;
  }
  if (type == "away") return Away{asInt(f.integer("grace", 0, 3600))};
  if (type == "back") return Back{};
  if (type == "pong") return Pong{f.number("t", -1e15, 1e15)};
  return std::nullopt;
}

Decoded decode(std::string_view frame, bool fromClient) {
  // Checked before parsing, so an oversized frame costs no parsing work.
  if (frame.size() > kMaxFrameBytes) return {std::nullopt, "frame too large"};
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line turns into an ordinary error.
  json o = json::parse(frame, nullptr, false);
  if (o.is_discarded() || !o.is_object()) return {std::nullopt, "not a JSON object"};
  auto type = o.find("type");
  if (type == o.end() || !type->is_string()) return {std::nullopt, "no message type"};
  Fields fields(o);
  std::optional<Message> m = readMessage(type->get_ref<const std::string&>(), fields);
  if (!m) return {std::nullopt, "unknown message type"};
  // A hello of another version counts as decoded, with only v filled in, so that the server can
  // answer with a refusal naming that version. finish() would instead reject it for its unread
  // fields.
  bool refusedVersion = std::holds_alternative<Hello>(*m) && std::get<Hello>(*m).v != kProtocolVersion;
  std::string error = refusedVersion ? fields.errorSoFar() : fields.finish();
  if (!error.empty()) return {std::nullopt, error};
  if (sentByClient(*m) != fromClient)
    return {std::nullopt, std::string(typeName(*m)) + " is not sent this way"};
  return {std::move(m), {}};
}

// Merges several lambdas into one callable, so std::visit picks the one matching the message's
// type.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

const char* reasonName(FinishReason r) {
  switch (r) {
    case FinishReason::Glass:
      return "glass";
    case FinishReason::Left:
      return "left";
    case FinishReason::Timeout:
      return "timeout";
    case FinishReason::Shutdown:
      return "shutdown";
  }
  return "glass";
}

// The names must stand in the order of Message's alternatives. The assertion catches a differing
// count, but not two names swapped.
const char* typeName(const Message& m) {
  static constexpr const char* kNames[] = {"hello",  "queue",   "armed",   "tap",     "ping",  "resume",
                                           "leave",  "welcome", "refused", "matched", "throw", "glass",
                                           "finish", "away",    "back",    "pong"};
  static_assert(std::size(kNames) == std::variant_size_v<Message>);
  return kNames[m.index()];
}

// Client messages come first in the variant and Leave is the last of them: ping at index 4 is the
// client's, welcome at 7 is the server's. A new client message therefore belongs before Leave.
bool sentByClient(const Message& m) { return m.index() <= Message(Leave{}).index(); }

// A type without its own lambda falls to the last, generic one and goes out with nothing but
// "type". That suits Queue, Leave and Back, but a new message with fields would compile and lose
// them silently.
std::string encode(const Message& m) {
  json o = std::visit(
      Overload{
          [](const Hello& h) {
            return json{{"v", h.v}, {"id", h.id}, {"nick", h.nick}, {"flag", h.flag}, {"level", h.level}};
          },
          [](const Armed& a) {
            json fields{{"n", a.n}};
            if (a.glass) fields["glass"] = *a.glass;
            return fields;
          },
          [](const Tap& t) {
            return json{{"n", t.n}, {"claim", t.claimHit ? "hit" : "miss"}, {"elapsed", t.elapsedMs}};
          },
          [](const Ping& p) {
            return json{{"t", p.t}};
          },
          [](const Resume& r) {
            return json{{"match", r.match}, {"token", r.token}};
          },
          [](const Welcome& w) {
            return json{{"v", w.v}};
          },
          [](const Refused& r) {
            return json{{"reason", r.reason}};
          },
          [](const Matched& x) {
            return json{{"match", x.match}, {"token", x.token}, {"side", x.side}, {"nick", x.nick},
                        {"flag", x.flag},   {"level", x.level}, {"seed", x.seed}};
          },
          [](const Throw& t) {
            return json{{"side", t.side}, {"n", t.n}, {"hit", t.hit}};
          },
          [](const Glass& g) {
            return json{{"position", g.position}};
          },
          [](const Finish& f) {
            json fields{{"winner", f.winner}, {"reason", reasonName(f.reason)}};
            if (!f.message.empty()) fields["message"] = f.message;
            return fields;
          },
          [](const Away& a) {
            return json{{"grace", a.grace}};
          },
          [](const Pong& p) {
            return json{{"t", p.t}};
          },
          [](const auto&) { return json::object(); },  // messages without fields
      },
      m);
  o["type"] = typeName(m);
  // Compact output on one line. Invalid UTF-8, say a nickname cut inside a character, is written
  // as the replacement character; the default handler would throw.
  return o.dump(-1, ' ', false, json::error_handler_t::replace);
}

Decoded decodeFromClient(std::string_view frame) { return decode(frame, true); }
Decoded decodeFromServer(std::string_view frame) { return decode(frame, false); }

std::string versionRefusal(int clientVersion) {
  return "protocol " + std::to_string(clientVersion) + " is not spoken here (this server speaks " +
         std::to_string(kProtocolVersion) + ")";
}

// Plain character ranges keep the answer independent of the locale. OnlineDuel::clientId applies
// the same test to its stored id and makes a new one when it fails.
bool validClientId(std::string_view id) {
  if (id.size() < kMinIdLength || id.size() > kMaxIdLength) return false;
  for (char c : id) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Decoding leaves a nickname as it was sent, limited only in bytes, so cleaning it is up to the
// caller.
std::string cleanNickname(std::string_view nick) { return PlayerProfile::cleanNickname(nick); }

}  // namespace rd::online
