#pragma once
#include "platform/rtf/rtfsink.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QTextDocument;
class QTextList;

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
    void endParagraph(const ParaProps& props);

    QTextDocument* doc_;
    unsigned linkColour_;
    QTextCursor cursor_;
    CharProps lastProps_;
    QTextCharFormat lastFormat_;
    bool haveFormat_ = false;
    int images_ = 0;
    bool ended_ = false;
    // The lists the paragraphs so far are items of, one per level; a paragraph outside every
    // list ends them all.
    std::vector<std::pair<QTextList*, ListKind>> lists_;
};

}  // namespace corvada::rtf
