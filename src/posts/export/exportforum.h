#pragma once
#include <string>
#include <variant>

namespace corvada {

struct ExportRequest {
    std::string programFolder;  // ends in "/"
    std::string forumId;        // letters and digits
    std::string targetFolder;   // created when missing
    std::string pdfPath;        // "" writes no PDF
};

struct ExportDone {
    int posts = 0;          // posts written (RTF and HTML each)
    int notDownloaded = 0;  // posts of the index that are not on this computer
    int pictures = 0;       // picture files written
};
struct ExportFailed {
    std::string reason;
};
using ExportOutcome = std::variant<ExportDone, ExportFailed>;

// Writes the forum's downloaded posts to the target folder: index.html, and in posts/ each post
// as <cid>.rtf (the downloaded document), <cid>.html and its pictures <cid>-N.png; with a PDF
// path also one PDF of the whole forum. Titles and tags are unsealed with the forum passphrase;
// the passphrase itself, credentials and anything still sealed are never written. Needs a
// running QGuiApplication.
[[nodiscard]] ExportOutcome exportForum(const ExportRequest& request);

// What an export takes out of the sealed store, in the words the window and corvadactl use.
std::string exportDisclosureText(bool withPdf);

}  // namespace corvada
