#pragma once
#include <QByteArray>
#include <QImage>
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

enum class Alignment { Left, Center, Right, Justify };

// Paragraph properties; indents are in twips (1/1440 inch), as RTF writes them.
struct ParaProps {
    Alignment alignment = Alignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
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

// Shown in place of pictures that cannot be displayed (metafiles, bitmaps, damaged data).
inline QString picturePlaceholder() { return QStringLiteral("[picture]"); }

// The PNG or JPEG image a picture holds; a null image for other kinds and damaged data.
QImage decodePicture(const Picture& picture);

}  // namespace corvada::rtf
