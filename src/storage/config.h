#pragma once
#include <string>

namespace corvada {

// Shared secrets and salts; defaults in sharedsecrets.h.
struct Secrets {
    std::string secretFilePassphrase, credentialsPassphrase, passwordHashSalt, editorRoleSalt,
        viewerRoleSalt, identitySalt, availabilitySalt, creationSalt, joinSalt, readDescSalt,
        controlSalt, verifySalt, permitSalt, registerSalt, draftNameSalt;
};

// Everything read from corvada.ini once at start-up. Every key and default is listed in the
// README. Addresses carry no trailing "/" except the gateway prefix, which ends in "/ipfs/".
struct Config {
    // [EXTERNALAPPS]
    std::string editorPath;        // WordPad
    // [URLS]
    std::string gatewayPrefix;     // IPFS_gateway
    std::string fallbackGateways;  // IPFS_fallback_gateways: comma-separated prefixes tried in turn
    std::string serviceHost;       // ServiceHost
    std::string webSite;           // WebSite (product web site: /minfee.txt, /credits/)
    std::string pinataApi;         // PinataAPI
    std::string infuraApi;         // InfuraAPI (scheme, host and port 5001)
    std::string paymentPage;       // PaymentPage
    std::string documentation;     // Documentation
    std::string faq;               // FAQ
    std::string pricing;           // Pricing
    std::string veilmail;          // Veilmail
    std::string supportEmail;      // SupportEmail
    // [MINIMDIALOG]
    int showminimwarn = 1;         // showminimwarn
    // [NETWORK]
    std::string caFile;            // CAFile: extra certificate authorities for TLS ("" = system's)
    int readTimeoutSeconds = 120;  // ReadTimeout: wait for an answer once connected
    int parallelDownloads = 4;     // ParallelDownloads: posts fetched at once when keeping a forum
    int minRate = 1024;            // MinRate: bytes a second a download must average (0 = no floor)
    int rateGrace = 20;            // RateGrace: seconds after the first byte before MinRate counts
    int postDeadline = 120;        // PostDeadline: seconds one gateway may take for a post (0 = none)
    int answerDeadline = 15;       // AnswerDeadline: seconds a gateway has to begin each answer (0 = none)
    std::string proxy;             // Proxy: "" = the proxy environment variables
    std::string noProxy;           // NoProxy: hosts reached directly when Proxy is set
    int refreshMinutes = 15;       // RefreshMinutes: background refresh of joined forums; 0 = off
    int prefetchMB = 50;           // PrefetchMB: megabytes of new posts kept ahead a day; 0 = off
    // [LOOK]
    std::string language;          // Language: "de", "he", "en_XA"…; "" = the system's
    int readAfterSeconds = 2;      // ReadAfterSeconds: a post shown this long is read; 0 = at once
    // [PRIVACY]
    int lockAfterMinutes = 15;     // LockAfterMinutes: idle time before the private files lock; 0 = never
    // [SECRETS]
    Secrets secrets;
};

// The built-in defaults (what an empty corvada.ini gives).
Config defaultConfig();

// Reads an INI file's text: section and key names match regardless of case, lines starting
// with ";" are comments, blanks around keys and values are ignored, values are otherwise
// used as written. A missing key keeps its default; a present empty value gives "".
Config parseConfig(const std::string& iniText);

// Reads programFolder + "corvada.ini" (the caller checks that it exists).
Config readConfigFile(const std::string& path);

// The process-wide configuration read at start-up (defaults until the app or a tool sets it).
const Config& config();
void setConfig(const Config& c);

}  // namespace corvada
