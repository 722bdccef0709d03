#include <gtest/gtest.h>

#include "errorof.h"
#include "net/transport.h"
#include "rawlistener.h"
#include "scopedconfig.h"
#include "storage/error.h"

using namespace corvada;
using corvada::test::errorOf;

namespace {

std::string loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace

TEST(Failures, UnresolvableHostNamesTheHost) {
    // The reserved ".invalid" domain never resolves, without asking anything outside.
    EXPECT_EQ(errorOf([] { postForm("https://corvada-test.invalid/x.php", {"a=1"}); }),
              "Host name resolution for \"corvada-test.invalid\" failed.");
}

TEST(Failures, RefusedConnectionNamesHostAndPort) {
    const int port = test::refusedPort();
    EXPECT_EQ(errorOf([&] { directGet("http://" + loopback(port) + "/", true); }),
              "Connect to " + loopback(port) + " failed.");
}

TEST(Failures, ConnectionThatIsNeverAcceptedTimesOut) {
    test::UnansweredListener silent;
    EXPECT_EQ(errorOf([&] { postForm("http://" + loopback(silent.port()) + "/", {}); }),
              "Connection to " + loopback(silent.port()) + " timed out.");
}

TEST(Failures, AnswerThatNeverComesEndsAfterTheReadTimeOut) {
    test::ScopedConfig shortWait([](Config& c) { c.readTimeoutSeconds = 1; });
    test::RawListener mute({std::nullopt});
    EXPECT_EQ(errorOf([&] { postForm(mute.url("/slow.php"), {"a=1"}); }),
              "Connection to " + loopback(mute.port()) + " timed out.");
    EXPECT_EQ(mute.requests().size(), 1u);  // it was connected and had the request
}
