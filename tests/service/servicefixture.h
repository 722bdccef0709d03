#pragma once
// A live corvada-service on ephemeral loopback ports with a private store, and the requests a
// forum's life needs, sent with a plain HTTP client.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "service/server.h"

namespace corvada::service::test {

inline constexpr const char* kTime = "1700000000";

std::string md5(const std::string& text);
std::string machine(int number);  // a distinct 32-hex-digit uhash per number
std::string description();        // a small RTF document

struct TestForum {
    std::string id;
    std::string phash;
    std::string creator;  // creator's uhash
    std::string editorCred() const;
    std::string viewerCred() const;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { startService(Options{}); }
    void TearDown() override { service.reset(); }

    // Replaces the running service with one started with these options (a private store of
    // the engine under test when options.dbPath is empty).
    void startService(Options options);

    httplib::Result get(const std::string& path, const httplib::Params& query = {});
    httplib::Result post(const std::string& path, const httplib::Params& fields);
    httplib::Result pinToPinata(const std::string& token, const std::string& bytes);
    httplib::Result addToKubo(const std::string& bytes);

    // Creates a forum with a fresh code of the given value; fails the test when refused.
    TestForum createForum(const std::string& id, long quibs = 100000, int hideLimit = 14,
                          const std::string& minFee = "100");
    // Joins with a fresh code; returns the answer body.
    std::string join(const TestForum& forum, const std::string& uhash, const std::string& cred,
                     long quibs = 10000);
    // A forum whose creator (machine 1) and members 2 and 3 are editors: ready to post.
    TestForum postingForum(const std::string& id, long quibs = 100000, int hideLimit = 14);
    std::string permit(const TestForum& forum, const std::string& uhash);
    // Pins bytes the way a permit says (Pinata with its token, or Kubo) and returns the answer.
    std::string pinAsPermitted(const std::string& permitAnswer, const std::string& bytes);
    httplib::Result registerPost(const TestForum& forum, const std::string& uhash,
                                 const std::string& pinningAnswer, const std::string& title,
                                 const std::string& tags);
    std::string index(const TestForum& forum, const std::string& uhash);

    Options options;
    std::unique_ptr<Service> service;
};

}  // namespace corvada::service::test
