#include "cli/exportcommand.h"

#include <QGuiApplication>

#include <cstdio>
#include <variant>

#include "posts/counttext.h"
#include "posts/export/exportforum.h"
#include "storage/workspace.h"

namespace corvada::cli {

int exportCommand(const std::string& forumId, const std::string& target, const std::string& pdf) {
    // Fonts and the PDF writer need a GUI application, but this tool never shows a window, so
    // it does not depend on a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "corvadactl";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    std::fprintf(stderr, "%s\n", exportDisclosureText(!pdf.empty()).c_str());
    const ExportOutcome outcome = exportForum({programFolder(), forumId, target, pdf});
    if (const auto* failed = std::get_if<ExportFailed>(&outcome)) {
        std::fprintf(stderr, "corvadactl: %s\n", failed->reason.c_str());
        return 1;
    }
    const auto& done = std::get<ExportDone>(outcome);
    std::printf("Exported %s with %s to %s\n", postCountText(done.posts).c_str(),
                countText(done.pictures, "picture", "pictures").c_str(), target.c_str());
    if (done.notDownloaded > 0)
        std::printf("%s of the index %s not downloaded on this computer and %s left out\n",
                    postCountText(done.notDownloaded).c_str(), done.notDownloaded == 1 ? "is" : "are",
                    done.notDownloaded == 1 ? "was" : "were");
    if (!pdf.empty()) std::printf("PDF of the forum: %s\n", pdf.c_str());
    return 0;
}

}  // namespace corvada::cli
