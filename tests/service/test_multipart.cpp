// Upload bodies as the pinning and add endpoints read them.
#include <gtest/gtest.h>

#include "service/multipart.h"

namespace corvada::service {
namespace {

// Media type for most cases; its boundary XyZ matches the "--XyZ" delimiter that part() writes,
// and the caller adds the closing "--XyZ--".
const std::string kType = "multipart/form-data; boundary=XyZ";

// Builds one part the way a client sends it: the delimiter line, the given Content-Disposition, a
// fixed Content-Type, a blank line, the content and its CRLF.
std::string part(const std::string& disposition, const std::string& content) {
    return "--XyZ\r\nContent-Disposition: " + disposition +
           "\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
}

TEST(Multipart, ReadsPartsWithTheirNamesAndBytes) {
    // Eleven bytes: a CRLF, then "--XyZb" and a NUL. The "--XyZ" is followed by "b", not CRLF or
    // "--", so it must stay content. The explicit length keeps the NUL, which a C string would
    // drop.
    const std::string binary("a\r\n--XyZb\0c", 11);  // looks like a boundary, but is not one
    auto body = parseMultipart(kType, part("form-data; name=\"file\"; filename=\"p.bin\"", binary) +
                                          part("form-data; name=other", "x") + "--XyZ--\r\n");
    ASSERT_EQ(body.error, "");
    ASSERT_EQ(body.parts.size(), 2u);
    EXPECT_EQ(body.parts[0].name, "file");
    EXPECT_EQ(body.parts[0].fileName, "p.bin");
    EXPECT_EQ(body.parts[0].content, binary);
    EXPECT_EQ(body.parts[1].name, "other");
    // The media type is matched without regard to case, a parameter before boundary is skipped,
    // and a quoted boundary is unquoted. A final delimiter with no CRLF after it still ends the
    // body, and an empty part keeps empty content.
    auto quoted = parseMultipart("Multipart/Form-Data; charset=x; boundary=\"XyZ\"",
                                 part("form-data; name=\"file\"", "") + "--XyZ--");
    ASSERT_EQ(quoted.error, "");
    EXPECT_EQ(quoted.parts.at(0).content, "");
}

TEST(Multipart, RefusesMalformedBodies) {
    std::string many;
    // The loop runs from 0 to kMaxFormParts inclusive, so it builds one part more than the limit
    // allows.
    for (std::size_t i = 0; i <= kMaxFormParts; ++i) many += part("form-data; name=f", "x");
    struct Case {
        std::string name, type, body;
    } cases[] = {
        {"not multipart", "application/json", "{}"},
        {"no boundary", "multipart/form-data", part("form-data; name=f", "x") + "--XyZ--"},
        {"other boundary", kType, "--Other\r\n\r\nx\r\n--Other--"},
        {"cut short", kType, "--XyZ\r\nContent-Disposition: form-data; name=f\r\n\r\nxx"},
        {"no disposition", kType, "--XyZ\r\nContent-Type: text/plain\r\n\r\nx\r\n--XyZ--"},
        {"head without end", kType, "--XyZ\r\nContent-Disposition: form-data; name=f"},
        {"too many parts", kType, many + "--XyZ--"},
    };
    // Each malformed body must give an error and no parts, so a caller never sees part of a body.
    for (const auto& c : cases) {
        auto body = parseMultipart(c.type, c.body);
        EXPECT_NE(body.error, "") << c.name;
        EXPECT_TRUE(body.parts.empty()) << c.name;
    }
}

// Parameters are read in order, and a quoted value is one value whatever it holds.
TEST(Multipart, ReadsEachParameterOnlyWhereItStands) {
    // In the xname case the parameter name must match whole; NAME, with spaces around '=', is
    // still read as name.
    struct Case {
        std::string disposition, name, fileName;
    } cases[] = {
        {"form-data; name=\"a; filename=x\"", "a; filename=x", ""},
        {"form-data; filename=\"up; name=file;\"; name=\"other\"", "other", "up; name=file;"},
        {"form-data; name=\"q\\\"; filename=y\"", "q\\", "y\""},  // a backslash escapes nothing
        {"form-data;filename=p.bin;name=file", "file", "p.bin"},
        {"form-data; xname=\"no\"; NAME = \"yes\" ", "yes", ""},
        {"form-data; name=\"unclosed", "", ""},
    };
    // Each disposition is wrapped in a one-part body. None is an error, even the unclosed quote,
    // which only leaves both names empty.
    for (const auto& c : cases) {
        auto body = parseMultipart(kType, part(c.disposition, "x") + "--XyZ--");
        ASSERT_EQ(body.error, "") << c.disposition;
        EXPECT_EQ(body.parts.at(0).name, c.name) << c.disposition;
        EXPECT_EQ(body.parts.at(0).fileName, c.fileName) << c.disposition;
    }
    // The disposition type is the value's first word, not any mention of form-data.
    EXPECT_NE(parseMultipart(kType, part("attachment; name=\"form-data\"", "x") + "--XyZ--").error, "");
}

// Names and file names as browsers and libcurl write them: a backslash is itself, a quote %22.
TEST(Multipart, ReadsFileNamesAsBrowsersWriteThem) {
    // Only %22 is decoded, to a quote. %2b and a lone % stay as written, and a backslash before
    // the closing quote ends the value.
    struct Case {
        std::string disposition, name, fileName;
    } cases[] = {
        {R"(form-data; name="file"; filename="C:\Users\me\post.rtf")", "file", R"(C:\Users\me\post.rtf)"},
        {R"(form-data; filename="folder\"; name="file")", "file", R"(folder\)"},
        {R"(form-data; name="file"; filename="%22quoted%22 post.rtf")", "file", R"("quoted" post.rtf)"},
        {R"(form-data; name="a%2b"; filename="50%.rtf")", "a%2b", "50%.rtf"},
    };
    for (const auto& c : cases) {
        auto body = parseMultipart(kType, part(c.disposition, "x") + "--XyZ--");
        ASSERT_EQ(body.error, "") << c.disposition;
        EXPECT_EQ(body.parts.at(0).name, c.name) << c.disposition;
        EXPECT_EQ(body.parts.at(0).fileName, c.fileName) << c.disposition;
    }
}

}  // namespace
}  // namespace corvada::service
