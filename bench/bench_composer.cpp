// The composer: opening it (new, and on a 500 KB draft) until shown, and saving a 500 KB composed
// document (written as RTF, then replaced atomically on disk), with the RTF writing alone beside.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <random>
#include <string>

#include "app/drafts/composer.h"
#include "drafts/composerdocument.h"
#include "drafts/composerdraft.h"
#include "drafts/quotation.h"

namespace {

// A composed document of about `bytes` of RTF: paragraphs of words with bold, italic and
// underlined runs, links, lists and quotation blocks, as a long reply would have them.
void compose(QTextDocument& doc, qsizetype bytes) {
    static const char* const words[] = {"forum", "post", "member", "the", "of", "privacy", "café", "naïve",
                                        "editor", "draft", "index", "résumé", "gateway", "and", "seal", "Жж"};
    // A fixed seed makes every run compose the same words in the same order, so document sizes and
    // timings can be compared from one run to the next.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(words)) - 1);
    QTextCursor c(&doc);
    int paragraph = 0;
    while (true) {
        for (int w = 0; w < 60; ++w) {
            const int start = c.position();
            c.insertText(QString::fromUtf8(words[pick(rng)]) + u' ');
            // The style cycle counts words over the whole document, not per paragraph. Kinds 3, 9
            // and 12 style the word just typed, and kind 15 adds a link after it. For example,
            // paragraph 1, word 3 gives (60 + 3) % 17 = 12, so that word is underlined.
            const int kind = (paragraph * 60 + w) % 17;
            if (kind == 3 || kind == 9 || kind == 12) {
                // This selects back from the end to where the word began, so the style covers only
                // that word and its trailing space. The cursor then goes back to the end, so
                // typing continues unstyled.
                c.setPosition(start, QTextCursor::KeepAnchor);
                toggleCharStyle(c, kind == 3 ? corvada::CharStyle::Bold
                                             : kind == 9 ? corvada::CharStyle::Italic : corvada::CharStyle::Underline);
                c.clearSelection();
                c.movePosition(QTextCursor::End);
            } else if (kind == 15) {
                corvada::insertLink(c, QStringLiteral("https://example.org/p%1").arg(w));
            }
        }
        // Paragraphs numbered ...4 become bulleted list items and ...7 become quotations. The
        // block inserted after them inherits the format, so it is switched off again at ...5 and
        // ...8.
        if (paragraph % 10 == 4) corvada::toggleList(c, corvada::ListStyle::Bulleted);
        if (paragraph % 10 == 7) corvada::toggleQuotation(c);
        ++paragraph;
        // RTF conversion of the whole document is costly, so the size is tested only every 20
        // paragraphs and the result may overshoot `bytes` by up to 19 paragraphs. Breaking before
        // insertBlock leaves no empty last paragraph.
        if (paragraph % 20 == 0 && corvada::composerRtf(doc).size() >= bytes) break;
        c.insertBlock();
        if (paragraph % 10 == 5 || paragraph % 10 == 8) {
            // Out of the list or quotation again.
            if (c.currentList()) corvada::toggleList(c, corvada::ListStyle::Bulleted);
            if (corvada::isQuotation(c)) corvada::toggleQuotation(c);
        }
    }
}

corvada::ComposerStart titled(const QString& title) {
    corvada::ComposerStart start;
    start.title = title;
    return start;
}

// The temporary folder and everything in it are removed when the Folder is destroyed. host() maps
// a draft title to "<folder>/<title>.rtf".
struct Folder {
    QTemporaryDir dir;
    corvada::ComposerHost host() const {
        corvada::ComposerHost h;
        const std::string path = dir.path().toStdString();
        h.draftPath = [path](const std::string& title) { return path + "/" + title + ".rtf"; };
        return h;
    }
};

void openNew(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        auto composer = std::make_unique<corvada::Composer>(folder.host(), corvada::ComposerStart{});
        composer->show();
        // Processing events lets the pending show, layout and paint work run, so the timed part
        // lasts until the window is actually shown.
        QApplication::processEvents();
        benchmark::DoNotOptimize(composer.get());
        // Destroying the composer, and the events its teardown queues, stay outside the
        // measurement.
        state.PauseTiming();
        composer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void openDraft500KB(benchmark::State& state) {
    Folder folder;
    QTextDocument doc;
    compose(doc, 500 * 1024);
    const std::string path = folder.host().draftPath("Long");
    // The draft is stored under the path for the title "Long", which is where the composer started
    // with titled("Long") below looks for it.
    if (!corvada::saveComposerDraft(path, {corvada::composerRtf(doc).toStdString(), "a, b", ""}).ok()) {
        state.SkipWithError("the draft could not be written");
        return;
    }
    for (auto _ : state) {
        auto composer = std::make_unique<corvada::Composer>(folder.host(), titled(QStringLiteral("Long")));
        composer->show();
        QApplication::processEvents();
        state.PauseTiming();
        composer.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void save500KB(benchmark::State& state) {
    Folder folder;
    corvada::Composer composer(folder.host(), titled(QStringLiteral("Long")));
    compose(*composer.editor()->document(), 500 * 1024);
    QTextCursor end(composer.editor()->document());
    end.movePosition(QTextCursor::End);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each save is preceded by one untimed keystroke, so there is always a change to write.
        // The document grows by only one character per iteration.
        end.insertText(QStringLiteral("x"));  // one more key typed: there is something to save
        state.ResumeTiming();
        if (!composer.save()) state.SkipWithError("the draft could not be saved");
    }
    // This is the size of the file written by the last save.
    bytes = QFileInfo(QString::fromStdString(folder.host().draftPath("Long"))).size();
    state.counters["rtf_kb"] = static_cast<double>(bytes) / 1024.0;
}

void writeRtf500KB(benchmark::State& state) {
    QTextDocument doc;
    compose(doc, 500 * 1024);
    // Timing the RTF conversion alone lets save500KB be compared with it, to see how much of a
    // save goes to writing and replacing the file.
    for (auto _ : state) benchmark::DoNotOptimize(corvada::composerRtf(doc));
}

}  // namespace

BENCHMARK(openNew)->Unit(benchmark::kMillisecond);
BENCHMARK(openDraft500KB)->Unit(benchmark::kMillisecond);
BENCHMARK(save500KB)->Unit(benchmark::kMillisecond);
BENCHMARK(writeRtf500KB)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The application object has to exist before any benchmark constructs a widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
