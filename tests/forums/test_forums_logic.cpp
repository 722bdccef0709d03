/*
 * Tests the forum-side rules: which forum ids may be created or joined, where a forum's folder
 * lives and what a listing picks up, how credential texts are sealed, read back and refused, and
 * how request addresses and form fields are built. The credential round trip runs in order: the
 * creator writes passw.txt, derives the password hash, writes both credential files, and a
 * member's passw.txt is then rebuilt from the viewer text and must give the same passphrase and
 * hash. Each test that touches disk works in its own TempDir.
 */
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "forums/credentials.h"
#include "forums/draftstip.h"
#include "forums/forumfolder.h"
#include "forums/forumid.h"
#include "forums/forumrequests.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/sealed.h"
#include "storage/textfile.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::RecordingDialogs;
using corvada::test::TempDir;
using corvada::test::slurp;
using corvada::test::spit;

namespace {

// Mode 0700 makes the folder readable only by its owner, and a failing mkdir records a failure
// that names the path.
void makeFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path; }

}  // namespace

// The cases pin the creation rule to 12 to 25 ASCII letters and digits, while joining accepts any
// length of letters and digits; spaces, underscores, slashes, non-ASCII letters, ".." and the
// empty id are refused by both.
TEST(ForumIdRules, CreatingAndJoining) {
    struct Case {
        std::string id;
        bool create, join;
    };
    const std::vector<Case> cases = {
        {"TheZanyJournal", true, true},
        {"abcdefghijk", false, true},                // 11
        {"abcdefghijkl", true, true},                // 12
        {"A234567890123456789012345", true, true},   // 25
        {"A2345678901234567890123456", false, true}, // 26: the join side has no length rule
        {"Zany Journal1", false, false},
        {"Caf\xC3\xA9Journal123", false, false},      // a non-ASCII letter
        {"Zany_Journal12", false, false},
        {"ZanyJournal12/", false, false},
        {"..", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAcceptableNewForumId(c.id), c.create) << c.id;
        EXPECT_EQ(isAcceptableJoinForumId(c.id), c.join) << c.id;
    }
}

// forumFolder builds home + "data/forums/" + id + "/", so the trailing slash lets sub-folder names
// be appended directly.
TEST(ForumFolder, PathAndCreation) {
    TempDir home;
    makeFolder(home.file("data"));
    makeFolder(home.file("data/forums"));
    const std::string folder = forumFolder(home.path(), "TheZanyJournal");
    EXPECT_EQ(folder, home.path() + "data/forums/TheZanyJournal/");

    // Both named sub-folders are created inside the new forum folder, in whatever order they are
    // passed.
    createForumFolder(folder, "edits", "downloaded");
    EXPECT_TRUE(folderExists(folder + "edits"));
    EXPECT_TRUE(folderExists(folder + "downloaded"));

    // An existing folder is left as it is: no missing sub-folder is added.
    const std::string bare = forumFolder(home.path(), "BareForumFolder");
    makeFolder(bare);
    createForumFolder(bare, "downloaded", "edits");
    EXPECT_FALSE(folderExists(bare + "downloaded"));
    EXPECT_FALSE(folderExists(bare + "edits"));
}

// Only entries whose names have no dot are listed, whether they are folders or plain files, so
// "Dotted.Forum", ".hidden" and "notes.txt" drop out.
TEST(ForumFolder, ListingTakesNamesWithoutExtension) {
    TempDir home;
    EXPECT_TRUE(listForums(home.path()).empty()) << "missing forums folder";
    makeFolder(home.file("data"));
    makeFolder(home.file("data/forums"));
    EXPECT_TRUE(listForums(home.path()).empty());

    makeFolder(home.file("data/forums/TheZanyJournal"));
    makeFolder(home.file("data/forums/Dotted.Forum"));
    makeFolder(home.file("data/forums/.hidden"));
    spit(home.file("data/forums/PlainFileForum"), "x");
    spit(home.file("data/forums/notes.txt"), "x");

    auto names = listForums(home.path());
    // Directory order is not fixed, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PlainFileForum", "TheZanyJournal"}));
}

