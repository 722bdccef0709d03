#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace corvada::rtf {

// Character properties in effect for a run of text, as the reader resolved them.
struct CharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0;                       // 1 superscript, -1 subscript
    int halfPoints = 24;                    // RTF's default size is 12 pt
    std::optional<unsigned> foreground;     // 0xRRGGBB; none means the automatic colour
    std::optional<unsigned> background;
    QString fontFamily;
    QString href;                           // not empty: the characters are a link to this address
    bool operator==(const CharProps&) const = default;
};

// Left is also the default: it means the paragraph's leading edge, so that a right-to-left
// paragraph written with a plain \pard or \ql sits at the right.
enum class Alignment { Left, Center, Right, Justify };

// \ltrpar or \rtlpar; a paragraph that sets neither takes its direction from its text.
enum class Direction { Auto, LeftToRight, RightToLeft };

// A list a paragraph is an item of: the old paragraph-numbering form (\pn) every RTF editor
// reads, bullets (\pnlvlblt) or numbers (\pnlvlbody), nested \ilvl levels deep.
enum class ListKind { None, Bullet, Number };

// Paragraph properties; indents and spacing are in twips (1/1440 inch), as RTF writes them.
struct ParaProps {
    Alignment alignment = Alignment::Left;
    Direction direction = Direction::Auto;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;         // \sb
    int spaceAfter = 0;          // \sa
    // \sl: 0 single; with lineMultiple, in 240ths of a single line (276 = 1.15 lines); else
    // at least this height when positive, exactly its magnitude when negative.
    int lineSpacing = 0;
    bool lineMultiple = false;   // \slmult1
    ListKind list = ListKind::None;
    int listLevel = 0;           // \ilvl: 0 the outermost
};

struct Picture {
    enum class Kind { Unknown, Png, Jpeg, Other };
    Kind kind = Kind::Unknown;
    QByteArray data;
    bool truncated = false;   // the data went past the size limit
    int goalWidth = 0;        // twips, 0 when not given
    int goalHeight = 0;
    int scaleX = 100;         // percent
    int scaleY = 100;
    // Decided by the reader before any sink sees the picture, from the image's header alone:
    // its size in pixels (invalid when it is no PNG or JPEG or the header is damaged), and
    // whether it fits the document's budget and is decoded and shown, or shown as a placeholder.
    QSize size;
    bool shown = false;
};

// Where the reader puts what it decodes: a document for the views, plain text for search.
class Sink {
public:
    virtual ~Sink() = default;
    // False when the sink only wants the characters: the reader then skips resolving formats.
    virtual bool usesFormatting() const { return true; }
    virtual void text(const QString& text, const CharProps& props) = 0;
    virtual void picture(const Picture& picture, const CharProps& props) = 0;
    // The current paragraph ends with these properties; a new one begins.
    virtual void paragraphEnd(const ParaProps& props) = 0;
    // The document ends; the last paragraph has these properties.
    virtual void documentEnd(const ParaProps& props) = 0;
};

// Shown in place of a picture that is not shown: "[picture]" for what cannot be displayed
// (metafiles, bitmaps, damaged data), "[picture 5600×5600]" for an image beyond the budget.
QString picturePlaceholder(QSize size = {});

// The size a PNG or JPEG picture declares in its header, read without decoding the image;
// an invalid size for other kinds and damaged headers.
QSize pictureHeaderSize(const Picture& picture);

// The image a shown picture holds, exactly of its header size: when the data turns out damaged
// past the header, a blank image of that size stands in.
QImage decodePicture(const Picture& picture);

}  // namespace corvada::rtf
