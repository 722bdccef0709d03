#pragma once
#include <QString>

#include <string>

class QWidget;

namespace corvada {

// A caption or hint as the window shows it: UTF-8 text with each CR LF turned into one line
// break (a bare CR would show as a stray glyph in some styles).
QString uiText(const std::string& utf8);
QString uiText(QString text);

// Sets the hint (tool tip) of a widget from its UTF-8 text.
void setHint(QWidget* w, const std::string& utf8);
// The same for a text already translated (tr()).
void setHint(QWidget* w, const QString& text);

}  // namespace corvada
