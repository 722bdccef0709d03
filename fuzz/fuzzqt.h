#pragma once
// Qt pieces of the RTF targets: an offscreen application for QTextDocument's fonts, quiet
// warnings, and readable text differences.
#include <QGuiApplication>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdlib>
#include <string>

#include "fuzzsupport.h"

namespace corvada::fuzz {

// Documents lay out text with fonts, which need a QGuiApplication; the offscreen platform
// needs no display. Qt's warnings about odd documents would drown libFuzzer's output.
inline void startGuiApplication() {
    static int argc = 1;
    static char name[] = "corvada-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "Qt fatal: %s\n", msg.toLocal8Bit().constData());
            std::abort();
        }
    });
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives for the whole run
    (void)app;
}

inline std::string show(const QString& text) {
    return printableUtf16(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// Where two texts first differ, with a little of each around that place.
inline std::string firstDifference(const QString& a, const QString& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const qsizetype from = i > 20 ? i - 20 : 0;
    return "first difference at " + std::to_string(i) + " (lengths " + std::to_string(a.size()) +
           ", " + std::to_string(b.size()) + ")\n  A: ..." + show(a.mid(from, 60)) +
           "\n  B: ..." + show(b.mid(from, 60));
}

// Total pixels of the images a document shows.
inline qint64 shownImagePixels(const QTextDocument& doc) {
    qint64 pixels = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QVariant v =
                doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
            const QImage image = v.value<QImage>();
            pixels += qint64(image.width()) * image.height() * it.fragment().length();
        }
    return pixels;
}

}  // namespace corvada::fuzz
