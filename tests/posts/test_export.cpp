// Export of a forum's downloaded posts: the pages read back as well-formed markup with the
// expected titles, links and pictures; nothing sealed or secret is written; the PDF holds the
// posts' words; corvadactl export does the same from the command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/rtf_test_util.h"
#include "posts/export/exportforum.h"
#include "posts/export/posthtml.h"
#include "posts/forumindex.h"
#include "storage/config.h"
#include "storage/sealed.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::slurp;
using corvada::test::spit;
using corvada::test::TempDir;

namespace {

// Names the forum's folder under data/forums and is the id handed to exportForum; it also shows up
// in the "Forum exportforum7" link text on each post page.
constexpr const char* kForum = "exportforum7";
// The forum passphrase: it is sealed into passw.txt with the configured secret and seals the title
// and tags below, and it must never appear in any exported file.
constexpr const char* kPassphrase = "Hx4!vQ9#zT2$wB7&";
// Holds all five markup-special characters and a closing tag, so any gap in escaping either breaks
// the XML parse or changes the title a reader sees.
const std::string kNastyTitle = "Fish & <Chips> \"quoted\" 'single' </td>";

// RTF carries \pict data as hex text, so the PNG bytes are embedded through toHex.
std::string hex(const QByteArray& bytes) { return bytes.toHex().toStdString(); }

// A small forum: four listed posts, three downloaded, one with a sealed title and tags, one
// without a valid date, one listed with a content id that cannot name a file.
class ExportForum {
public:
    // Builds the layout exportForum reads: a downloaded folder, passw.txt sealed with the
    // configured secret, and index.txt. The titles and tags are sealed with the same passphrase
    // that passw.txt holds.
    ExportForum() {
        const std::string forum = home.file("data/forums/" + std::string(kForum) + "/");
        QDir().mkpath(QString::fromStdString(forum + "downloaded"));
        sealBytesToFile(config().secrets.secretFilePassphrase, kPassphrase, forum + "passw.txt");
        sealedTitle = std::string(kSealedFieldMarker) + sealString(kPassphrase, "Sealed zebra title");
        sealedTags = std::string(kSealedFieldMarker) + sealString(kPassphrase, "hidden, marsupials");
        // Each post is five lines: author, tags, title, content id, timestamp. Carol's QmC gets no
        // file, so it counts as not downloaded. Dave's "../evil" is expected to count neither as a
        // post nor as not downloaded (3 posts, 1 not downloaded). Erin's "soon" is no number, so
        // her post has no date.
        spit(forum + "index.txt",
             "25,3600\n"
             "alice\nfood, travel\n" + kNastyTitle + "\nQmB\n1700100000\n" +
             "bob\n" + sealedTags + "\n" + sealedTitle + "\nQmA\n1700000000\n" +
             "carol--\n\nNot downloaded\nQmC\n1700200000\n" +
             "dave\n\nEscaping path\n../evil\n1700300000\n" +
             "erin\n\nUndated post\nQmD\nsoon\n");
        // An 8 by 6 picture filled with one colour, so the page test can check both its size and
        // any pixel's colour after the RTF round trip.
        const QImage picture = corvada::test::sampleImage(8, 6, QColor(0, 160, 0));
        // Bold text, three HYPERLINK fields (https, javascript, mailto), bare < & > characters and
        // a PNG picture. The page test expects the https and mailto links kept and the javascript
        // one dropped, with its text still shown.
        documents["QmB"] =
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Plain words {\\b boldword} and "
            "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1&c=2\"}}{\\fldrslt safe link}} "
            "{\\field{\\*\\fldinst{HYPERLINK \"javascript:alert(1)\"}}{\\fldrslt trapword}} "
            "{\\field{\\*\\fldinst{HYPERLINK \"mailto:someone@example.org\"}}{\\fldrslt mail}} "
            "5 < 6 & 7 > 2\\par{\\pict\\pngblip\\picwgoal120\\pichgoal90 " +
            hex(corvada::test::encoded(picture, "PNG")) + "}\\par}";
        documents["QmA"] = "{\\rtf1\\ansi zebra quokka platypus\\par}";
        documents["QmD"] = "{\\rtf1\\ansi wombat\\par}";
        // Only the posts in documents get a file, which is what leaves QmC and ../evil
        // undownloaded.
        for (const auto& [cid, rtf] : documents) spit(forum + "downloaded/" + cid + ".rtf", rtf);
    }

