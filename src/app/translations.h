#pragma once
// Puts the program's texts in the chosen language: our translation (embedded under
// ":/i18n/"), Qt's own base translation and the layout direction.
#include <string>

#include "platform/languagechoice.h"

namespace corvada {

// Installs the translators for languageSetting ([LOOK] Language; "" = the system's locale)
// in place of any installed before, makes its locale the default and sets the application's
// layout direction. Call before the windows are made: they take their texts when built.
LanguageChoice installTranslations(const std::string& languageSetting);

}  // namespace corvada
