// Refreshes that fetch only the posts after those index.txt holds, against the reference
// service and against a service that knows nothing of it: whatever the answer, index.txt ends
// byte for byte as a whole answer would have left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "cli/refreshcommand.h"
#include "flows/flowservice.h"
#include "forums/createflow.h"
#include "forums/credentials.h"
#include "forums/joinflow.h"
#include "net/transport.h"
#include "posts/forumindex.h"
#include "posts/indexflow.h"
#include "posts/postfiles.h"
#include "posts/publishedpost.h"
#include "posts/postrequests.h"
#include "posts/publishflow.h"
#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "protocol/indextail.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "support/scriptedserver.h"

using namespace corvada;
using corvada::test::FlowService;
using corvada::test::machineId;

namespace {

const std::string kForum = "TailRefresh1234";

// writer_ is member 1, who creates the forum and publishes; reader_ is member 2, who refreshes.
// Each test starts with three posts on the service that the reader has not fetched yet.
class RefreshTail : public ::testing::Test {
protected:
    void SetUp() override {
        writer_ = s_.newProgramFolder();
        NewForum forum{writer_, machineId(1), kForum, s_.mint(), 100, 14};
        // createForum runs only once the availability check answers Available; an ASSERT here ends
        // SetUp, and gtest then skips the test body.
        ASSERT_TRUE(std::holds_alternative<create::Available>(checkNewForum(forum)));
        const CreationOutcome created = createForum(forum, {"", "", "", "{\\rtf1 d}"});
        ASSERT_TRUE(keepForumSecrets(forum, std::get<create::Created>(created)).ok());
        // Members 2 and 3 join as editors, with the role hash derived from the creator's stored
        // password hash; each join spends its own minted code.
        const std::string role = editorRoleHash(forumPasswordHash(writer_, kForum).value());
        for (int m = 2; m <= 3; ++m)
            ASSERT_TRUE(std::holds_alternative<join::Joined>(
                sendJoinRequest({"", kForum, s_.mint(), role, machineId(m), unixTimeText()})));
        // The reader (member 2) holds the same sealed passphrase in a program folder of its own.
        reader_ = s_.newProgramFolder();
        // copy_file creates no folders, so the reader's forum folder must exist before the sealed
        // passphrase is copied into it.
        std::filesystem::create_directories(reader_ + "data/forums/" + kForum);
        std::filesystem::copy_file(passphraseFilePath(writer_, kForum),
                                   passphraseFilePath(reader_, kForum));
        for (int i = 0; i < 3; ++i) publish("early " + std::to_string(i));
    }

    // Overwrites draft.rtf with an RTF holding the title and publishes it. A failure is recorded
    // against the title and a default-constructed Published is returned, so the test fails on its
    // own checks instead of stopping.
    publish::Published publish(const std::string& title) {
        test::spit(writer_ + "draft.rtf", "{\\rtf1 " + title + "}");
        const PublishOutcome outcome =
            publishDraft({writer_, kForum, machineId(1), writer_ + "draft.rtf", title, "misc,"});
        EXPECT_TRUE(std::holds_alternative<publish::Published>(outcome)) << title;
        return std::holds_alternative<publish::Published>(outcome)
                   ? std::get<publish::Published>(outcome)
                   : publish::Published{};
    }

    refresh::Refreshed refreshed() {
        const RefreshOutcome outcome = fetchForumIndex(reader_, kForum, machineId(2));
        EXPECT_TRUE(std::holds_alternative<refresh::Refreshed>(outcome));
        return std::holds_alternative<refresh::Refreshed>(outcome)
                   ? std::get<refresh::Refreshed>(outcome)
                   : refresh::Refreshed{};
    }

    // The index as a client that holds nothing is given it.
    std::string wholeAnswer() {
        // No held-index field goes with this request, so the service answers with its full
        // compiled index, the reference that index.txt is compared with byte for byte.
        return postForm(config().serviceHost + protocol::endpoint::kCompiledIndex,
                        indexRequestFields(machineId(2), forumPasswordHash(reader_, kForum).value(),
                                           kForum, "now"));
    }
    std::string stored() { return test::slurp(indexFilePath(reader_, kForum)); }
    std::string passphrase() {
        return readSealedText(passphraseFilePath(reader_, kForum)).value();
    }

