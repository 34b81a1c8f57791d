#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Service names stand for ports; the first row of a name wins.
TEST(Sockets, ServiceNames) {
  const struct {
    const char *name;
    uint16_t port;
  } cases[] = {{"http", 80},   {"www", 80},   {"echo", 7},
               {"https", 443}, {"swat", 901}, {"tcpmux", 1},
               {"HTTP", 0},    {"nosuch", 0}, {"", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(net_serviceport(c.name), c.port) << c.name;
}

// The name servers are the second words of the "nameserver" lines.
TEST(Sockets, NameServersFromResolverFile) {
  char path[] = "/tmp/dzresolvXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE *f = fdopen(fd, "w");
  fputs("# comment\nsearch example\nnameserver 10.0.0.1\n"
        "nameserver\t::1 # trailing\nnameservers 1.2.3.4\n",
        f);
  fclose(f);
  EXPECT_EQ(net_dnsservers(path), "10.0.0.1\n::1");
  remove(path);
  EXPECT_EQ(net_dnsservers("/nonexistent/resolv.conf"), "");
}
