/*
 * Runs a headless Chromium for tests through chromedriver's WebDriver HTTP protocol. The
 * constructor picks a free loopback port, forks chromedriver on it, polls its status until it is
 * ready, and opens a browser session. Later methods go through session(), which adds the session
 * path, and call(), which sends JSON and unwraps the "value" member or throws. The destructor
 * deletes the session, then stops and reaps the driver. Screenshots are decoded from Base64 with
 * OpenSSL, and pngSize reads a PNG's dimensions from its header.
 */
#include "webdriver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace corvada::service::test {
namespace {

using nlohmann::json;

// A loopback port nobody listens on right now.
int freePort() {
    // Binding to port zero, left so by value-initialising addr, makes the kernel choose the port,
    // and getsockname reads it back.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("no free loopback port");
    }
    // The socket is closed so that chromedriver can bind the port itself.
    close(fd);
    return ntohs(addr.sin_port);
}

// The child sends its stdout and stderr to /dev/null and replaces itself with the driver. If exec
// fails, _exit(127) ends it without running the test process's exit handlers.
pid_t startDriver(int port) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start chromedriver");
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::string portArg = "--port=" + std::to_string(port);
        execl(Browser::kDriver, "chromedriver", portArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A fixed window size and a device scale factor of 1 make screenshot pixels equal CSS pixels.
json chromeArguments() {
    json args = {"--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                 "--no-default-browser-check", "--disable-extensions",
                 "--disable-background-networking", "--window-size=1280,900",
                 "--force-device-scale-factor=1"};
    // Chromium refuses to start as root with its sandbox on, and the test command runs as
    // root in containers; the pages it opens are our own.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    return args;
}

}  // namespace

// Returns the first of the browser and the driver that is not executable, or "" when both are.
std::string Browser::missingProgram() {
    for (const char* program : {kChromium, kDriver})
        if (access(program, X_OK) != 0) return program;
    return "";
}

Browser::Browser() {
    int port = freePort();
    driver_ = startDriver(port);
    http_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    // A busy machine may take long to start a browser.
    http_->set_read_timeout(120, 0);
    http_->set_connection_timeout(5, 0);
    // Polls every 100 ms for up to 30 seconds. A failed connection yields an empty result and
    // another try; readiness needs status 200 and value.ready true.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
        auto status = http_->Get("/status");
        if (status && status->status == 200 && json::parse(status->body)["value"]["ready"] == true)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("chromedriver did not become ready");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Logging every browser console level is what lets consoleErrors read the log later.
    json capabilities = {
        {"browserName", "chrome"},
        {"goog:loggingPrefs", {{"browser", "ALL"}}},
        {"goog:chromeOptions", {{"binary", kChromium}, {"args", chromeArguments()}}}};
    // The new-session request uses the W3C alwaysMatch form. The session id is read from the
    // unwrapped value.
    json created = call("POST", "/session", {{"capabilities", {{"alwaysMatch", capabilities}}}});
    session_ = created["sessionId"].get<std::string>();
}

// Errors from deleting the session are swallowed, and the driver is then sent SIGTERM and waited
// for, so no child process is left behind.
Browser::~Browser() {
    try {
        if (!session_.empty()) call("DELETE", "/session/" + session_);
    } catch (const std::exception&) {
        // The driver ends the browser when it ends itself below.
    }
    if (driver_ > 0) {
        kill(driver_, SIGTERM);
        waitpid(driver_, nullptr, 0);
    }
}

// GET and DELETE go without a body; any other method is sent as POST with the JSON body. Parsing
// with exceptions off turns a non-JSON answer into a discarded value, which is reported with the
// raw body.
json Browser::call(const std::string& method, const std::string& path, const json& body) {
    httplib::Result res = method == "GET"    ? http_->Get(path)
                          : method == "DELETE" ? http_->Delete(path)
                                               : http_->Post(path, body.dump(), "application/json");
    if (!res) throw std::runtime_error("no answer from chromedriver to " + method + " " + path);
    json answer = json::parse(res->body, nullptr, false);
    if (answer.is_discarded() || !answer.contains("value"))
        throw std::runtime_error("chromedriver answered " + method + " " + path + ": " + res->body);
    // A non-200 answer still carries JSON, and its "value" holds the driver's error, which goes
    // into the exception.
    if (res->status != 200)
        throw std::runtime_error(method + " " + path + ": " + answer["value"].dump());
    return answer["value"];
}

json Browser::session(const std::string& method, const std::string& path, const json& body) {
    return call(method, "/session/" + session_ + path, body);
}

void Browser::open(const std::string& url) { session("POST", "/url", {{"url", url}}); }
void Browser::refresh() { session("POST", "/refresh"); }
std::string Browser::url() { return session("GET", "/url").get<std::string>(); }
std::string Browser::title() { return session("GET", "/title").get<std::string>(); }

// The element lookup throws through call() when no element matches.
std::string Browser::find(const std::string& css) {
    json element = session("POST", "/element", {{"using", "css selector"}, {"value", css}});
    // The reference sits under the protocol's one fixed key, whatever its spelling.
    return element.begin().value().get<std::string>();
}

void Browser::click(const std::string& element) {
    session("POST", "/element/" + element + "/click");
}

std::string Browser::text(const std::string& element) {
    return session("GET", "/element/" + element + "/text").get<std::string>();
}

bool Browser::displayed(const std::string& element) {
    return session("GET", "/element/" + element + "/displayed").get<bool>();
}

json Browser::run(const std::string& script, json args) {
    return session("POST", "/execute/sync", {{"script", script}, {"args", std::move(args)}});
}

// A CDP command overrides the device metrics, so layouts can be tested at phone sizes without
// resizing the window.
void Browser::viewport(int width, int height, bool mobile) {
    session("POST", "/goog/cdp/execute",
            {{"cmd", "Emulation.setDeviceMetricsOverride"},
             {"params",
              {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}}}});
}

std::string Browser::screenshotPng() {
    std::string encoded = session("GET", "/screenshot").get<std::string>();
    // Four Base64 characters decode to at most three bytes, which is enough room for the output.
    std::string png(encoded.size() / 4 * 3, '\0');
    // EVP_DecodeBlock returns a multiple of three. For example, eight characters ending in "=="
    // report 6 bytes, of which 4 are real.
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(png.data()),
                                 reinterpret_cast<const unsigned char*>(encoded.data()),
                                 static_cast<int>(encoded.size()));
    if (length < 0) throw std::runtime_error("the screenshot is not Base64");
    // The decoder counts the padding as bytes.
    std::size_t padding = 0;
    for (auto it = encoded.rbegin(); it != encoded.rend() && *it == '='; ++it) ++padding;
    png.resize(static_cast<std::size_t>(length) - padding);
    return png;
}

// A missing level counts as "", so only entries marked SEVERE are kept.
json Browser::consoleErrors() {
    json errors = json::array();
    for (const json& entry : session("POST", "/se/log", {{"type", "browser"}}))
        if (entry.value("level", "") == "SEVERE") errors.push_back(entry);
    return errors;
}

// Checks the 8-byte signature and the "IHDR" chunk type at offset 12. Width and height are the
// big-endian 32-bit words at offsets 16 and 20. Anything shorter than 24 bytes or not matching
// gives {0, 0}.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    if (png.size() < 24 || png.compare(0, signature.size(), signature) != 0 ||
        png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // For example, bytes 00 00 05 00 give 0x500, which is 1280.
    auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

}  // namespace corvada::service::test