    // The pdf path goes through unchanged. Tests that pass one then expect forum.pdf among the
    // written files.
    ExportOutcome exportTo(const std::string& pdf = "") const {
        return exportForum({home.path(), kForum, out.path(), pdf});
    }

    // Each fixture has its own temporary home, which holds data/forums, and its own export target,
    // so no test sees another's files.
    TempDir home, out;
    std::string sealedTitle, sealedTags;
    // Kept by content id so a test can compare an exported .rtf copy byte for byte.
    std::map<std::string, std::string> documents;
};

// An element of a page as a reader of the markup sees it.
struct Element {
    QString name;
    std::map<QString, QString> attributes;
    // Holds the text of all descendants as well, so a row's text includes every cell in it.
    QString text;  // all text inside it
};

// Reads a page as XML: an escaping fault breaks well-formedness or shows up in the text.
std::vector<Element> elementsOf(const std::string& path, QString* error) {
    // The caller must pass an empty error string: it is written only on failure, and tests treat
    // empty as well-formed.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open");
        return {};
    }
    QXmlStreamReader xml(&file);
    std::vector<Element> all;
    // Holds indexes rather than pointers into all, because push_back may reallocate it.
    std::vector<size_t> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            Element e{xml.name().toString(), {}, {}};
            for (const auto& a : xml.attributes()) e.attributes[a.name().toString()] = a.value().toString();
            all.push_back(e);
            open.push_back(all.size() - 1);
        } else if (xml.isEndElement()) {
            // Matching start and end tags are the parser's job; on malformed input hasError
            // becomes true and atEnd stops the loop.
            open.pop_back();
        } else if (xml.isCharacters()) {
            // Each text chunk goes to every open ancestor: <tr><td>bob</td></tr> gives both td and
            // tr the text "bob".
            for (size_t i : open) all[i].text += xml.text();
        }
    }
    if (xml.hasError()) *error = xml.errorString();
    return all;
}

// Keeps document order, which the tests rely on when they pick links and rows by position.
std::vector<Element> named(const std::vector<Element>& all, const QString& name) {
    std::vector<Element> found;
    for (const Element& e : all)
        if (e.name == name) found.push_back(e);
    return found;
}

// Gives paths relative to the folder, such as "posts/QmA.html", sorted so they can be compared
// with a fixed list. The list is empty for an empty folder.
QStringList relativeFiles(const std::string& folder) {
    QStringList files;
    const QDir root(QString::fromStdString(folder));
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(root.relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Runs the command through the shell and gathers only its standard output; the exit status is
// dropped and a failed popen gives an empty string, so callers fail on missing text instead.
std::string run(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        pclose(p);
    }
    return text;
}

}  // namespace

