/*
 * Checks how parseConfig turns INI-style text into a Config. It covers the default for each
 * setting on empty input, and section and key names matched without regard to case or surrounding
 * blanks, while values keep their own quotes and inline semicolons. A key counts only under its
 * own section. Numeric settings fall back to their default on anything but an accepted whole
 * number. defaultConfig gives the same defaults, and setConfig replaces the process-wide Config
 * that config() returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "storage/config.h"
#include "storage/sharedsecrets.h"

using namespace corvada;

// No section is present, so every field keeps its default, the secrets included.
TEST(Config, EmptyFileGivesEveryDefault) {
    const Config c = parseConfig("");
    EXPECT_EQ(c.editorPath, "/usr/bin/abiword");
    EXPECT_EQ(c.gatewayPrefix, "https://gateway.corvada.example/ipfs/");
    EXPECT_EQ(c.fallbackGateways, "");
    EXPECT_EQ(c.webSite, "https://www.corvada.example");
    EXPECT_EQ(c.serviceHost, "https://service.corvada.example");
    EXPECT_EQ(c.showminimwarn, 1);
    EXPECT_EQ(c.readTimeoutSeconds, 120);
    EXPECT_EQ(c.parallelDownloads, 4);
    EXPECT_EQ(c.caFile, "");
    EXPECT_EQ(c.secrets.secretFilePassphrase, "k79mu7pliy$]{?$mujooomh685mt98675?");
    EXPECT_EQ(c.secrets.passwordHashSalt, "m788otnsakvincgvoufl0r600");
    EXPECT_EQ(c.secrets.identitySalt, "jhyombvkmoyhojykmyomyo");
    EXPECT_EQ(c.secrets.draftNameSalt, defaults::kDraftNameSalt);
}

// Mixes CRLF and LF line ends, blanks around section names, keys and values, and a comment line
// that starts with blanks.
TEST(Config, NamesIgnoreCaseAndBlanksValuesKeptAsWritten) {
    const Config c = parseConfig(
        "; a comment\r\n"
        "  [externalApps]  \r\n"
        "  wordpad =  C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe  \r\n"
        "[Urls]\n"
        "IPFS_GATEWAY=\"https://g.example/ipfs/\"\n"
        "ipfs_fallback_gateways = https://a.example/ipfs/, https://b.example/ipfs/\n"
        "  ; ServiceHost=https://commented.example\n"
        "servicehost = https://svc.example ; not a comment\n"
        "[MinimDialog]\n"
        "ShowMinimWarn = 0\n"
        "[NETWORK]\nCAFile=/etc/ssl/x.pem\nreadtimeout=7\nparalleldownloads = 9\n"
        "[secrets]\nPasswordHashSalt=pepper\n");
    EXPECT_EQ(c.editorPath, "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe");
    // Quotes are not stripped: the value keeps them as written.
    EXPECT_EQ(c.gatewayPrefix, "\"https://g.example/ipfs/\"");
    EXPECT_EQ(c.fallbackGateways, "https://a.example/ipfs/, https://b.example/ipfs/");
    // A semicolon starts a comment only at the start of a line, after any blanks; inside a value
    // it stays, together with the text after it.
    EXPECT_EQ(c.serviceHost, "https://svc.example ; not a comment");
    EXPECT_EQ(c.showminimwarn, 0);
    EXPECT_EQ(c.caFile, "/etc/ssl/x.pem");
    EXPECT_EQ(c.readTimeoutSeconds, 7);
    EXPECT_EQ(c.parallelDownloads, 9);
    EXPECT_EQ(c.secrets.passwordHashSalt, "pepper");
    // A secrets section that sets one salt leaves the other salts at their defaults.
    EXPECT_EQ(c.secrets.joinSalt, defaults::kJoinSalt);
}

// A key that is present with an empty or blank-only value gives the empty string, not the default.
// A key before any section header, or under a section it does not belong to, is ignored.
TEST(Config, PresentButEmptyGivesEmptyAndKeysBelongToTheirSection) {
    const Config c = parseConfig(
        "WebSite=https://outside.example\n"   // before any section
        "[URLS]\nIPFS_gateway=\nFAQ =   \n"
        "[OTHER]\nWordPad=/bin/false\n");
    EXPECT_EQ(c.gatewayPrefix, "");
    EXPECT_EQ(c.faq, "");
    // WebSite stands before the first section header, so it is not read.
    EXPECT_EQ(c.webSite, "https://www.corvada.example");
    // WordPad under [OTHER] does not set the editor path; only its own section does.
    EXPECT_EQ(c.editorPath, "/usr/bin/abiword");
}

// Only text that is wholly a whole number within int range is taken, with an optional leading
// sign, so "-3" and "+0" are read. "1.5", "0x1", the out-of-range "99999999999" and the empty text
// all leave the default of 1.
TEST(Config, ShowminimwarnMustBeAWholeNumber) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"-3", -3}, {"", 1}, {"yes", 1},
                 {"1.5", 1}, {"0x1", 1}, {"99999999999", 1}, {"+0", 0}};
    for (const auto& c : cases) {
        const Config cfg = parseConfig(std::string("[MINIMDIALOG]\nshowminimwarn=") + c.value);
        EXPECT_EQ(cfg.showminimwarn, c.expected) << c.value;
    }
}

// Zero is a valid timeout; negative or non-numeric text falls back to 120 seconds.
TEST(Config, ReadTimeoutZeroWaitsForeverOtherNonsenseFallsBack) {
    EXPECT_EQ(parseConfig("[NETWORK]\nReadTimeout=0").readTimeoutSeconds, 0);
    EXPECT_EQ(parseConfig("[NETWORK]\nReadTimeout=-5").readTimeoutSeconds, 120);
    EXPECT_EQ(parseConfig("[NETWORK]\nReadTimeout=abc").readTimeoutSeconds, 120);
}

// MinRate and AnswerDeadline keep an explicit zero, while negatives and non-numbers fall back to
// the defaults checked first.
TEST(Config, PaceAndProxySettings) {
    const Config defaults = parseConfig("");
    EXPECT_EQ(defaults.minRate, 1024);
    EXPECT_EQ(defaults.rateGrace, 20);
    EXPECT_EQ(defaults.postDeadline, 120);
    EXPECT_EQ(defaults.answerDeadline, 15);
    EXPECT_EQ(defaults.proxy, "");
    const Config set = parseConfig(
        "[NETWORK]\nMinRate=0\nRateGrace=3\nPostDeadline=9\nAnswerDeadline=0\n"
        "Proxy=socks5h://127.0.0.1:9050\nNoProxy=localhost,.lan\n");
    EXPECT_EQ(set.minRate, 0);
    EXPECT_EQ(set.rateGrace, 3);
    EXPECT_EQ(set.postDeadline, 9);
    EXPECT_EQ(set.answerDeadline, 0);
    EXPECT_EQ(set.proxy, "socks5h://127.0.0.1:9050");
    EXPECT_EQ(set.noProxy, "localhost,.lan");
    const Config nonsense =
        parseConfig("[NETWORK]\nMinRate=-1\nRateGrace=x\nPostDeadline=-2\nAnswerDeadline=-3\n");
    EXPECT_EQ(nonsense.minRate, 1024);
    EXPECT_EQ(nonsense.rateGrace, 20);
    EXPECT_EQ(nonsense.postDeadline, 120);
    EXPECT_EQ(nonsense.answerDeadline, 15);
}

// The refresh interval keeps zero, which turns refreshing off. Negatives, fractions, words and the
// empty text give 15.
TEST(Config, RefreshMinutesZeroTurnsItOffAnythingButAWholeNumberGivesFifteen) {
    EXPECT_EQ(defaultConfig().refreshMinutes, 15);
    for (const auto& [text, minutes] : std::vector<std::pair<std::string, int>>{
             {"0", 0}, {"30", 30}, {"-5", 15}, {"abc", 15}, {"2.5", 15}, {"", 15}})
        EXPECT_EQ(parseConfig("[NETWORK]\nRefreshMinutes=" + text).refreshMinutes, minutes) << text;
}

TEST(Config, PrefetchMBZeroTurnsItOffAnythingButAWholeNumberGivesFifty) {
    EXPECT_EQ(defaultConfig().prefetchMB, 50);
    for (const auto& [text, megabytes] : std::vector<std::pair<std::string, int>>{
             {"0", 0}, {"200", 200}, {"-1", 50}, {"lots", 50}, {"1.5", 50}, {"", 50}})
        EXPECT_EQ(parseConfig("[NETWORK]\nPrefetchMB=" + text).prefetchMB, megabytes) << text;
}

// ReadAfterSeconds is read from [LOOK], not [NETWORK], under the same whole-number rule.
TEST(Config, ReadAfterSecondsZeroReadsAtOnceAnythingButAWholeNumberGivesTwo) {
    EXPECT_EQ(defaultConfig().readAfterSeconds, 2);
    for (const auto& [text, seconds] : std::vector<std::pair<std::string, int>>{
             {"0", 0}, {"5", 5}, {"-1", 2}, {"soon", 2}, {"1.5", 2}, {"", 2}})
        EXPECT_EQ(parseConfig("[LOOK]\nReadAfterSeconds=" + text).readAfterSeconds, seconds) << text;
}

// LockAfterMinutes belongs to [PRIVACY]; a fraction such as "0.5" is not rounded but falls back to
// 15.
TEST(Config, LockAfterMinutesZeroNeverLocksAnythingButAWholeNumberGivesFifteen) {
    EXPECT_EQ(defaultConfig().lockAfterMinutes, 15);
    for (const auto& [text, minutes] : std::vector<std::pair<std::string, int>>{
             {"0", 0}, {"3", 3}, {"-1", 15}, {"later", 15}, {"0.5", 15}})
        EXPECT_EQ(parseConfig("[PRIVACY]\nLockAfterMinutes=" + text).lockAfterMinutes, minutes) << text;
}

// Language is read only under [LOOK]. Under [NETWORK] it is ignored, and the empty default stays.
TEST(Config, LanguageIsReadFromTheLookSectionAndEmptyMeansTheSystems) {
    EXPECT_EQ(defaultConfig().language, "");
    EXPECT_EQ(parseConfig("[look]\nlanguage = de_AT\n").language, "de_AT");
    EXPECT_EQ(parseConfig("[NETWORK]\nLanguage=de\n").language, "");
}

// setConfig replaces the shared configuration for the whole process, so the test puts the defaults
// back at its end for the tests that run after it.
TEST(Config, ProcessWideConfigurationCanBeReplaced) {
    Config c = defaultConfig();
    c.webSite = "https://site.example";
    setConfig(c);
    EXPECT_EQ(config().webSite, "https://site.example");
    setConfig(defaultConfig());
}
