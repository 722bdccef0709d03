#include <gtest/gtest.h>

#include "posts/postfiles.h"
#include "posts/postrequests.h"
#include "storage/forumsecrets.h"

namespace corvada {
namespace {

const std::string kMail = "help@example.org";

std::string permissionText() {
    return "Permission was not given for next step\nContact " + kMail +
           " if this error persists for no reason\n\n";
}
const std::string kMembersText =
    "Currently there are not enough members in this forum\nPosting is allowed ONLY after the "
    "forum has at\nleast the minimum members mentioned in our documentation\n\n";
const std::string kViewerText =
    "You are only a viewer\nViewers cannot post anything into this forum\n\n";
const std::string kPausedText = "The forum is paused as setup amount \nhas not yet been met.\n\n";
const std::string kQuibsText =
    "There are not enough Quibs currently\navailable in this forum for posting.\n\n";

TEST(PermitRefusal, CodesAreGatheredInTableOrder) {
    struct Case {
        std::string permit, message;
    } cases[] = {
        {"pinata\ntoken", ""},
        {"!4! and !2!", kViewerText + kQuibsText},
        {"!1!!2!", permissionText() + kMembersText + kViewerText},
        // The service's counts, when it gives them, say how far the forum is from posting.
        {"!1! 2 of 3\n!2!", kMembersText + "This forum has 2 members; posting opens at 3.\n\n" + kViewerText},
        {"!1! 1 of 3", kMembersText + "This forum has 1 member; posting opens at 3.\n\n"},
        {"!1! 3 of 3", kMembersText},
        {"!1! many of 3", kMembersText},
        {"!3!", kPausedText},
        {"!5!", "This is a system error\nPlease inform us. Contact " + kMail + "\n\n"},
        {"!!", permissionText()},
        {"x PAUSED !2! !!", "x PAUSED !2! !!"},
        {"paused", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(permitRefusal(c.permit, kMail), c.message) << c.permit;
}

TEST(Pinning, ServiceChosenByExactFirstLine) {
    PinningTarget pinata = choosePinning("pinata\r\ntok123", "https://pin.example", "https://inf.example:5001");
    EXPECT_TRUE(pinata.pinata);
    EXPECT_EQ(pinata.url, "https://pin.example/pinning/pinFileToIPFS");
    EXPECT_EQ(pinata.headers, (HeaderList{"Authorization:Bearer tok123"}));

    for (const char* permit : {"Pinata\ntok", "infura\ntok", "pinata \ntok", ""}) {
        PinningTarget infura = choosePinning(permit, "https://pin.example", "https://inf.example:5001");
        EXPECT_FALSE(infura.pinata) << permit;
        EXPECT_EQ(infura.url, "https://inf.example:5001/api/v0/add?quiet");
        EXPECT_TRUE(infura.headers.empty());
    }
    EXPECT_EQ(choosePinning("pinata", "p", "i").headers, (HeaderList{"Authorization:Bearer "}));
}

TEST(Pinning, AnswerRefusedWhenEmptyOrNamingAnError) {
    EXPECT_TRUE(pinningFailed(""));
    EXPECT_TRUE(pinningFailed("{\"error\":{\"reason\":\"x\"}}"));
    EXPECT_FALSE(pinningFailed("{\"IpfsHash\":\"QmAbc\"}"));
    EXPECT_FALSE(pinningFailed("{\"errors\":0, \"note\":\"an error\"}"));
}

TEST(Requests, FieldsInOrderWithCheckValues) {
    EXPECT_EQ(indexRequestFields("U", "P", "F", "1/1/70"),
              (FieldList{"u=U", "ph=P", "fid=F", "now=1/1/70"}));
    EXPECT_EQ(verifyRequestFields("U", "P", "F", "99"), (FieldList{"u=U", "ph=P", "fid=F", "n=99"}));
    EXPECT_EQ(verificationValue("99"), md5Hex("99unhkuojmyom88786"));

    std::string m = md5Hex("UF99hjkuyojmukomyomoyt");
    EXPECT_EQ(permitRequestFields("U", "F", "99", "P"),
              (FieldList{"u=U", "fid=F", "n=99", "m=" + m, "ph=P"}));

    Registration r{"U", "F", "{\"IpfsHash\":\"Qm\"}", "ST", "100", "SG", "now"};
    EXPECT_EQ(registrationFields(r),
              (FieldList{"u=U", "fid=F", "pnt={\"IpfsHash\":\"Qm\"}", "title=!~!~!ST", "n=100",
                         "tags=!~!~!SG", "now=now", "m=" + md5Hex("UF100jlvbo7t8y7kbjuuom")}));
}

TEST(PostFiles, OnlyLettersAndDigitsMakeACid) {
    EXPECT_TRUE(isSafeCid("QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz79ojWnPbdG"));
    EXPECT_TRUE(isSafeCid("bafy2"));
    for (const char* bad : {"", "../x", "Qm/abc", "a b", "Qm.rtf", "Qm?x=1", "Qm\xC3\xA4", "Qm\n"})
        EXPECT_FALSE(isSafeCid(bad)) << bad;
}

TEST(PostFiles, HashFile) {
    EXPECT_EQ(hashFilePath("/p/", "abc"), "/p/data/hashes/abc.txt");
    EXPECT_EQ(hashFileText("My post - 1/1/70", "forum1"), "Title: My post - 1/1/70\nForum: forum1");
    EXPECT_EQ(downloadedDocumentPath("/p/", "f1", "Qm1"), "/p/data/forums/f1/downloaded/Qm1.rtf");
}

}  // namespace
}  // namespace corvada
