// Content ids, check values, form bodies and the command line.
#include <gtest/gtest.h>

#include "service/checkvalues.h"
#include "service/cid.h"
#include "service/formfields.h"
#include "service/options.h"
#include "service/posting.h"
#include "support/tempdir.h"

namespace corvada::service {
namespace {

TEST(ContentId, MatchesIndependentlyComputedVectors) {
    // CIDv1: Python's hashlib and base64.b32encode over 0x01 0x55 0x12 0x20 + SHA-256. CIDv0:
    // the well-known id of the empty file as "ipfs add" gives it.
    EXPECT_EQ(fileCid("", 1), "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku");
    EXPECT_EQ(fileCid("hello world\n", 1),
              "bafkreifjjcie6lypi6ny7amxnfftagclbuxndqonfipmb64f2km2devei4");
    EXPECT_EQ(fileCid(""), "QmbFMke1KXqnYyBBWxB74N4c5SBnJMVAiMNRcGu6x1AwQH");
    // Ids of both versions produced by fileCid pass the shape check.
    EXPECT_TRUE(looksLikeCid(fileCid("x")));
    EXPECT_TRUE(looksLikeCid(fileCid("x", 1)));
    // The refused strings are: empty, the bare v1 prefix, a Qm string containing '0' (which base58
    // excludes), a v1 string ending in '1' (which lower-case base32 excludes), and the valid v1 id
    // with its last character dropped.
    for (const char* text : {"", "bafkrei", "QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz79ojWnPbd0",
                             "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyk1",
                             "bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyk"})
        EXPECT_FALSE(looksLikeCid(text)) << text;
}

TEST(CheckValues, Md5HexAndCodes) {
    // The empty string's MD5 is the well-known d41d8… digest. The second vector pins one fixed
    // input.
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("1700000000jbvh7oypvmyotmyohjkj657856"), "d79eeb074c7eeb8e847d18308ffdf460");
    // A match needs the same length and the same bytes. Two empty values never match, so a failed
    // digest cannot pass against an empty field.
    EXPECT_TRUE(sameCheckValue("abc", "abc"));
    EXPECT_FALSE(sameCheckValue("abc", "abd"));
    EXPECT_FALSE(sameCheckValue("abc", "abcd"));
    EXPECT_FALSE(sameCheckValue("", "")) << "a digest that failed must not match an empty field";
    // Two fresh codes differ, each is 22 characters, and each character comes from the listed set.
    std::string a = newQuibCode(), b = newQuibCode();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 22u);
    EXPECT_EQ(a.find_first_not_of("QBACDEFGHJKLMNPRSTUVWXYZ23456789"), std::string::npos) << a;
}

TEST(FormBody, DecodesAndRefuses) {
    // The body exercises %XX escapes, "+" as a space, a split at the first "=" only, an empty pair
    // between "&&" that is skipped, "empty=" with an empty value, and "bare" with no "=" at all.
    auto ok = parseFormBody("u=a%20b&fid=x%5Fy&t=1+2&eq=a%3Db=c&&empty=&bare");
    ASSERT_TRUE(ok.fields) << ok.error;
    const Fields& f = *ok.fields;
    EXPECT_EQ(f["u"], "a b");
    EXPECT_EQ(f["fid"], "x_y");
    EXPECT_EQ(f["t"], "1 2");
    EXPECT_EQ(f["eq"], "a=b=c");
    EXPECT_TRUE(f.has("empty"));
    EXPECT_EQ(f["empty"], "");
    EXPECT_TRUE(f.has("bare"));

    // Refused: a "%" with no hex digits or only one, non-hex digits, and a name given twice.
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "a=1&a=2"})
        EXPECT_FALSE(parseFormBody(bad).fields) << bad;
    std::string many;
    // With i running from 0 to kMaxFieldCount inclusive, this builds kMaxFieldCount + 1 fields,
    // one more than allowed.
    for (std::size_t i = 0; i <= kMaxFieldCount; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_FALSE(parseFormBody(many).fields);
}