    FlowService s_;
    std::string writer_, reader_;
};

// Returns the offset just past the given number of newlines, where that many whole lines end. For
// "h\np\nq\n" and 2 it finds newlines at 1 and 3 and returns 4. Callers never ask for more lines
// than the text has.
std::size_t afterLines(const std::string& text, std::size_t lines) {
    std::size_t at = 0;
    for (; lines > 0; --lines) at = text.find('\n', at) + 1;
    return at;
}

std::vector<std::string> titles(const std::vector<TMyRec>& posts) {
    std::vector<std::string> out;
    for (const auto& p : posts) out.push_back(p.title);
    return out;
}

TEST_F(RefreshTail, NothingNewSomeNewAndABalanceChangeKeepTheIndexWhole) {
    // The reader holds nothing yet, so no post is held and the whole index is the answer:
    // answerBytes equals the index's size.
    refresh::Refreshed first = refreshed();
    EXPECT_EQ(first.heldPosts, 0u);
    EXPECT_EQ(first.index, wholeAnswer());
    EXPECT_EQ(stored(), wholeAnswer());
    EXPECT_EQ(first.answerBytes, first.index.size());

    // Nothing new: the header alone comes, and index.txt is left as it was.
    refresh::Refreshed same = refreshed();
    EXPECT_EQ(same.heldPosts, 3u);
    EXPECT_TRUE(same.index.empty());
    EXPECT_TRUE(same.newPostLines.empty());
    // Only the header line came, so answerBytes is the offset of its newline plus one.
    EXPECT_EQ(same.answerBytes, first.index.find('\n') + 1);
    EXPECT_EQ(stored(), wholeAnswer());

    // Two new posts: only they come, and only they are read.
    publish("later one");
    publish("later two");
    refresh::Refreshed grown = refreshed();
    EXPECT_EQ(grown.heldPosts, 3u);
    // Parsing the new lines with the passphrase yields exactly the two later posts, in publication
    // order.
    EXPECT_EQ(titles(parseIndexTail(grown.newPostLines, passphrase())),
              (std::vector<std::string>{"later one", "later two"}));
    EXPECT_EQ(grown.index, wholeAnswer());
    EXPECT_EQ(stored(), wholeAnswer());
    EXPECT_EQ(readIndex(stored(), passphrase(), nullptr).posts.size(), 5u);

    // A top-up changes the header only.
    const std::string before = stored();
    // Tops up the forum's balance with a code minted for 500 through the add-Quibs endpoint; the
    // test only requires a non-empty answer.
    ASSERT_FALSE(postForm(config().serviceHost + protocol::endpoint::kAddQuibs,
                          {protocol::field::entry(protocol::field::kForumId, kForum),
                           protocol::field::entry(protocol::field::kTopUpCode, s_.mint(500))})
                     .empty());
    refresh::Refreshed topped = refreshed();
    EXPECT_EQ(topped.heldPosts, 5u);
    EXPECT_TRUE(topped.newPostLines.empty());
    // No new post arrived, yet the first 12 bytes of index.txt differ from before: the balance
    // change reached the stored header.
    EXPECT_NE(stored().substr(0, 12), before.substr(0, 12));
    EXPECT_EQ(stored(), wholeAnswer());
    EXPECT_EQ(topped.headerLine + "\n", stored().substr(0, stored().find('\n') + 1));
}

TEST_F(RefreshTail, APublicationCompletesThePublishersIndexWithTheRegistrationsTail) {
    const std::string path = indexFilePath(writer_, kForum);
    const std::string before = test::slurp(path);
    const publish::Published done = publish("mine");
    EXPECT_EQ(done.listedBefore.size(), 3u);
    EXPECT_EQ(done.index, wholeAnswer());
    EXPECT_EQ(test::slurp(path), wholeAnswer());
    // Everything from the first newline on is the old index's body. The new index must contain it
    // unchanged right after its own header, so the old posts are kept and the new one follows
    // them.
    const std::string postsBefore = before.substr(before.find('\n'));
    EXPECT_EQ(done.index.substr(done.index.find('\n'), postsBefore.size()), postsBefore);
    EXPECT_EQ(done.cid, indexContentIds(done.index).back());

    // A stored index the service does not recognise is replaced with the whole new one.
    test::spit(path, before.substr(0, before.size() - 2) + "7\n");
    const publish::Published other = publish("mine again");
    EXPECT_EQ(test::slurp(path), wholeAnswer());
    EXPECT_EQ(other.cid, indexContentIds(other.index).back());
}

TEST_F(RefreshTail, AStoredIndexThatNoLongerMatchesGetsTheWholeIndex) {
    refreshed();
    const std::string path = indexFilePath(reader_, kForum);
    const std::string whole = stored();
    struct Case {
        const char* what;
        std::string storedText;
        std::size_t expectHeld;
    } cases[] = {
        // An older backup of index.txt is a true start of the index: the rest comes as a tail.
        {"older backup", whole.substr(0, afterLines(whole, 1 + 2 * 5)), 2},
        // The last post differs from the service's (its store was restored from a backup).
        {"other last post", whole.substr(0, whole.rfind("\n", whole.size() - 2) + 1) + "1\n", 0},
        // More posts than the service has.
        {"longer", whole + "--\nt\nx\nQmExtra\n1\n", 0},
        // Not as the service writes an index: never completed, always replaced.
        {"CR LF", [&] {
             std::string crlf;
             for (char c : whole) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }(), 0},
        {"cut off", whole.substr(0, whole.size() - 3), 0},
    };
    for (const auto& c : cases) {
        test::spit(path, c.storedText);
        refresh::Refreshed r = refreshed();
        EXPECT_EQ(r.heldPosts, c.expectHeld) << c.what;
        EXPECT_EQ(stored(), whole) << c.what;
        EXPECT_EQ(r.index, whole) << c.what;
    }
}

TEST_F(RefreshTail, AServiceThatIgnoresTheFieldIsServedAsBefore) {
    refreshed();
    const std::string whole = stored();
    test::ScriptedServer plain;
    const std::string answer = "7,0\n--\nmisc,\nplain\nQmPlain1\n1700000000\n";
    plain.on(protocol::endpoint::kCompiledIndex, test::ScriptedServer::Answer{200, answer});
    Config c = config();
    c.serviceHost = plain.url();
    setConfig(c);

    refresh::Refreshed r = refreshed();
    // Without the tail header, the answer is taken as a whole index and replaces index.txt, so
    // nothing counts as held.
    EXPECT_EQ(r.heldPosts, 0u);
    EXPECT_EQ(r.index, answer);
    EXPECT_EQ(stored(), answer);
    ASSERT_EQ(plain.requests().size(), 1u);
    // The client still sent the held-index field; it starts with the count of held posts, 3,
    // followed by a colon.
    EXPECT_EQ(plain.requests()[0].param(protocol::field::kHeldIndex).substr(0, 2), "3:");

    // A tail header on an answer that cannot complete the index: asked again, whole.
    test::ScriptedServer odd;
    odd.on(protocol::endpoint::kCompiledIndex,
           test::ScriptedServer::Responder([&](const httplib::Request& req, httplib::Response& res) {
               // Only a request carrying the held-index field gets the tail header, together with
               // a body that cannot complete the stored index; a request without the field gets
               // the whole index.
               const bool held = req.has_param(protocol::field::kHeldIndex);
               if (held) res.set_header(protocol::kIndexTailHeader, "1");
               res.set_content(held ? "7,0\nhalf a post\n" : whole, "text/plain");
           }));
    c.serviceHost = odd.url();
    setConfig(c);
    r = refreshed();
    EXPECT_EQ(r.heldPosts, 0u);
    EXPECT_EQ(stored(), whole);
    // Two requests: the tail attempt, then a request without the field, since only that one is
    // answered with the whole index now stored.
    EXPECT_EQ(odd.requests().size(), 2u);
}

}  // namespace

