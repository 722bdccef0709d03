// Reading RTF documents: into the document the views show and into the text search looks at,
// beside a plain scan of the same bytes (counting backslashes and braces) in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

#include <random>
#include <string>

#include "platform/rtf/rtf.h"

namespace {

// A document as word processors write them: a font and colour table, formatted runs, escaped
// accents, Unicode escapes, links and paragraphs with their properties.
QByteArray makeDocument(size_t bytes)
{
    static const char* const words[] = {"forum", "post", "member", "quib", "the", "of", "privacy",
                                        "caf\\'e9", "na\\'efve", "editor", "draft", "index",
                                        "r\\u233?sum\\u233?", "gateway", "and", "seal", "\\u1046?\\u1078?"};
    // A fixed seed makes every run build byte-identical documents, so timings can be compared
    // across runs.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(words)) - 1);
    // The header groups (font table, colour table, an ignorable \* destination) come before any
    // body text, so a reader has to get past them before the first visible word.
    std::string doc =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\froman\\fcharset204 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n";
    int n = 0;
    // The size is checked only once per paragraph, so the document can run past the requested size
    // by up to one paragraph of 40 words.
    while (doc.size() < bytes) {
        doc += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 ";
        for (int w = 0; w < 40; ++w) {
            const int r = pick(rng);
            // n counts words across all paragraphs, and ++n % 13 picks a format: residues 0, 4, 7
            // and 11 give bold, italic, coloured font and link, and any other gives a plain word.
            // For example, the 13th and 26th words are bold.
            switch (++n % 13) {
            case 0: doc += std::string("{\\b ") + words[r] + "}"; break;
            case 4: doc += std::string("\\i ") + words[r] + "\\i0"; break;
            case 7: doc += std::string("{\\cf1\\f1\\fs24 ") + words[r] + "}"; break;
            case 11:
                // The link target sits in the instruction group, which is not shown; only the
                // fldrslt group holds the visible word, underlined and coloured.
                doc += "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\" }}{\\fldrslt{\\ul\\cf2 ";
                doc += words[r];
                doc += "}}}";
                break;
            default: doc += words[r];
            }
            doc += ' ';
        }
        doc += "\\par\r\n";
    }
    // Closes the outermost group that {\rtf1 opened.
    doc += "}\r\n";
    return QByteArray::fromStdString(doc);
}

// Both documents are built once, on the first call, and shared by every benchmark. Any argument up
// to 500 selects the 500 KB document and anything larger selects the 5 MB one, so Arg(5000) gets
// the large one.
const QByteArray& document(int64_t kilobytes)
{
    static QByteArray small = makeDocument(500 * 1024);
    static QByteArray large = makeDocument(5 * 1024 * 1024);
    return kilobytes <= 500 ? small : large;
}

void plainScan(benchmark::State& state)
{
    const QByteArray& doc = document(state.range(0));
    for (auto _ : state) {
        size_t count = 0;
        // Counts control-word starts and group openings without a branch: the cost of touching
        // every byte once without parsing.
        for (const char c : doc) count += (c == '\\') + (c == '{');
        benchmark::DoNotOptimize(count);
    }
    // All three benchmarks report throughput against the size of the input RTF, so their MB/s
    // figures compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void visibleText(benchmark::State& state)
{
    const QByteArray& doc = document(state.range(0));
    for (auto _ : state) {
        const QString text = corvada::rtfVisibleText(doc);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void intoDocument(benchmark::State& state)
{
    const QByteArray& doc = document(state.range(0));
    for (auto _ : state) {
        // A fresh QTextDocument is made each iteration, so its construction and teardown are timed
        // along with the reading.
        QTextDocument shown;
        corvada::readRtf(doc, &shown);
        benchmark::DoNotOptimize(shown.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

}  // namespace

BENCHMARK(plainScan)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(visibleText)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(intoDocument)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // QTextDocument needs a QGuiApplication, and offscreen lets it start without a display, unless
    // the caller has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
