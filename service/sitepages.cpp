/*
 * Builds the site's fixed HTML pages, the fee text and the update check. The update check turns
 * the build named in the query and options.newestBuild each into four numbers and compares them.
 * User-supplied text is HTML-escaped before it goes into a page.
 */
#include "service/sitepages.h"

#include <optional>
#include <vector>

#include "protocol/fields.h"
#include "service/html.h"

namespace corvada::service {
namespace {
namespace field = protocol::field;

// "1.0.1.0" -> {1, 0, 1, 0}; nullopt unless it is one to four dot-separated whole numbers.
std::optional<std::vector<long>> versionNumbers(const std::string& text) {
    std::vector<long> numbers;
    std::size_t start = 0;
    while (true) {
        // Without another dot, dot is npos; dot - start then wraps around, but substr clamps to
        // the end, so the last piece runs to the end of the text.
        std::size_t dot = text.find('.', start);
        // Any piece that wholeNumber rejects within the bounds 0 to 1000000 makes the whole text
        // invalid.
        auto number = wholeNumber(text.substr(start, dot - start), 0, 1000000);
        if (!number) return std::nullopt;
        numbers.push_back(static_cast<long>(*number));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Checked only after every piece has parsed, so "1.2.3.4.5" fails here.
    if (numbers.size() > 4) return std::nullopt;
    numbers.resize(4, 0);
    return numbers;
}

}  // namespace

// The configured fee is sent verbatim as plain text.
Reply minFeeText(const ServiceContext& ctx) { return Reply::text(ctx.options.minFeeRupees); }

Reply creditsPage() {
    return Reply::html(htmlPage(
        "Corvada credits",
        card("", "<p>Corvada is built with these projects; our thanks to their authors.</p>\n<ul>\n"
                 "<li>Qt (LGPL 3)</li>\n<li>OpenSSL (Apache License 2.0)</li>\n"
                 "<li>zlib (zlib License)</li>\n<li>libzip (BSD 3-Clause)</li>\n"
                 "<li>libcurl (curl License)</li>\n"
                 "<li>SQLite (public domain)</li>\n<li>JSON for Modern C++ (MIT)</li>\n</ul>")));
}

Reply checkUpdatePage(const ServiceContext& ctx, const Fields& query) {
    const std::string& newest = ctx.options.newestBuild;
    std::string verdict;
    // A missing b field and an empty one get the same warning.
    if (!query.has(field::kBuild) || query[field::kBuild].empty()) {
        verdict = "<p class=\"notice notice-warn\">No build was named.</p>";
    } else {
        auto mine = versionNumbers(query[field::kBuild]);
        auto latest = versionNumbers(newest);
        // The named build is escaped, because it comes straight from the query string.
        std::string named = "<p>Your build: <b>" + htmlEscape(query[field::kBuild]) + "</b>.</p>\n";
        // If either side cannot be read, neither comparison is made.
        if (!mine || !latest)
            verdict = named + "<p class=\"notice notice-warn\">This build is not one we know.</p>";
        else if (*mine >= *latest)
            verdict = named + "<p class=\"notice\">You have the newest build.</p>";
        else
            verdict = named + "<p class=\"notice notice-warn\">A newer build is available.</p>";
    }
    return Reply::html(htmlPage(
        "Corvada update check",
        card("", "<p>The newest build is <b>" + htmlEscape(newest) + "</b>.</p>\n" + verdict)));
}

Reply quibsPage() {
    return Reply::html(htmlPage(
        "Quib codes",
        card("What Quibs are",
             "<p>Quibs are the forum service's currency: 100 Quibs are 1 Indian rupee. A Quib "
             "code is a single-use voucher for a fixed number of Quibs. Enter it when you create "
             "a forum (setup fee), when you join one (joining fee, at least the fee the creator "
             "set) or in the Quib box of an open forum to top up its balance, which pays for its "
             "posts.</p>") +
            card("Getting a code",
                 "<p>On this service host, Quib codes are issued by its operator, who mints them "
                 "with <code>corvada-service mint-quibs --db FILE AMOUNT</code> (AMOUNT in "
                 "Quibs); ask the operator for a code. Each code can be used exactly once.</p>")));
}

Reply faqPage() {
    // The answer is put into the page unescaped, so it may hold markup such as the link in the
    // Quibs answer.
    auto qa = [](const char* question, const char* answer) {
        return card(question, std::string("<p>") + answer + "</p>");
    };
    return Reply::html(htmlPage(
        "Corvada FAQ",
        qa("What is a Corvada forum?",
           "A private forum whose posts are rich-text documents sealed with the forum's "
           "passphrase and kept on IPFS. Only members who know the passphrase can read them; "
           "the service keeps the forum's index of posts, not the posts themselves.") +
            qa("How do I join a forum?",
               "Ask its creator for the forum's id and passphrase, then use the Create/Join tab "
               "with a Quib code worth at least the joining fee the creator set.") +
            qa("What are Quibs?",
               "The service's currency: 100 Quibs are one rupee. A Quib code pays a joining "
               "fee or tops up a forum's balance, which pays for its posts; see "
               "<a href=\"/quibs\">Quib codes</a>.") +
            qa("Who can post?",
               "Editors of a forum with at least three members whose balance covers a post. "
               "Authors are shown as a member number, or hidden while the forum has fewer "
               "members than the limit its creator chose.") +
            qa("I lost the passphrase. Can the service recover it?",
               "No. The service never holds it, so nobody can open the forum's posts without "
               "it. Keep it somewhere safe.")));
}

}  // namespace corvada::service
