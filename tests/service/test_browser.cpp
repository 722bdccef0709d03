// The service's web pages in a real browser: headless Chromium, driven over WebDriver, against
// a live service. The forum control page is used the way a creator uses it, and what it does
// is checked on the page and at the service's own endpoints.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "servicefixture.h"
#include "storage/sharedsecrets.h"
#include "webdriver.h"

namespace corvada::service::test {
namespace {

// How often and how long to look again for something the browser or the service is still
// doing: 30 s in all, since the machine running the tests may be busy.
constexpr int kPolls = 600;
constexpr std::chrono::milliseconds kPollPause{50};

// What a reader with a screen reader or weak eyes would stumble over on the open page: no
// language, not exactly one h1, a heading level skipped, a control without a name, and text
// whose contrast against its background is below 4.5:1 (hidden text is skipped).
constexpr const char* kAccessibilityProblems = R"js(
const problems = [];
if (!document.documentElement.lang) problems.push('no lang');
const levels = [...document.querySelectorAll('h1, h2, h3, h4, h5, h6')].map(h => +h.tagName[1]);
if (levels.filter(l => l === 1).length !== 1 || levels[0] !== 1) problems.push('h1: ' + levels);
levels.forEach((l, i) => { if (i && l > levels[i - 1] + 1) problems.push('skipped to h' + l); });
for (const c of document.querySelectorAll('button, summary, a, input:not([type=hidden])'))
  if (!(c.textContent || c.getAttribute('aria-label') || '').trim())
    problems.push('unnamed ' + c.tagName);
const rgba = s => s.match(/[\d.]+/g).map(Number);
const luminance = ([r, g, b]) => [r, g, b].map(v => v / 255)
  .map(v => v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
  .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
const background = el => {
  for (; el; el = el.parentElement) {
    const c = rgba(getComputedStyle(el).backgroundColor);
    if (c.length < 4 || c[3] > 0) return c;
  }
  return [255, 255, 255];
};
for (const el of document.querySelectorAll('body *')) {
  if (![...el.childNodes].some(n => n.nodeType === 3 && n.textContent.trim())) continue;
  if (!el.getClientRects().length) continue;
  const a = luminance(rgba(getComputedStyle(el).color)), b = luminance(background(el));
  const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  if (ratio < 4.5) problems.push(el.tagName + ' "' + el.innerText.slice(0, 30) + '" ' + ratio);
}
return problems;
)js";

const std::string kJoined = md5(std::string(kTime) + defaults::kJoinSalt);

// A permit that lets the member post (the service alternates the pinning services it names).
::testing::AssertionResult granted(const std::string& permitAnswer) {
    if (permitAnswer.rfind("pinata\n", 0) == 0 || permitAnswer.rfind("infura\n", 0) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "permit refused: " << permitAnswer;
}

class PagesInABrowser : public ServiceTest {
protected:
    static void SetUpTestSuite() {
        unavailable = Browser::missingProgram();
        if (!unavailable.empty()) {
            unavailable += " is not installed (scripts/setup.sh installs it)";
            return;
        }
        try {
            browser = std::make_unique<Browser>();
        } catch (const std::exception& e) {
            unavailable = e.what();
        }
    }
    static void TearDownTestSuite() { browser.reset(); }

    void SetUp() override {
        // The test command sets CORVADA_REQUIRE_BROWSER, so there a missing browser fails.
        if (!browser) {
            if (std::getenv("CORVADA_REQUIRE_BROWSER")) FAIL() << unavailable;
            GTEST_SKIP() << unavailable;
        }
        ServiceTest::SetUp();
        browser->viewport(1280, 900, false);
        browser->consoleErrors();  // what earlier tests left in the log
    }

    std::string controlUrl(const TestForum& forum, const std::string& signer) {
        return service->baseUrl() + "/forumControl.php?fid=" + forum.id + "&ph=" + forum.phash +
               "&ss=" + md5(signer + forum.id + defaults::kControlSalt);
    }
    std::string shown(const std::string& css) { return browser->text(browser->find(css)); }
    // The state the page gives in its table row with this heading.
    std::string row(const std::string& heading) {
        return browser
            ->run("for (const th of document.querySelectorAll('th'))"
                  "  if (th.textContent === arguments[0]) return th.nextElementSibling.innerText;"
                  "return null;",
                  {heading})
            .get<std::string>();
    }
    void clickButton(const std::string& label) {
        nlohmann::json button =
            browser->run("for (const b of document.querySelectorAll('button, summary'))"
                         "  if (b.innerText === arguments[0]) return b;"
                         "return null;",
                         {label});
        ASSERT_TRUE(button.is_object()) << "no button " << label << " on " << browser->url();
        browser->click(button.begin().value().get<std::string>());
    }
    // Clicks a button that sends a form and waits until the answer's page has loaded.
    void submitWith(const std::string& label) {
        browser->run("window.beforeSubmit = true;");
        clickButton(label);
        for (int i = 0; i < kPolls; ++i) {
            if (browser->run("return window.beforeSubmit === undefined && "
                             "document.readyState === 'complete'") == true)
                return;
            std::this_thread::sleep_for(kPollPause);
        }
        ADD_FAILURE() << "no new page after " << label;
    }
    // Every page is laid out by the service's stylesheet, fits its width and logs no error.
    void expectStyledAndClean(int width) {
        EXPECT_EQ(browser->run("return getComputedStyle(document.querySelector('.masthead'))"
                               ".backgroundColor"),
                  "rgb(28, 34, 48)")
            << browser->url();
        EXPECT_LE(browser->run("return document.documentElement.scrollWidth").get<int>(), width)
            << browser->url();
        EXPECT_EQ(browser->run(kAccessibilityProblems), nlohmann::json::array()) << browser->url();
        // A refusal page's own status is logged as an error too; nothing else may be.
        for (const auto& entry : browser->consoleErrors())
            if (entry["message"].get<std::string>().rfind(browser->url() + " - ", 0) != 0)
                ADD_FAILURE() << entry.dump();
    }
    std::string joinAnswer(const TestForum& forum, int machineNumber) {
        return join(forum, machine(machineNumber), forum.editorCred());
    }
    // Takes a screenshot of the whole page at the given width and saves it.
    void saveScreenshot(int width, bool phone, const std::string& name) {
        browser->viewport(width, 600, phone);
        int height = browser->run("return document.documentElement.scrollHeight").get<int>();
        browser->viewport(width, height, phone);
        std::string png = browser->screenshotPng();
        EXPECT_EQ(pngSize(png), std::make_pair(unsigned(width), unsigned(height)));
        const char* dir = std::getenv("CORVADA_SCREENSHOT_DIR");
        std::ofstream(std::string(dir ? dir : ".") + "/" + name, std::ios::binary) << png;
        browser->viewport(1280, 900, false);
    }

    static inline std::unique_ptr<Browser> browser;
    static inline std::string unavailable;
};

TEST_F(PagesInABrowser, CreatorStopsAndRestartsMembershipAndPausesAndResumes) {
    TestForum forum = postingForum("BrowserForum12");
    const std::string page = controlUrl(forum, forum.creator);
    browser->open(page);
    EXPECT_EQ(browser->title(), "Forum control: BrowserForum12");
    EXPECT_EQ(shown("h1"), "Forum control: BrowserForum12");
    EXPECT_EQ(row("Membership"), "Open");
    EXPECT_EQ(row("Posting"), "Active");
    EXPECT_EQ(row("Members"), "3");
    expectStyledAndClean(1280);
    saveScreenshot(390, true, "control-page-phone.png");
    expectStyledAndClean(1280);

    // Stopping is asked first: the button that stops is hidden until the question is opened.
    std::string stop = browser->find("form button.danger");
    EXPECT_FALSE(browser->displayed(stop));
    clickButton("Stop membership\u2026");
    EXPECT_TRUE(browser->displayed(stop));
    EXPECT_EQ(row("Membership"), "Open");
    submitWith("Yes, stop membership");
    EXPECT_EQ(browser->url(), page + "&done=stop-membership");
    EXPECT_EQ(shown("[role=status]"), "Membership is stopped: nobody can join until you restart it.");
    EXPECT_EQ(row("Membership"), "Stopped");
    EXPECT_EQ(joinAnswer(forum, 4), "Membership of this forum is currently stopped by its creator");
    clickButton("Pause the forum\u2026");
    expectStyledAndClean(1280);
    saveScreenshot(1280, false, "control-page-desktop.png");

    // Reloading the page after an action fetches it again and repeats nothing: of the four
    // requests for the page so far (open, action, redirect, reload) one is a post.
    browser->refresh();
    EXPECT_EQ(row("Membership"), "Stopped");
    auto logged = [&](const std::string& what) {
        std::string log = service->requestLog();
        std::size_t count = 0;
        for (std::size_t at = 0; (at = log.find(what, at)) != std::string::npos; ++at) ++count;
        return count;
    };
    for (int i = 0; i < kPolls && logged(" /forumControl.php ") < 4; ++i)
        std::this_thread::sleep_for(kPollPause);
    EXPECT_EQ(logged(" /forumControl.php "), 4u) << service->requestLog();
    EXPECT_EQ(logged("POST /forumControl.php "), 1u) << service->requestLog();

    submitWith("Restart membership");
    EXPECT_EQ(shown("[role=status]"), "Membership is open again.");
    EXPECT_EQ(row("Membership"), "Open");
    EXPECT_EQ(joinAnswer(forum, 4), kJoined);
    browser->refresh();
    EXPECT_EQ(row("Members"), "4");

    EXPECT_TRUE(granted(permit(forum, machine(2))));
    clickButton("Pause the forum\u2026");
    submitWith("Yes, pause the forum");
    EXPECT_EQ(shown("[role=status]"), "The forum is paused: nobody can post until you resume it.");
    EXPECT_EQ(row("Posting"), "Paused");
    EXPECT_EQ(permit(forum, machine(2)).rfind("PAUSED", 0), 0u);
    submitWith("Resume the forum");
    EXPECT_EQ(row("Posting"), "Active");
    EXPECT_TRUE(granted(permit(forum, machine(2))));
    expectStyledAndClean(1280);
}

TEST_F(PagesInABrowser, ForeignSignaturesAndForeignFormsAreRefused) {
    TestForum forum = postingForum("RefusedInBrowser");
    // A member's machine knows the password hash but cannot sign as the creator.
    browser->open(controlUrl(forum, machine(2)));
    EXPECT_EQ(shown("h2"), "This control link is not valid");
    EXPECT_EQ(browser->run("return document.forms.length"), 0);
    expectStyledAndClean(1280);

    // Even with the right address, a form on another site's page changes nothing.
    browser->open("data:text/html,<form method=post action='" + controlUrl(forum, forum.creator) +
                  "'><input name=action value=pause></form>");
    browser->run("document.forms[0].submit()");
    for (int i = 0; i < kPolls && browser->url().rfind("data:", 0) == 0; ++i)
        std::this_thread::sleep_for(kPollPause);
    EXPECT_EQ(shown("main p"), "This form is only accepted from the service's own pages.");
    EXPECT_TRUE(granted(permit(forum, machine(2))));
}

TEST_F(PagesInABrowser, PaymentUpdateAndCreditsPagesRender) {
    struct Case {
        std::string path, heading, text;
    } cases[] = {
        {"/quibs", "Quib codes", "corvada-service mint-quibs --db FILE AMOUNT"},
        {"/checkupdate.php?b=1.0.0.9", "Corvada update check", "A newer build is available."},
        {"/checkupdate.php?b=1.0.1.0", "Corvada update check", "You have the newest build."},
        {"/credits/", "Corvada credits", "OpenSSL (Apache License 2.0)"},
    };
    for (const auto& c : cases) {
        for (int width : {390, 1280}) {
            browser->viewport(width, 800, width < 500);
            browser->open(service->baseUrl() + c.path);
            EXPECT_EQ(shown("h1"), c.heading) << c.path;
            EXPECT_NE(shown("main").find(c.text), std::string::npos) << c.path;
            expectStyledAndClean(width);
        }
    }
}

}  // namespace
}  // namespace corvada::service::test
