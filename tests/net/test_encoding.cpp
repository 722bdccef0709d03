#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>

#include "net/fieldlist.h"
#include "net/multipart.h"
#include "net/requesturl.h"
#include "net/transport.h"
#include "storage/error.h"

using namespace corvada;

TEST(FormEncoding, KeepsItsOwnSetAndEscapesEverythingElseInUpperCaseHex) {
    const std::string kept = "ABCXYZabcxyz0189!$'()*,-.";
    EXPECT_EQ(formEncode(kept), kept);
    const struct { std::string in, out; } cases[] = {
        {" ", "%20"}, {"_", "%5F"}, {"~", "%7E"}, {"\"#%&+/:;<=>?@", "%22%23%25%26%2B%2F%3A%3B%3C%3D%3E%3F%40"},
        {"[\\]^`{|}", "%5B%5C%5D%5E%60%7B%7C%7D"}, {"\n\x1f\x7f", "%0A%1F%7F"}, {"\xc3\xa9", "%C3%A9"},
        {std::string(1, '\0'), "%00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formEncode(c.in), c.out) << c.in;
}

TEST(FormEncoding, BodySplitsEachEntryAtItsFirstEquals) {
    EXPECT_EQ(formBody({"u=a b", "fid=x_y"}), "u=a%20b&fid=x%5Fy");
    EXPECT_EQ(formBody({"u=a b", "fid=x_y"}).size(), 17u);
    EXPECT_EQ(formBody({"m=a=b"}), "m=a%3Db");
    EXPECT_EQ(formBody({"no equals"}), "=no%20equals");
    EXPECT_EQ(formBody({"empty=", "=v"}), "empty=&=v");
    EXPECT_EQ(formBody({}), "");
}

TEST(UrlEncoding, DiffersFromTheFormSet) {
    const struct { std::string in, out; } cases[] = {
        {"a b", "a+b"}, {"x_y@z", "x_y@z"}, {"*-.", "*-."}, {"+/~", "%2B%2F%7E"},
        {"!$'(),", "%21%24%27%28%29%2C"}, {"\xc3\xa9", "%C3%A9"}, {"Ab9", "Ab9"},
    };
    for (const auto& c : cases) EXPECT_EQ(urlEncode(c.in), c.out) << c.in;
}

TEST(RandomText, HasTheAskedLengthAndOnlyPrintableNonBlankCharacters) {
    EXPECT_EQ(randomText(0), "");
    EXPECT_EQ(randomText(-3), "");
    const std::string sixteen = randomText(16);
    EXPECT_EQ(sixteen.size(), 16u);
    EXPECT_EQ(sixteen.find(' '), std::string::npos);

    // Over many draws every character from "!" to "~" turns up and nothing else does.
    std::set<char> seen;
    for (char c : randomText(20000)) {
        ASSERT_GE(c, '!');
        ASSERT_LE(c, '~');
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 94u);
    EXPECT_NE(randomText(16), randomText(16));
}

TEST(MultipartBoundary, IsEightUpperCaseHexDigitsStartingWith00) {
    const std::regex form("00[0-9A-F]{6}_multipart_boundary");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string b = multipartBoundary();
        EXPECT_TRUE(std::regex_match(b, form)) << b;
        seen.insert(b);
    }
    EXPECT_GT(seen.size(), 190u);
}

TEST(HeaderEntries, SplitAtColonsAndTrimmed) {
    const struct { std::string entry, name, value; } cases[] = {
        {"Authorization:Bearer tok", "Authorization", "Bearer tok"},
        {" X-A :\t v1 : v2", "X-A", "v1"},
        {"X-Empty:", "X-Empty", ""},
        {"NoColon", "NoColon", ""},
    };
    for (const auto& c : cases) {
        const auto [name, value] = splitHeader(c.entry);
        EXPECT_EQ(name, c.name) << c.entry;
        EXPECT_EQ(value, c.value) << c.entry;
    }
}

TEST(HeaderEntries, SameNameInAnyCaseReplacesInPlace) {
    HeaderFields headers;
    setHeader(headers, "X-A", "1");
    setHeader(headers, "X-B", "2");
    setHeader(headers, "x-a", "3");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0], (std::pair<std::string, std::string>("X-A", "3")));
}

TEST(UploadFileName, IsTheTextAfterTheLastSeparator) {
    const struct { std::string path, name; } cases[] = {
        {"/tmp/x/post.rtf", "post.rtf"}, {"C:\\data\\a.bin", "a.bin"}, {"C:b.bin", "b.bin"},
        {"plain", "plain"}, {"dir/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(uploadFileName(c.path), c.name) << c.path;
}

TEST(RequestAddress, HostHeaderNamesThePortOnlyWhenTheAddressDoes) {
    const struct { std::string address, host, peer; } cases[] = {
        {"http://example.org/a", "example.org", "example.org:80"},
        {"https://example.org", "example.org", "example.org:443"},
        {"http://example.org:80/", "example.org:80", "example.org:80"},
        {"https://u:p@example.org:8443/x?q=1", "example.org:8443", "example.org:8443"},
        {"http://[::1]:81/", "[::1]:81", "[::1]:81"},
    };
    for (const auto& c : cases) {
        const RequestUrl url = parseRequestUrl(c.address);
        EXPECT_EQ(url.hostHeader(), c.host) << c.address;
        EXPECT_EQ(url.peer(), c.peer) << c.address;
    }
}

TEST(RequestAddress, CredentialsAreTakenOutOfTheAddressAndDecoded) {
    const RequestUrl url = parseRequestUrl("https://us%20er:p%40ss@example.org/x#frag");
    EXPECT_TRUE(url.hasCredentials);
    EXPECT_EQ(url.user, "us er");
    EXPECT_EQ(url.password, "p@ss");
    EXPECT_EQ(url.url, "https://example.org/x");
    EXPECT_FALSE(parseRequestUrl("https://example.org/").hasCredentials);
}

TEST(RequestAddress, RejectsWhatIsNotHttp) {
    EXPECT_THROW(parseRequestUrl("ftp://example.org/"), Error);
    EXPECT_THROW(parseRequestUrl("file:///etc/passwd"), Error);
    EXPECT_THROW(parseRequestUrl("not an address"), Error);
}

TEST(RedirectTarget, ResolvesAgainstTheAnsweringAddress) {
    const RequestUrl from = parseRequestUrl("http://h:8080/a/b.php?x=1");
    EXPECT_EQ(resolveRedirect(from, "c.php").url, "http://h:8080/a/c.php");
    EXPECT_EQ(resolveRedirect(from, "/root").url, "http://h:8080/root");
    EXPECT_EQ(resolveRedirect(from, "https://other/z").url, "https://other/z");
    EXPECT_THROW(resolveRedirect(from, "file:///etc/passwd"), Error);
}

TEST(UnixTime, IsTheCurrentSecondInDecimal) {
    const long long before = std::time(nullptr);
    const std::string text = unixTimeText();
    const long long after = std::time(nullptr);
    ASSERT_TRUE(std::regex_match(text, std::regex("[0-9]+")));
    EXPECT_GE(std::atoll(text.c_str()), before);
    EXPECT_LE(std::atoll(text.c_str()), after);
}
