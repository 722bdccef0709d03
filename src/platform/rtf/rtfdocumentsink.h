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
    const QTextCharFormat& look(const CharProps& props);
    void insertPending();
    void endParagraph(const ParaProps& props);

    QTextDocument* doc_;
    unsigned linkColour_;
    QTextCursor cursor_;
    // The looks made so far (without links), the last used first: a document switches among a
    // handful of them, and making a format costs more than inserting its text.
    std::vector<std::pair<CharProps, QTextCharFormat>> looks_;
    QTextCharFormat linkFormat_;
    // Text of one look waiting to be inserted in one piece.
    QString pending_;
    CharProps pendingProps_;
    int images_ = 0;
    bool ended_ = false;
    // The lists the paragraphs so far are items of, one per level; a paragraph outside every
    // list ends them all.
    std::vector<std::pair<QTextList*, ListKind>> lists_;
};

}  // namespace corvada::rtf
