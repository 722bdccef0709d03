#include "app/translations.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace corvada {

namespace {

std::unique_ptr<QTranslator>& ours() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

std::unique_ptr<QTranslator>& qts() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

// Replaces slot's translator with one loaded by load, or with none when nothing loads.
template <typename Load>
void replaceTranslator(std::unique_ptr<QTranslator>& slot, Load load) {
    if (slot) QCoreApplication::removeTranslator(slot.get());
    slot.reset();
    auto t = std::make_unique<QTranslator>();
    if (!load(*t)) return;
    QCoreApplication::installTranslator(t.get());
    slot = std::move(t);
}

}  // namespace

LanguageChoice installTranslations(const std::string& languageSetting) {
    const LanguageChoice choice = chooseLanguage(languageSetting, QLocale::system());
    QLocale::setDefault(choice.locale);
    replaceTranslator(ours(), [&](QTranslator& t) {
        return t.load(QStringLiteral(":/i18n/corvada_") + choice.translation);
    });
    const bool pseudo = choice.translation == QLatin1String(kPseudoLanguage) ||
                        choice.translation == QLatin1String(kPseudoRightToLeftLanguage);
    replaceTranslator(qts(), [&](QTranslator& t) {
        return !pseudo && t.load(choice.locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    // Qt mirrors the windows only when a translation says so; a right-to-left language
    // without one of ours is mirrored all the same.
    QGuiApplication::setLayoutDirection(choice.direction);
    return choice;
}

}  // namespace corvada