TEST(FormBody, ValueChecks) {
    // Forum ids for creation are 12 to 25 letters or digits. An underscore is refused.
    EXPECT_TRUE(isForumIdForCreation("abcdefABCD12"));               // 12
    EXPECT_TRUE(isForumIdForCreation(std::string(25, 'a')));          // 25
    EXPECT_FALSE(isForumIdForCreation("abcdefABCD1"));                // 11
    EXPECT_FALSE(isForumIdForCreation(std::string(26, 'a')));         // 26
    EXPECT_FALSE(isForumIdForCreation("abcdefABCD1_"));
    EXPECT_FALSE(isLowerHex32("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_TRUE(isLowerHex32("d41d8cd98f00b204e9800998ecf8427e"));
    // The range is inclusive at both ends. A sign is refused even inside the range (−1 within
    // −5..100), and so is exponent notation.
    EXPECT_EQ(wholeNumber("100", 0, 100), 100);
    EXPECT_FALSE(wholeNumber("101", 0, 100));
    EXPECT_FALSE(wholeNumber("-1", -5, 100));
    EXPECT_FALSE(wholeNumber("1e3", 0, 10000));
}

TEST(PinningAnswer, CidFromPinataOrKuboJson) {
    // The CID is read from Pinata's "IpfsHash" or Kubo's "Hash". Anything else gives "", including
    // a bare CID, an array, a numeric IpfsHash and truncated JSON.
    EXPECT_EQ(cidFromPinningAnswer(R"({"IpfsHash":"bafkreiX","PinSize":3})"), "bafkreiX");
    EXPECT_EQ(cidFromPinningAnswer(R"({"Name":"f","Hash":"bafkreiY","Size":"3"})"), "bafkreiY");
    for (const char* bad : {"", "bafkrei", "[1]", R"({"IpfsHash":5})", "{\"IpfsHash\":"})
        EXPECT_EQ(cidFromPinningAnswer(bad), "") << bad;
}

TEST(CommandLine, DefaultsFlagsAndMinting) {
    // No arguments means serve, with these defaults.
    auto serve = parseCommandLine({});
    ASSERT_EQ(serve.kind, CommandLine::Kind::Serve);
    EXPECT_EQ(serve.options.host, "127.0.0.1");
    EXPECT_EQ(serve.options.port, 8470);
    EXPECT_EQ(serve.options.ipfsApiPort, 5001);
    EXPECT_EQ(serve.options.dbPath, "corvada-service.db");

    auto flags = parseCommandLine({"--port", "9000", "--db", "x.db", "--cert", "c", "--key", "k"});
    ASSERT_EQ(flags.kind, CommandLine::Kind::Serve) << flags.message;
    EXPECT_EQ(flags.options.port, 9000);
    EXPECT_EQ(flags.options.dbPath, "x.db");
    EXPECT_EQ(flags.options.certFile, "c");

    // The quib count comes after the options, and the database path applies to minting too.
    auto mint = parseCommandLine({"mint-quibs", "--db", "y.db", "2500"});
    ASSERT_EQ(mint.kind, CommandLine::Kind::MintQuibs) << mint.message;
    EXPECT_EQ(mint.quibs, 2500);
    EXPECT_EQ(mint.options.dbPath, "y.db");

    EXPECT_EQ(parseCommandLine({"--help"}).kind, CommandLine::Kind::Help);
    // Each of these is an Error: a flag missing its value, a port above 65535, an unknown flag,
    // minting with no count, a zero count or a non-numeric count, and an unreadable config file.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--port"}, {"--port", "70000"}, {"--bogus"}, {"mint-quibs"}, {"mint-quibs", "0"},
             {"mint-quibs", "12x"}, {"--config", "/nonexistent/corvada.ini"}})
        EXPECT_EQ(parseCommandLine(bad).kind, CommandLine::Kind::Error) << bad[0];
}