TEST(Export, IndexListsDownloadedPostsByDateWithEscapedTitles) {
    ExportForum forum;
    const ExportOutcome outcome = forum.exportTo();
    // gtest evaluates the streamed message only when the assertion fails, so
    // std::get<ExportFailed> is reached only when the outcome really is a failure.
    ASSERT_TRUE(std::holds_alternative<ExportDone>(outcome)) << std::get<ExportFailed>(outcome).reason;
    const auto& done = std::get<ExportDone>(outcome);
    // QmA, QmB and QmD have files and QmC has none; the one picture is QmB's.
    EXPECT_EQ(done.posts, 3);
    EXPECT_EQ(done.notDownloaded, 1);
    EXPECT_EQ(done.pictures, 1);

    QString error;
    const auto page = elementsOf(forum.out.file("index.html"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList hrefs, linkTexts;
    for (const Element& a : named(page, "a")) {
        hrefs.push_back(a.attributes.at("href"));
        linkTexts.push_back(a.text);
    }
    // Each post gives its page link and then its RTF copy. QmA (1700000000) comes before QmB
    // (1700100000), and the undated QmD comes last.
    EXPECT_EQ(hrefs, QStringList({"posts/QmA.html", "posts/QmA.rtf", "posts/QmB.html", "posts/QmB.rtf",
                                  "posts/QmD.html", "posts/QmD.rtf"}));
    // Entries 0, 2 and 4 are the page links of QmA, QmB and QmD; the sealed title shows in its
    // unsealed form.
    EXPECT_EQ(linkTexts[0], "Sealed zebra title");
    EXPECT_EQ(linkTexts[2], QString::fromStdString(kNastyTitle));
    EXPECT_EQ(linkTexts[4], "Undated post");

    // Oldest first by timestamp plus the index's offset; the undated post comes last.
    const auto times = named(page, "time");
    // Only two: erin's undated post gets no time element.
    ASSERT_EQ(times.size(), 2u);
    // 1700000000 is 2023-11-14T22:13:20 UTC, and adding the 3600 offset gives 23:13:20. In the
    // same way 1700100000 + 3600 gives 2023-11-16T03:00:00.
    EXPECT_EQ(times[0].attributes.at("datetime"), "2023-11-14T23:13:20");
    EXPECT_EQ(times[1].attributes.at("datetime"), "2023-11-16T03:00:00");

    const auto rows = named(page, "tr");
    ASSERT_EQ(rows.size(), 4u);  // header and three posts
    // Row 1 is bob's, the oldest, with his sealed tags shown unsealed.
    EXPECT_TRUE(rows[1].text.contains("bob") && rows[1].text.contains("hidden, marsupials"));
    EXPECT_TRUE(rows[2].text.contains("alice") && rows[2].text.contains("food, travel"));
    // The parsed title already matched, so this byte check also rules out carrying the title raw
    // inside CDATA; it requires entity escaping.
    EXPECT_FALSE(slurp(forum.out.file("index.html")).find("<Chips>") != std::string::npos);
}

TEST(Export, PostPageKeepsFormattingSafeLinksAndPictures) {
    ExportForum forum;
    ASSERT_TRUE(std::holds_alternative<ExportDone>(forum.exportTo()));
    // The RTF copy is the downloaded file unchanged.
    EXPECT_EQ(slurp(forum.out.file("posts/QmB.rtf")), forum.documents["QmB"]);

    QString error;
    const auto page = elementsOf(forum.out.file("posts/QmB.html"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(named(page, "h1").size(), 1u);
    EXPECT_EQ(named(page, "h1")[0].text, QString::fromStdString(kNastyTitle));
    EXPECT_EQ(named(page, "h1")[0].attributes.at("dir"), "auto");  // a Hebrew title reads right to left
    EXPECT_EQ(named(page, "title")[0].text, QString::fromStdString(kNastyTitle));

    std::map<QString, QString> links;  // href -> text
    for (const Element& a : named(page, "a")) links[a.attributes.at("href")] = a.text;
    // The javascript href is absent. The example.org href reads back with a plain &, so the file
    // must hold it escaped. The map is keyed by href, so any duplicate href would collapse into
    // one entry.
    EXPECT_EQ(links, (std::map<QString, QString>{{"../index.html", "Forum exportforum7"},
                                                  {"QmB.rtf", "RTF document"},
                                                  {"https://example.org/a?b=1&c=2", "safe link"},
                                                  {"mailto:someone@example.org", "mail"}}));
    // Exactly one div, holding the whole post body.
    const auto body = named(page, "div");
    ASSERT_EQ(body.size(), 1u);
    EXPECT_TRUE(body[0].text.contains("trapword"));  // the refused link keeps its text
    // The parser gives back bare < and >, so the file held them escaped.
    EXPECT_TRUE(body[0].text.contains("5 < 6 & 7 > 2"));

    bool boldKept = false;
    for (const Element& span : named(page, "span"))
        if (span.text == "boldword" && span.attributes.count("style")) boldKept = span.attributes.at("style").contains("font-weight:bold");
    EXPECT_TRUE(boldKept);

    const auto images = named(page, "img");
    ASSERT_EQ(images.size(), 1u);
    // The picture's 8 pixels and its 120-twip goal at 96 dpi both come to 8.
    EXPECT_EQ(images[0].attributes.at("width"), "8");
    // The src is relative to the posts folder, where the page lives.
    const QImage picture(QString::fromStdString(forum.out.file("posts/" + images[0].attributes.at("src").toStdString())));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(8, 6));
    // PNG is lossless, so the decoded pixel must match the fill colour exactly.
    EXPECT_EQ(picture.pixelColor(5, 3), QColor(0, 160, 0));
}

// A page shows each paragraph in the direction the window shows it: the post's own, else its
// text's; a paragraph aligned right stays at the right.
// Conversations: each reply links to the post it answers (index, its page, the PDF), and no
// reply's reference shows as a tag.
TEST(Export, RepliesLinkToThePostsTheyAnswer) {
    TempDir home, out;
    const std::string forum = home.file("data/forums/" + std::string(kForum) + "/");
    QDir().mkpath(QString::fromStdString(forum + "downloaded"));
    sealBytesToFile(config().secrets.secretFilePassphrase, kPassphrase, forum + "passw.txt");
    // Bob's reply reference is carried inside sealed tags, so it is found only after unsealing.
    const std::string sealedReplyTags = std::string(kSealedFieldMarker) + sealString(kPassphrase, "news,~reply:QmFirst,");
    // Offset 0. Ann's QmFirst has a reply, bob's QmReply. Cat's QmGone gets no file. Ann's
    // QmOrphan answers QmGone. Dan's QmForged names QmLater, which is listed after it.
    spit(forum + "index.txt",
         "10,0\n"
         "ann\nnews,\nFirst & foremost\nQmFirst\n1700000000\n"
         "bob\n" + sealedReplyTags + "\nRe: First\nQmReply\n1700000100\n"
         "cat\n\nGone\nQmGone\n1700000200\n"
         "ann\n~reply:QmGone,\nRe: Gone\nQmOrphan\n1700000300\n"
         "dan\n~reply:QmLater,\nForged\nQmForged\n1700000400\n"
         "eve\n\nLater\nQmLater\n1700000500\n");
    for (const char* cid : {"QmFirst", "QmReply", "QmOrphan", "QmForged", "QmLater"})
        spit(forum + "downloaded/" + cid + ".rtf", std::string("{\\rtf1\\ansi words of ") + cid + "\\par}");
    const std::string pdf = out.file("forum.pdf");
    ASSERT_TRUE(std::holds_alternative<ExportDone>(exportForum({home.path(), kForum, out.path(), pdf})));

    QString error;
    const auto index = elementsOf(out.file("index.html"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::vector<QString> parentLinks;
    for (const Element& a : named(index, "a"))
        if (a.attributes.count("class") && a.attributes.at("class") == "parent")
            parentLinks.push_back(a.attributes.at("href") + " " + a.text);
    // Only bob's reply gets a parent link; the & in the parent's title reads back plain.
    EXPECT_EQ(parentLinks, std::vector<QString>{"posts/QmFirst.html First & foremost"});
    const auto rows = named(index, "tr");
    // A header row plus the five downloaded posts.
    ASSERT_EQ(rows.size(), 6u);
    // Row 2 is bob's reply: his "news" tag still shows once the reply reference is taken out.
    EXPECT_TRUE(rows[2].text.contains("news")) << rows[2].text.toStdString();
    // The orphan's parent is listed but has no file, so it is named in text without a link.
    EXPECT_TRUE(rows[3].text.contains("In reply to Gone (not downloaded")) << rows[3].text.toStdString();
    EXPECT_FALSE(rows[4].text.contains("In reply to")) << "a parent listed after its reply is no parent";

    const auto page = elementsOf(out.file("posts/QmReply.html"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    bool linked = false;
    for (const Element& p : named(page, "p"))
        if (p.attributes.count("class") && p.attributes.at("class") == "reply")
            linked = p.text == "In reply to First & foremost";
    EXPECT_TRUE(linked);
    std::set<QString> hrefs;
    for (const Element& a : named(page, "a")) hrefs.insert(a.attributes.at("href"));
    // Post pages link siblings by bare file name, since they share the posts folder.
    EXPECT_TRUE(hrefs.count("QmFirst.html"));
    // The answered post's own page does not mention its replies.
    EXPECT_EQ(slurp(out.file("posts/QmFirst.html")).find("In reply to"), std::string::npos);

    // Needs pdftotext on the PATH. Without it run returns empty text and the checks below fail.
    const std::string text = run("pdftotext -enc UTF-8 '" + pdf + "' -");
    // First is the oldest post and is named in the PDF by its number, 1.
    EXPECT_NE(text.find("In reply to 1. First & foremost"), std::string::npos) << text;
    EXPECT_NE(text.find("In reply to Gone (not downloaded"), std::string::npos) << text;
    // No written file, PDF included, holds the raw reply marker.
    for (const QString& file : relativeFiles(out.path()))
        EXPECT_EQ(slurp(out.file(file.toStdString())).find("~reply:"), std::string::npos) << file.toStdString();
}

TEST(Export, ParagraphsKeepTheirDirection) {
    // The first paragraph is right-to-left and right-aligned. \pard resets the paragraph
    // properties, leaving the second with no direction of its own. The third sets left-to-right.
    const auto doc = corvada::test::readDoc("{\\rtf1 \\rtlpar\\qr one\\par\\pard two\\par\\ltrpar three\\par}");
    const QString html = corvada::postBodyHtml(*doc, QStringLiteral("x")).html;
    QStringList paragraphs;  // each paragraph's opening tag
    // Collects each <p> opening tag in document order so the attributes can be compared as
    // written.
    for (const auto& m : QRegularExpression(QStringLiteral("<p[^>]*>")).globalMatch(html)) paragraphs << m.captured();
    EXPECT_EQ(paragraphs, QStringList({"<p dir=\"rtl\" style=\"text-align:right;\">", "<p dir=\"auto\">",
                                       "<p dir=\"ltr\">"}));
}

TEST(Export, WritesOnlyPostFilesAndNothingSealedOrSecret) {
    ExportForum forum;
    const std::string pdf = forum.out.file("forum.pdf");
    ASSERT_TRUE(std::holds_alternative<ExportDone>(forum.exportTo(pdf)));
    // Only posts with files get pages, the picture is named after its post with a -1 suffix, and
    // neither index.txt nor passw.txt is copied.
    EXPECT_EQ(relativeFiles(forum.out.path()),
              QStringList({"forum.pdf", "index.html", "posts/QmA.html", "posts/QmA.rtf", "posts/QmB-1.png",
                           "posts/QmB.html", "posts/QmB.rtf", "posts/QmD.html", "posts/QmD.rtf"}));
    const std::string passw = slurp(forum.home.file("data/forums/exportforum7/passw.txt"));
    // The sealed ciphertexts are checked without their marker, the marker on its own, and the
    // first 40 bytes of the sealed passphrase file.
    const std::vector<std::string> secrets = {kPassphrase, config().secrets.secretFilePassphrase,
                                              forum.sealedTitle.substr(kSealedFieldMarker.size()),
                                              forum.sealedTags.substr(kSealedFieldMarker.size()),
                                              std::string(kSealedFieldMarker), passw.substr(0, 40)};
    for (const QString& file : relativeFiles(forum.out.path())) {
        const std::string bytes = slurp(forum.out.file(file.toStdString()));
        for (const std::string& secret : secrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << file.toStdString() << " holds " << secret;
    }
}

TEST(Export, PdfHoldsEveryPostsWords) {
    ExportForum forum;
    const std::string pdf = forum.out.file("forum.pdf");
    ASSERT_TRUE(std::holds_alternative<ExportDone>(forum.exportTo(pdf)));
    const std::string info = run("pdfinfo '" + pdf + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // 6 is the length of "Pages:"; atoi skips the spaces that follow it.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2);  // the contents, then the posts one after another
    const std::string text = run("pdftotext -enc UTF-8 '" + pdf + "' -");
    // Words from each downloaded post's title, body and author, including the unsealed title.
    for (const char* word : {"Sealed zebra title", "quokka", "platypus", "boldword", "wombat", "Chips", "alice"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " missing from:\n" << text;
    // -f 1 -l 1 keeps pdftotext to the first page, the contents.
    const std::string contents = run("pdftotext -enc UTF-8 -f 1 -l 1 '" + pdf + "' -");
    for (const char* entry : {"3 posts, oldest", "Contents", "Sealed zebra title", "Undated post", "no date"})
        EXPECT_NE(contents.find(entry), std::string::npos) << entry << " missing from the contents:\n" << contents;
    // quokka is only in QmA's body, so finding it here would mean a post shares the contents page.
    EXPECT_EQ(contents.find("quokka"), std::string::npos) << "the posts follow the contents page";
}

// Pages hold posts one after another, not one each, and every font is of one family (the
// posts' bodies ask for Arial, Courier and Times).
TEST(Export, PdfOfManyShortPostsFlowsInOneFamily) {
    TempDir home, out;
    const std::string forum = home.file("data/forums/" + std::string(kForum) + "/");
    QDir().mkpath(QString::fromStdString(forum + "downloaded"));
    sealBytesToFile(config().secrets.secretFilePassphrase, kPassphrase, forum + "passw.txt");
    const char* fonts[] = {"Arial", "Courier New", "Times New Roman"};
    std::string index = "25,3600\n";
    // 34 posts a minute apart, whose bodies cycle through three font families by n % 3.
    for (int n = 0; n < 34; ++n) {
        const std::string cid = "QmShort" + std::to_string(n);
        index += "member" + std::to_string(n) + "\nnotes\nShort post " + std::to_string(n) + "\n" + cid + "\n" +
                 std::to_string(1700000000 + n * 60) + "\n";
        spit(forum + "downloaded/" + cid + ".rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 " + std::string(fonts[n % 3]) +
                                                       ";}}\\f0 A line or two of post " + std::to_string(n) + ".\\par}");
    }
    spit(forum + "index.txt", index);
    const std::string pdf = out.file("forum.pdf");
    ASSERT_TRUE(std::holds_alternative<ExportDone>(exportForum({home.path(), kForum, out.path(), pdf})));

    const std::string info = run("pdfinfo '" + pdf + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    const int count = std::atoi(info.c_str() + pages + 6);
    EXPECT_GE(count, 2);
    // At one post per page there would be 35 pages; the bound of 6 catches that.
    EXPECT_LE(count, 6) << "34 short posts and their contents";
    const std::string contents = run("pdftotext -enc UTF-8 -f 1 -l 1 '" + pdf + "' -");
    EXPECT_NE(contents.find("34 posts, oldest"), std::string::npos) << contents;

    // pdffonts lists "ABCDEF+Family-Style ..." under two header lines. (pdftotext turns "fi"
    // into a ligature, so the texts above stop short of it.)
    std::istringstream listed(run("pdffonts '" + pdf + "'"));
    std::set<std::string> families;
    std::string line;
    // Skips the two header lines of the pdffonts listing.
    for (int skip = 0; skip < 2 && std::getline(listed, line); ++skip) {}
    while (std::getline(listed, line)) {
        std::string name = line.substr(0, line.find(' '));
        // Drops the subset prefix through '+'; with no '+', find gives npos and npos + 1 wraps to
        // 0, so the whole name is kept.
        name = name.substr(name.find('+') + 1);
        // Keeps the family before the style: "ABCDEF+Family-Style" gives "Family".
        families.insert(name.substr(0, name.find('-')));
    }
    // A single family, even though the bodies asked for three.
    EXPECT_EQ(families.size(), 1u) << run("pdffonts '" + pdf + "'");
}

TEST(Export, RefusesWhatItCannotExportUnsealed) {
    ExportForum forum;
    struct Case {
        const char* why;
        std::string forumId;
        std::string removed;  // file of the forum folder taken away first
    };
    const std::vector<Case> cases = {
        {"id leaving the forums folder", "../exportforum7", ""},
        {"unknown forum", "nosuchforum", ""},
        {"passphrase missing", kForum, "passw.txt"},
        {"index missing", kForum, "index.txt"},
    };
    // Each case gets a fresh forum, so a file removed in one case is still there in the next.
    for (const Case& c : cases) {
        ExportForum fresh;
        if (!c.removed.empty()) std::remove(fresh.home.file("data/forums/exportforum7/" + c.removed).c_str());
        const ExportOutcome outcome = exportForum({fresh.home.path(), c.forumId, fresh.out.path(), ""});
        EXPECT_TRUE(std::holds_alternative<ExportFailed>(outcome)) << c.why;
        // A refused export writes nothing, not even an index.
        EXPECT_TRUE(relativeFiles(fresh.out.path()).isEmpty()) << c.why;
    }
    // A passphrase sealed with another secret would unseal titles to noise: refused too.
    sealBytesToFile("another secret", kPassphrase, forum.home.file("data/forums/exportforum7/passw.txt"));
    EXPECT_TRUE(std::holds_alternative<ExportFailed>(forum.exportTo()));
}

TEST(Export, CorvadactlExportsWithoutTheWindow) {
    ExportForum forum;
    const std::string target = forum.out.file("cli");
    const std::string pdf = forum.out.file("whole.pdf");
    // Runs the built command-line tool against the fixture's home. Output goes to files in home,
    // not in the export target, and the exit code is returned, or -1 when the process did not exit
    // normally.
    const auto ctl = [&](const std::string& args) {
        const std::string command = "CORVADA_HOME='" + forum.home.path() + "' '" CORVADACTL_PATH "' " + args +
                                    " >'" + forum.home.file("stdout") + "' 2>'" + forum.home.file("stderr") + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    ASSERT_EQ(ctl("export --forum exportforum7 --to '" + target + "' --pdf '" + pdf + "'"), 0)
        << slurp(forum.home.file("stderr"));
    // 3 posts and 1 picture, as in the fixture.
    EXPECT_NE(slurp(forum.home.file("stdout")).find("Exported 3 posts with 1 picture to"), std::string::npos);
    EXPECT_NE(slurp(forum.home.file("stderr")).find("unsealed"), std::string::npos);  // says what leaves
    QString error;
    // The header row plus three posts, as with exportForum called directly.
    EXPECT_EQ(named(elementsOf(target + "/index.html", &error), "tr").size(), 4u);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_NE(run("pdftotext '" + pdf + "' -").find("quokka"), std::string::npos);

    // An unknown forum exits with 1. A command without --to exits with 2.
    EXPECT_EQ(ctl("export --forum nosuchforum --to '" + target + "'"), 1);
    EXPECT_NE(slurp(forum.home.file("stderr")).find("cannot be opened"), std::string::npos);
    EXPECT_EQ(ctl("export --forum exportforum7"), 2);
}