namespace {

// A corvadactl command's exit status and what it printed.
template <class Run>
std::pair<int, std::string> printed(Run run) {
    testing::internal::CaptureStdout();
    const int status = run();
    return {status, testing::internal::GetCapturedStdout()};
}

TEST_F(RefreshTail, CorvadactlRefreshCountsPostsNewPostsAndAnswerBytes) {
    const auto refresh = [&] { return cli::refreshCommand(reader_, kForum, machineId(2)); };
    const auto listNew = [&](bool markRead) {
        return printed([&] { return cli::newPostsCommand(reader_, kForum, markRead); });
    };
    // The first load after joining: everything read.
    const std::string whole = wholeAnswer();
    EXPECT_EQ(printed(refresh), std::make_pair(0, "3 posts, 0 new, " +
                                                      std::to_string(whole.size()) + " bytes\n"));
    EXPECT_EQ(listNew(false), std::make_pair(0, std::string()));

    publish("later one");
    publish("later two");
    const std::string grown = wholeAnswer();
    // The tail answer is the grown header line plus the bytes of the new posts, that is, the
    // growth in size less the growth of the header. For example, whole is 100 bytes with its first
    // newline at 7 and grown is 150 with it at 8: 9 + 50 - 1 = 58.
    const std::size_t tailBytes = grown.find('\n') + 1 + grown.size() - whole.size() -
                                  (grown.find('\n') - whole.find('\n'));
    EXPECT_EQ(printed(refresh), std::make_pair(0, "5 posts, 2 new, " +
                                                      std::to_string(tailBytes) + " bytes\n"));
    // Listing without marking leaves the posts new. Listing with marking still prints them and
    // then clears them, so the third listing is empty.
    EXPECT_EQ(listNew(false), std::make_pair(0, std::string("later one\nlater two\n")));
    EXPECT_EQ(listNew(true), std::make_pair(0, std::string("later one\nlater two\n")));
    EXPECT_EQ(listNew(false), std::make_pair(0, std::string()));
    EXPECT_EQ(printed(refresh),
              std::make_pair(0, "5 posts, 0 new, " + std::to_string(grown.find('\n') + 1) +
                                    " bytes\n"));

    // Failures: exit 1, the reason on stderr, nothing on stdout.
    EXPECT_EQ(printed([&] { return cli::refreshCommand(reader_, kForum, machineId(99)); }),
              std::make_pair(1, std::string()));
    EXPECT_EQ(printed([&] { return cli::newPostsCommand(reader_, "NoSuchForum1", false); }),
              std::make_pair(1, std::string()));
}

}  // namespace
