#pragma once
// A headless Chromium driven over the WebDriver protocol: chromedriver runs on a loopback port
// and is spoken to over plain HTTP. Enough for the service's page tests: open a page, find,
// click and read elements, run a script, size the viewport and take a screenshot.
#include <sys/types.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace corvada::service::test {

class Browser {
public:
    static constexpr const char* kChromium = "/usr/bin/chromium";
    static constexpr const char* kDriver = "/usr/bin/chromedriver";

    // The first of the two programs that is not installed, or "".
    static std::string missingProgram();

    // Starts the driver and a browser session; throws std::runtime_error when either fails.
    Browser();
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    void open(const std::string& url);
    void refresh();
    std::string url();
    std::string title();
    // The first element matching a CSS selector; throws when there is none.
    std::string find(const std::string& css);
    void click(const std::string& element);
    std::string text(const std::string& element);  // as rendered: hidden text is ""
    bool displayed(const std::string& element);
    // Runs a script in the page (the page's own policy does not apply to it); its result.
    nlohmann::json run(const std::string& script, nlohmann::json args = nlohmann::json::array());
    // The layout viewport in CSS pixels at scale 1; mobile lays the page out as a phone does.
    void viewport(int width, int height, bool mobile);
    std::string screenshotPng();                 // the viewport, PNG bytes
    nlohmann::json consoleErrors();              // the browser's log entries of level SEVERE

private:
    nlohmann::json call(const std::string& method, const std::string& path,
                        const nlohmann::json& body = nlohmann::json::object());
    nlohmann::json session(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nlohmann::json::object());

    pid_t driver_ = -1;
    std::unique_ptr<httplib::Client> http_;
    std::string session_;
};

// The width and height a PNG's header declares; {0, 0} when the bytes are no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& png);

}  // namespace corvada::service::test
