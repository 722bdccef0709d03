#pragma once
// Which language the program speaks: the [LOOK] Language setting, or the system's locale when
// it is empty. No widgets, so the choice is testable alone; app/translations installs it.
#include <QLocale>
#include <QString>

#include <string>

namespace corvada {

// Language codes of the shipped pseudo-translations: every text marked and lengthened, to
// find texts that bypass translation and layouts that cut them. The second mirrors the
// windows as a right-to-left language does.
inline constexpr const char* kPseudoLanguage = "en_XA";
inline constexpr const char* kPseudoRightToLeftLanguage = "ar_XB";

struct LanguageChoice {
    QLocale locale;                   // numbers, dates and Qt's own texts
    QString translation;              // our translation's name: "de", "en", "en_XA"…
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// setting is the Language value as written ("de", "de_AT", "he", "en_XA"; blanks ignored);
// empty, or a code naming no language Qt knows, gives the system's. A right-to-left language
// mirrors the windows even when no translation for it ships.
LanguageChoice chooseLanguage(const std::string& setting, const QLocale& system);

}  // namespace corvada