TEST(CommandLine, IpfsNodeAndStoreMigration) {
    // In ipfs-node mode, --gateway-port sets options.port, which defaults to 8080 here rather than
    // the 8470 used for serving.
    auto node = parseCommandLine({"ipfs-node", "--api-port", "5101", "--gateway-port", "8181",
                                  "--db", "postgresql:///corvada"});
    ASSERT_EQ(node.kind, CommandLine::Kind::IpfsNode) << node.message;
    EXPECT_TRUE(node.options.ipfsNode);
    EXPECT_EQ(node.options.ipfsApiPort, 5101);
    EXPECT_EQ(node.options.port, 8181);
    EXPECT_EQ(node.options.dbPath, "postgresql:///corvada");
    EXPECT_EQ(parseCommandLine({"ipfs-node"}).options.port, 8080);

    // Serving against a separate IPFS node takes its API URL, gateway URL, thread count and
    // deadline in seconds.
    auto forum = parseCommandLine({"--ipfs-api", "http://10.0.0.5:5001", "--gateway",
                                   "https://ipfs.example", "--ipfs-node-threads", "8",
                                   "--ipfs-node-deadline", "5"});
    ASSERT_EQ(forum.kind, CommandLine::Kind::Serve) << forum.message;
    EXPECT_FALSE(forum.options.ipfsNode);
    EXPECT_EQ(forum.options.ipfsApiUrl, "http://10.0.0.5:5001");
    EXPECT_EQ(forum.options.gatewayUrl, "https://ipfs.example");
    EXPECT_EQ(forum.options.ipfsNodeThreads, 8);
    EXPECT_EQ(forum.options.ipfsNodeDeadlineSeconds, 5u);

    auto move = parseCommandLine({"migrate-store", "--from", "old.db", "--to", "postgresql://h/db"});
    ASSERT_EQ(move.kind, CommandLine::Kind::MigrateStore) << move.message;
    EXPECT_EQ(move.from, "old.db");
    EXPECT_EQ(move.to, "postgresql://h/db");
    // Each of these is an Error: migrate-store without --to, migrate-store with --db, ipfs-node
    // pointed at another node's API, an https API URL, and a zero deadline.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"migrate-store", "--from", "old.db"}, {"migrate-store", "--to", "x", "--db", "y"},
             {"ipfs-node", "--ipfs-api", "http://elsewhere"}, {"--ipfs-api", "https://node:5001"},
             {"--ipfs-api", "http://node:5001", "--ipfs-node-deadline", "0"}})
        EXPECT_EQ(parseCommandLine(bad).kind, CommandLine::Kind::Error) << bad.back();
}

TEST(CommandLine, ConfigSectionsAndBadValues) {
    Options o;
    // Section and key names match in any case, values are trimmed, and ";" starts a comment. An
    // empty answer means success. Port=1 under [URLS] does not reach o.port, which stays 9100.
    EXPECT_EQ(applyConfigText("; comment\n[Service]\n Port = 9100 \nPINNING=pinata\n"
                              "PostingCostQuibs=250\n[secrets]\nJoinSalt = other\n"
                              "[URLS]\nPort=1\n",
                              o),
              "");
    EXPECT_EQ(o.port, 9100);
    EXPECT_EQ(o.pinningChoice, "pinata");
    EXPECT_EQ(o.postingCostQuibs, 250);
    EXPECT_EQ(o.secrets.joinSalt, "other");
    EXPECT_EQ(o.secrets.permitSalt, "hjkuyojmukomyomoyt");  // untouched default
    // A non-empty answer is the error text: an unknown pinning choice, zero threads, or a key the
    // section does not have.
    EXPECT_NE(applyConfigText("[SERVICE]\nPinning=ipfs\n", o), "");
    EXPECT_NE(applyConfigText("[SERVICE]\nThreads=0\n", o), "");
    EXPECT_NE(applyConfigText("[SERVICE]\nPostingCost=5\n", o), "");  // misspelt key
    EXPECT_EQ(applyConfigText("[SECRETS]\nIdentitySalt=client only\n", o), "");

    corvada::test::TempDir dir;
    corvada::test::spit(dir.file("service.ini"), "[SERVICE]\nPort=9100\nDatabase=from-file.db\n");
    // The command-line port wins even though --config comes after it, while the file still
    // supplies the database path the command line left unset.
    auto both = parseCommandLine({"--port", "9200", "--config", dir.file("service.ini")});
    ASSERT_EQ(both.kind, CommandLine::Kind::Serve) << both.message;
    EXPECT_EQ(both.options.port, 9200);  // the command line wins
    EXPECT_EQ(both.options.dbPath, "from-file.db");
}

}  // namespace
}  // namespace corvada::service
