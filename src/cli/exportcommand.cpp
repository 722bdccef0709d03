#include "cli/exportcommand.h"

#include <QGuiApplication>

#include <cstdio>
#include <variant>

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
    std::printf("Exported %d posts with %d pictures to %s\n", done.posts, done.pictures, target.c_str());
    if (done.notDownloaded > 0)
        std::printf("%d posts of the index are not downloaded on this computer and were left out\n",
                    done.notDownloaded);
    if (!pdf.empty()) std::printf("PDF of the forum: %s\n", pdf.c_str());
    return 0;
}

}  // namespace corvada::cli
