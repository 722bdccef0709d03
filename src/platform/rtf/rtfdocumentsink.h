#pragma once
#include "platform/rtf/rtfsink.h"

#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

namespace corvada::rtf {

// Builds a QTextDocument from what the reader decodes: formatted runs, links as anchors,
// paragraphs with their direction, alignment and indents, and pictures as image resources.
class DocumentSink : public Sink {
public:
    // Links are drawn in linkColour (0xRRGGBB).
    explicit DocumentSink(QTextDocument* doc, unsigned linkColour = 0x0000FFu);
    ~DocumentSink() override;

    void text(const QString& text, const CharProps& props) override;
    void picture(const Picture& picture, const CharProps& props) override;
    void paragraphEnd(const ParaProps& props) override;
    void documentEnd(const ParaProps& props) override;

private:
    const QTextCharFormat& format(const CharProps& props);

    QTextDocument* doc_;
    unsigned linkColour_;
    QTextCursor cursor_;
    CharProps lastProps_;
    QTextCharFormat lastFormat_;
    bool haveFormat_ = false;
    int images_ = 0;
    bool ended_ = false;
};

}  // namespace corvada::rtf
