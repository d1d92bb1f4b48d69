// FakeTransport — the match server's transport for tests of its core: every frame sent is decoded
// and kept per connection (a frame that does not decode fails the test), and each close's reason.
//
//   FakeTransport net;
//   ... a core on net ...
//   EXPECT_EQ(net.count<Matched>(1), 1);
//   EXPECT_EQ(net.closedWith[2], "too many frames");
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "game/online/protocol.h"
#include "server/transport.h"

namespace rd::server {

struct FakeTransport : Transport {
  std::map<ConnectionId, std::vector<online::Message>> sent;
  std::map<ConnectionId, std::string> closedWith;
  void send(ConnectionId c, std::string frame) override {
    online::Decoded d = online::decodeFromServer(frame);
    ASSERT_TRUE(d.ok()) << frame;
    sent[c].push_back(*d.message);
  }
  void close(ConnectionId c, std::string reason) override { closedWith[c] = reason; }
  // How many frames of type T went to c.
  template <class T>
  int count(ConnectionId c) {
    return int(std::count_if(sent[c].begin(), sent[c].end(),
                             [](const online::Message& m) { return std::holds_alternative<T>(m); }));
  }
};

}  // namespace rd::server
