#include "platform/translation.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <vector>

namespace corvada {

namespace {

// English plural of a count text nobody translated: "(s)" dropped for one, "s" otherwise.
QString englishCount(QString text, int n) {
    text.replace(QStringLiteral("(s)"), n == 1 ? QString() : QStringLiteral("s"));
    return text;
}

// The English count texts shipped with the program, when this program has them (the window's
// resources); counts read right even before a translator is installed, as in tests.
const QTranslator* englishCounts() {
    static const QTranslator* const english = [] {
        auto* t = new QTranslator;
        if (t->load(QStringLiteral(":/i18n/corvada_en.qm"))) return static_cast<const QTranslator*>(t);
        delete t;
        return static_cast<const QTranslator*>(nullptr);
    }();
    return english;
}

}  // namespace

std::string translated(const char* context, const char* source, const char* disambiguation, int n) {
    const QString result = QCoreApplication::translate(context, source, disambiguation, n);
    if (n < 0) return result.toStdString();
    QString untranslated = QString::fromUtf8(source);
    untranslated.replace(QStringLiteral("%n"), QString::number(n));
    if (result != untranslated) return result.toStdString();
    if (const QTranslator* english = englishCounts()) {
        QString text = english->translate(context, source, disambiguation, n);
        if (!text.isEmpty()) return text.replace(QStringLiteral("%n"), QString::number(n)).toStdString();
    }
    return englishCount(result, n).toStdString();
}

std::string withValues(const std::string& text, std::initializer_list<std::string> values) {
    const std::vector<std::string> v(values);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t k = static_cast<std::size_t>(text[i + 1] - '1');
            if (k < v.size()) {
                out += v[k];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace corvada
