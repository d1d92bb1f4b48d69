// Server addresses as the hosts take them (--online, ?server=): what parses, into which parts, and
// what is refused before any link is tried.
#include "platform/core/net.h"

#include <gtest/gtest.h>

namespace rd {
namespace {

// A missing part takes its default: no port means "80" for ws and "443" for wss, and no path means
// "/". The brackets around an IPv6 host set its colons apart from the port's, and are not part of
// the host.
TEST(WsAddress, PartsOfAnAddress) {
  struct Case {
    const char* url;
    bool secure;
    const char* host;
    const char* port;
    const char* path;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:8090", false, "127.0.0.1", "8090", "/"},
      {"ws://localhost", false, "localhost", "80", "/"},
      {"ws://duel.example:9000/duel", false, "duel.example", "9000", "/duel"},
      {"ws://[::1]:8090/", false, "::1", "8090", "/"},
      {"ws://[::1]", false, "::1", "80", "/"},
      {"wss://your.host/duel", true, "your.host", "443", "/duel"},
  };
  for (const Case& c : cases) {
    std::optional<WsAddress> a = parseWsAddress(c.url);
    // ASSERT ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(a) << c.url;
    EXPECT_EQ(a->secure, c.secure) << c.url;
    EXPECT_EQ(a->host, c.host) << c.url;
    EXPECT_EQ(a->port, c.port) << c.url;
    EXPECT_EQ(a->path, c.path) << c.url;
  }
}

TEST(WsAddress, RefusedBeforeAnyLink) {
  // Ports 0 and 65536 lie just outside the valid 1 to 65535, and "80a" must not be read as 80.
  for (const char* url : {"", "127.0.0.1:8090", "wsx://host:443", "http://host:80", "ws://", "ws://:8090",
                          "ws://host:", "ws://host:0", "ws://host:65536", "ws://host:80a", "ws://host:123456",
                          "ws://ho st:8090", "ws://host:8090/a b", "ws://host:8090/\r\nX: y"})
    EXPECT_FALSE(parseWsAddress(url)) << url;
}

}  // namespace
}  // namespace rd