TEST(ForumFolder, CreatorNeedsBothCredentialFiles) {
    TempDir home;
    spit(home.file("editorCredentials.txt"), "x");
    EXPECT_FALSE(isCreatorFolder(home.path()));
    spit(home.file("viewerCredentials.txt"), "x");
    EXPECT_TRUE(isCreatorFolder(home.path()));
}

// The two roles get different hashes from the same password hash, each pinned to a fixed 32-digit
// hex value.
TEST(Credentials, RoleHashesUseTheirSalts) {
    const std::string ph = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(editorRoleHash(ph), "bd3b8cc3d6376f642dc957401ffdd7ff");
    EXPECT_EQ(viewerRoleHash(ph), "85d747df13c1fccdc07ded244cff340e");
}

// The creator writes passw.txt and both credential texts; a member's passw.txt, made from a
// credential text, must give every member the creator's passphrase and password hash.
TEST(Credentials, CreatorFilesRoundTripToAMember) {
    // Recording the dialogs lets the end of the test check that no dialog was shown on this path.
    RecordingDialogs dialogs;
    TempDir home;
    makeFolder(home.file("data"));
    makeFolder(home.file("data/forums"));
    const std::string creator = forumFolder(home.path(), "CreatorsForum12");
    createForumFolder(creator, "edits", "downloaded");
    const std::string passphrase = "passphrase16char";
    writeSealedText(passphrase, creator + "passw.txt");
    const std::string ph = passwordHashOf(passphrase);
    // The hash is pinned so that a change in passwordHashOf fails here rather than in the
    // comparisons below.
    ASSERT_EQ(ph, "915df739309810d8f8bf00c2e3fb7111");

    writeCredentialFiles(creator, ph);
    // The sealed line as passw.txt holds it, used below as the second field of both credential
    // texts and as the member's passw.txt.
    const std::string sealedLine = readTextFile(creator + "passw.txt");

    // Byte-exact plaintext: role hash, LF, the sealed line, nothing after it.
    const std::string editorText = slurp(creator + "editorCredentials.txt");
    EXPECT_EQ(editorText.find_first_of("\r\n"), std::string::npos) << "one line of Base64";
    std::string plain;
    ASSERT_TRUE(unsealBytes("unmy8m65ukjjmyomyom", editorText, &plain));
    EXPECT_EQ(plain, editorRoleHash(ph) + "\n" + sealedLine);

    const auto editor = readCredentialText(editorText);
    const auto viewer = readCredentialText(slurp(creator + "viewerCredentials.txt"));
    ASSERT_TRUE(editor.accepted());
    ASSERT_TRUE(viewer.accepted());
    EXPECT_EQ(editor.roleHash, editorRoleHash(ph));
    EXPECT_EQ(viewer.roleHash, viewerRoleHash(ph));
    EXPECT_EQ(editor.sealedPasswordLine, sealedLine);
    EXPECT_EQ(viewer.sealedPasswordLine, sealedLine);
    // fieldLines holds the two plaintext lines in order, role hash first.
    EXPECT_EQ(editor.fieldLines, (std::vector<std::string>{editor.roleHash, sealedLine}));

    const std::string member = forumFolder(home.path(), "MembersCopy12");
    createForumFolder(member, "downloaded", "edits");
    // The member's file is built from the viewer text alone, as a member would paste it.
    spit(member + "passw.txt", memberPasswordFileText(viewer.sealedPasswordLine));
    // The member's file is expected to be the sealed line followed by CRLF.
    EXPECT_EQ(slurp(member + "passw.txt"), sealedLine + "\r\n");
    EXPECT_EQ(readSealedText(member + "passw.txt").value(), passphrase);
    // Both folders must give the same hash, so creator and member send matching values to the
    // service.
    EXPECT_EQ(forumPasswordHash(home.path(), "MembersCopy12").value(),
              forumPasswordHash(home.path(), "CreatorsForum12").value());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(Credentials, PastedTextsThatAreRefused) {
    const std::string pass = "unmy8m65ukjjmyomyom";
    // A well-formed plaintext: a 32-character role line, one LF, then a 160-character sealed line.
    const std::string plain = std::string(32, 'f') + "\n" + std::string(160, 'Q');
    const std::string good = sealBytes(pass, plain);
    ASSERT_TRUE(readCredentialText(good).accepted());

    // Characters inside the compressed member: the archive's check catches the change.
    std::string altered = good;
    // Flipping between 'A' and 'B' always changes the character, whatever it was.
    altered[70] = altered[70] == 'A' ? 'B' : 'A';
    // Damaged Base64, plain prose and a text sealed with another passphrase all fail at unsealing
    // and share one message.
    for (const std::string& text : {altered, std::string("not a credential text"),
                                    sealBytes("another passphrase", plain)}) {
        const auto r = readCredentialText(text);
        EXPECT_EQ(r.outcome, CredentialReading::Outcome::NotUnsealed) << text;
        EXPECT_EQ(r.failureMessage, "Possibly credentials given was wrong");
    }

    // Any plaintext that is not exactly two non-empty lines is refused after unsealing, with
    // nothing kept in fieldLines: one line, three lines, a blank middle line, or nothing at all.
    for (const std::string& plain : {std::string("onlyone"), std::string("a\nb\nc"),
                                     std::string("a\n\nb"), std::string("")}) {
        const auto r = readCredentialText(sealBytes(pass, plain));
        EXPECT_EQ(r.outcome, CredentialReading::Outcome::NotTwoLines) << plain;
        EXPECT_EQ(r.failureMessage, "Credentials are not formatted correctly");
        EXPECT_TRUE(r.fieldLines.empty());
    }
}

// CRLF, a lone CR and a lone LF all count as the line break, one trailing break is allowed, and
// spaces and tabs around each field are dropped, so " role\t" reads as "role".
TEST(Credentials, PlaintextLineBreaksAndBlanks) {
    const std::string pass = "unmy8m65ukjjmyomyom";
    for (const std::string& plain : {std::string(" role\t\r\nsealed\r\n"),
                                     std::string(" role\t\rsealed"),
                                     std::string(" role\t\nsealed\n")}) {
        const auto r = readCredentialText(sealBytes(pass, plain));
        ASSERT_TRUE(r.accepted()) << plain;
        EXPECT_EQ(r.roleHash, "role");
        EXPECT_EQ(r.sealedPasswordLine, "sealed");
    }
}

TEST(ForumRequests, AvailabilityCheck) {
    // Query values are form-encoded: a space becomes '+', and '+', '/', '&', '=' and '~' become
    // percent escapes, so a typed value cannot end its field or add a key.
    EXPECT_EQ(availabilityAddress("https://svc.example", "Q 1+/", "TheZanyJournal", "a&b=c~d"),
              "https://svc.example/checkNewForum.php?k=Q+1%2B%2F&f=TheZanyJournal&t=a%26b%3Dc%7Ed");
    // The confirmation is a fixed 32-digit hex digest of the forum id.
    EXPECT_EQ(availabilityConfirmation("abcdefghijkl"), "ab1cac044bb09cf2ec4c4455534cfdac");
}

TEST(ForumRequests, CreationAndJoinFields) {
    CreationRequest c{"me@x", "upi@bank", "{\\rtf1 x}", "TheZanyJournal", "QUIB", 500, 14,
                      "ph", "uh", "1700000000"};
    // Fields are "key=value" with the value left as given: the RTF braces and backslashes are not
    // escaped, and the fee and count are written in decimal.
    EXPECT_EQ(creationFields(c),
              (FieldList{"e=me@x", "upi=upi@bank", "d={\\rtf1 x}", "fid=TheZanyJournal", "k=QUIB",
                         "mf=500", "mc=14", "phash=ph", "uhash=uh", "n=1700000000"}));
    EXPECT_EQ(creationConfirmation("1700000000"), "77291e84f4be7368075140229d50d2b0");

    // The surrounding spaces in the email are expected to reach the field unchanged.
    JoinRequest j{" me@x ", "TheZanyJournal", "QUIB", "role", "uh", "1700000000"};
    EXPECT_EQ(joinFields(j), (FieldList{"e= me@x ", "fid=TheZanyJournal", "k=QUIB", "cred=role",
                                        "uhash=uh", "n=1700000000"}));
    EXPECT_EQ(joinConfirmation("1700000000"), "d79eeb074c7eeb8e847d18308ffdf460");
}

// Folder names and typed ids are encoded, so they cannot add keys to the query.
TEST(ForumRequests, DescriptionAddressesEncodeIds) {
    EXPECT_EQ(descriptionAddress("http://h", "0f0f", "TheZanyJournal"),
              "http://h/getdescrip.php?u=0f0f&fid=TheZanyJournal");
    EXPECT_EQ(descriptionAddress("http://h", "0f0f", "a&u=b c"),
              "http://h/getdescrip.php?u=0f0f&fid=a%26u%3Db+c");
    EXPECT_EQ(readDescriptionAddress("http://h", "TheZanyJournal", "1700000000"),
              "http://h/readDesc.php?fid=TheZanyJournal&n=1700000000"
              "&m=3122aa8aa7ce79e293c4bbacbd01f2df");
    // Only the prefix is compared, which is enough to show that '#' and '&' are escaped in the id.
    EXPECT_EQ(readDescriptionAddress("http://h", "x#y&n=1", "5").substr(0, 35),
              "http://h/readDesc.php?fid=x%23y%26n");
}

TEST(ForumRequests, ControlAddressAndTopUp) {
    const std::string uhash = "ffffeeeeddddccccbbbbaaaa99998888";
    const std::string ph = "915df739309810d8f8bf00c2e3fb7111";
    EXPECT_EQ(forumControlAddress("https://h", "TheZanyJournal", ph, uhash),
              "https://h/forumControl.php?fid=TheZanyJournal&ph=" + ph +
                  "&ss=d2e96db93f592103e2e489097211c0b2");
    // The top-up code is trimmed of spaces, tabs, CR and LF, and a blank code still sends an empty
    // "kc=" field.
    EXPECT_EQ(topUpFields("TheZanyJournal", " \tQUIB-1 \r\n"),
              (FieldList{"fid=TheZanyJournal", "kc=QUIB-1"}));
    EXPECT_EQ(topUpFields("TheZanyJournal", "  "), (FieldList{"fid=TheZanyJournal", "kc="}));
}

// The balance is the text between "Current balance: " and " Quibs"; an empty gap gives an empty
// string rather than no value, and a report lacking either marker gives no value.
TEST(ForumRequests, BalanceNamedByATopUpReport) {
    const struct {
        const char* report;
        std::optional<std::string> balance;
    } cases[] = {
        {"2500 Quibs were added to the forum F.\nCurrent balance: 3000 Quibs", "3000"},
        {"500 Quibs were added.\r\nCurrent balance: 0 Quibs\r\nSetup amount still due: 9 Quibs", "0"},
        {"Current balance:  Quibs", ""},
        {"Your balance is 3000 Quibs", std::nullopt},
        {"Current balance: 3000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(balanceInTopUpReport(c.report), c.balance) << c.report;
}

// Only a whole-text decimal integer with an optional sign counts; decimals, exponents, a bare
// sign, other text and a value beyond int range all give 0.
TEST(ForumRequests, MinimumFeeText) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"100", 100}, {"500", 500}, {"+7", 7}, {"-5", -5}, {"0", 0},
        {"", 0}, {"abc", 0}, {"12.5", 0}, {"1e3", 0}, {"99999999999", 0}, {"-", 0},
        {"<html>", 0}};
    for (const auto& [text, fee] : cases) EXPECT_EQ(minimumFeeFromText(text), fee) << text;
}

TEST(DraftsTip, FourLinesEndingTheDocument) {
    const std::string& rtf = draftsTipRtf();
    // The tip is split into lines the same way a credential text is, so its line breaks must be LF
    // only, as the last check confirms.
    const auto lines = credentialFieldLines(rtf);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
              "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}");
    EXPECT_EQ(lines[1], "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1");
    // The two spaces before "to" are part of the expected text.
    EXPECT_NE(lines[2].find("\"Drafts\" mode  to \"Posts\" mode"), std::string::npos);
    // The label is found by where it is above the list, not by a side that mirrors in a
    // right-to-left window.
    EXPECT_EQ(lines[2].find("on the left"), std::string::npos);
    // The first 52 characters pin the paragraph settings and the bold "TIP:" label with its line
    // break.
    EXPECT_EQ(lines[2].substr(0, 52), "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang9 TIP: \\line");
    EXPECT_EQ(lines[3], "};");
    EXPECT_EQ(rtf.find('\r'), std::string::npos);
}
