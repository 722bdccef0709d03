#pragma once
// Texts the user reads, in the user's language, from code without widgets (flows and handlers
// build std::string messages). lupdate is told that translated() takes the same arguments as
// QCoreApplication::translate, so every call's source text lands in translations/*.ts.
#include <initializer_list>
#include <string>

namespace corvada {

// The installed translation of source (today's English text, UTF-8) in context. With n >= 0
// the text is a count: "%n" becomes n and the translation's plural form for n is chosen. When
// no translation is installed, counts take their forms from the English translation the
// window embeds, and without it an English text written "%n post(s)" still reads "1 post" /
// "2 posts".
std::string translated(const char* context, const char* source, const char* disambiguation = nullptr,
                       int n = -1);

// text with %1 … %9 replaced by values in one pass, so a value holding "%2" stays as it is.
// Texts that embed values are translated whole with their placeholders, then filled.
std::string withValues(const std::string& text, std::initializer_list<std::string> values);

}  // namespace corvada
