// The wire format both online ends build to: every message survives encode and decode in the
// direction it is sent, and a frame that breaks the rules is refused with a reason.
#include "game/online/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rd::online {
namespace {

TEST(Protocol, EveryMessageRoundTripsInItsDirection) {
  // The values are picked to expose losses: 4000000000 does not fit a signed 32-bit integer, -2
  // needs its sign, and 812.5 and 12345.25 are exact in binary, so they can come back unchanged.
  std::vector<Message> messages = {
      Hello{1, "abcdefgh-1", "Ann", 3, 7},
      Queue{},
      Armed{4, -2},
      Tap{4, true, 812.5},
      Ping{12345.25},
      Resume{"m12", "0123456789abcdef0123456789abcdef"},
      Leave{},
      Welcome{},
      Refused{"protocol 2 is not spoken here (this server speaks 1)"},
      Matched{"m12", "0123456789abcdef", 1, "Bob", 9, 4, 4000000000u},
      Throw{1, 3, true},
      Glass{-2},
      Finish{1, FinishReason::Left, "rating 1484 (-16)"},
      Away{10},
      Back{},
      Pong{12345.25},
  };
  // Ties the list to the variant: a new message type fails here until a sample of it is added
  // above.
  ASSERT_EQ(messages.size(), std::variant_size_v<Message>);
  for (const Message& m : messages) {
    std::string frame = encode(m);
    SCOPED_TRACE(frame);
    EXPECT_LE(frame.size(), kMaxFrameBytes);
    Decoded d = sentByClient(m) ? decodeFromClient(frame) : decodeFromServer(frame);
    ASSERT_TRUE(d.ok()) << d.error;
    // Compares the frames, not the structs, so the messages need no equality operator; a field
    // lost or altered in decoding shows up as different text.
    EXPECT_EQ(encode(*d.message), frame);
    // The same frame goes to the other end's decoder, which must refuse it by name although its
    // fields are well formed.
    Decoded wrongWay = sentByClient(m) ? decodeFromServer(frame) : decodeFromClient(frame);
    EXPECT_FALSE(wrongWay.ok());
    EXPECT_EQ(wrongWay.error, std::string(typeName(m)) + " is not sent this way");
  }
}

// Each frame must give exactly the listed text, so the table also fixes the order of the checks.
// The padded queue frame reports its size and not its unexpected field, and a hello with a bad v
// reports that before its missing id.
TEST(Protocol, FramesThatBreakTheRulesAreRefusedWithAReason) {
  struct Case {
    std::string frame, error;
  } cases[] = {
      {"", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {"{\"type\":\"queue\"", "not a JSON object"},
      {"{\"n\":1}", "no message type"},
      {"{\"type\":7}", "no message type"},
      {"{\"type\":\"teleport\"}", "unknown message type"},
      {"{\"type\":\"queue\",\"extra\":1}", "unexpected field"},
      {"{\"type\":\"armed\"}", "missing field n"},
      {"{\"type\":\"armed\",\"n\":1.5}", "field n is not a whole number"},
      {"{\"type\":\"armed\",\"n\":-1}", "field n is not in range"},
      {"{\"type\":\"armed\",\"n\":18446744073709551615}", "field n is not in range"},
      {"{\"type\":\"armed\",\"n\":1,\"glass\":0.5}", "field glass is not a whole number"},
      {"{\"type\":\"tap\",\"n\":1,\"claim\":\"yes\",\"elapsed\":100}", "field claim is not hit or miss"},
      {"{\"type\":\"tap\",\"n\":1,\"claim\":\"hit\",\"elapsed\":-5}", "field elapsed is not in range"},
      {"{\"type\":\"tap\",\"n\":1,\"claim\":\"hit\",\"elapsed\":\"5\"}", "field elapsed is not a number"},
      {"{\"type\":\"hello\",\"v\":1,\"id\":\"short\",\"nick\":\"A\",\"flag\":0,\"level\":1}",
       "field id is not a client id"},
      {"{\"type\":\"hello\",\"v\":1,\"id\":\"abc def ghi\",\"nick\":\"A\",\"flag\":0,\"level\":1}",
       "field id is not a client id"},
      {"{\"type\":\"hello\",\"v\":1,\"id\":\"abcdefgh\",\"nick\":1,\"flag\":0,\"level\":1}",
       "field nick is not a string"},
      {"{\"type\":\"hello\",\"v\":1,\"id\":\"abcdefgh\",\"nick\":\"A\",\"flag\":0}", "missing field level"},
      {"{\"type\":\"hello\",\"v\":1,\"id\":\"abcdefgh\",\"nick\":\"A\",\"flag\":0,\"level\":0}",
       "field level is not in range"},
      {"{\"type\":\"hello\",\"v\":\"1\"}", "field v is not a whole number"},
      {"{\"type\":\"resume\",\"match\":\"m1\",\"token\":\"" + std::string(65, 'a') + "\"}",
       "field token is not short enough"},
      {"{\"type\":\"finish\",\"winner\":0,\"reason\":\"glass\",\"message\":5}",
       "field message is not a string"},
      {"{\"type\":\"ping\",\"t\":1e400}", "not a JSON object"},  // out of double's range: not JSON we take
      {"{\"type\":\"queue\",\"pad\":\"" + std::string(kMaxFrameBytes, 'x') + "\"}", "frame too large"},
      {"{\"type\":\"hello\",\"v\":1,\"id\":\"abcdefgh\",\"nick\":\"\xff\xfe\",\"flag\":0,\"level\":1}",
       "not a JSON object"},  // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // All frames are read as sent by a client, even the finish, which only a server sends. Its bad
    // message field is reported first, so fields are checked before direction.
    Decoded d = decodeFromClient(c.frame);
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(d.error, c.error);
  }
}

// A hello of another version must still be readable far enough to be refused by its version, even
// when the rest of it follows rules this version does not know.
TEST(Protocol, AHelloOfAnotherVersionDecodesToItsVersion) {
  // In a version 1 hello the unknown token, the object as nick and the missing id, flag and level
  // would each be an error. Here v is 2, which must end the checks early, so v has to be read
  // before the other fields.
  Decoded d = decodeFromClient(R"({"type":"hello","v":2,"token":"x","nick":{"a":1}})");
  ASSERT_TRUE(d.ok()) << d.error;
  // Only v is checked, since the other fields of such a hello carry nothing to rely on.
  EXPECT_EQ(std::get<Hello>(*d.message).v, 2);
  EXPECT_EQ(versionRefusal(2), "protocol 2 is not spoken here (this server speaks 1)");
}

TEST(Protocol, NicknamesAreCleanedAsTheGameCleansTypedText) {
  // Both control characters go and the spaces at the ends are trimmed, leaving three letters.
  EXPECT_EQ(cleanNickname("  Ann\x01\x7f  "), "Ann");
  // Neither byte is valid UTF-8, so nothing remains. The result is empty here, whereas
  // PlayerProfile::load turns such a name into "Player".
  EXPECT_EQ(cleanNickname("\xff\xfe"), "");
  // Sixteen letters are cut to twelve, the same limit the stored nickname has in the lobby tests.
  EXPECT_EQ(cleanNickname("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");
}

}  // namespace
}  // namespace rd::online
