// The font and colour tables and the data of pictures.
#include "platform/rtf/rtfparser.h"

namespace corvada::rtf {
namespace {

// Returns -1 for anything but a hex digit, which pictureHex then skips.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void Parser::fontTableText(const QString& text)
{
    for (const QChar c : text) {
        // A ';' ends the entry; characters only count while an entry is open, and a name stops
        // growing at 256 characters.
        if (c == u';') commitFont();
        else if (fontOpen_ && fontName_.size() < 256) fontName_ += c;
    }
}

void Parser::commitFont()
{
    // Forgets the font that codePage() answered for last, so it looks the font up again rather
    // than reusing an answer for an entry that may just have changed.
    pageFont_ = INT_MIN;
    if (!fontOpen_) return;
    fontOpen_ = false;
    // At the limit, new indices are dropped, but an index already in the table may still be
    // replaced.
    if (static_cast<int>(fonts_.size()) >= limits_.maxFonts && !fonts_.contains(fontIndex_)) return;
    // An explicit code page wins over the one derived from the charset.
    const int page = fontCodePage_ > 0 ? fontCodePage_ : codePageOfCharset(fontCharset_);
    fonts_[fontIndex_] = Font{fontName_.trimmed(), page};
}

void Parser::colorTableText(const QString& text)
{
    for (const QChar c : text)
        if (c == u';') commitColor();
}

void Parser::commitColor()
{
    // An entry with no components is the automatic colour (usually the first one).
    std::optional<unsigned> color;
    // Components not given count as 0: "\red255;" alone gives 0xFF0000.
    if (red_ >= 0 || green_ >= 0 || blue_ >= 0)
        color = (unsigned(std::max(red_, 0)) << 16) | (unsigned(std::max(green_, 0)) << 8) | unsigned(std::max(blue_, 0));
    red_ = green_ = blue_ = -1;
    if (static_cast<int>(colors_.size()) < limits_.maxColors) colors_.push_back(color);
}

void Parser::pictureHex(std::string_view digits)
{
    if (picture_.truncated) return;
    for (const char c : digits) {
        const int v = hexDigit(c);
        if (v < 0) continue;  // blanks and stray characters between the digits
        // The first digit of a pair waits here: "a" then "b" append 0xAB.
        if (pictureNibble_ < 0) {
            pictureNibble_ = v;
            continue;
        }
        // Checked before appending, so the data stops at exactly maxPictureBytes and the picture
        // is flagged when one more byte arrives.
        if (picture_.data.size() >= limits_.maxPictureBytes) {
            picture_.truncated = true;
            return;
        }
        picture_.data.append(static_cast<char>(pictureNibble_ << 4 | v));
        pictureNibble_ = -1;
    }
}

void Parser::pictureBinary(std::string_view bytes)
{
    if (picture_.truncated) return;
    // A \bin payload that would cross the limit is dropped whole, not cut.
    if (picture_.data.size() + static_cast<qsizetype>(bytes.size()) > limits_.maxPictureBytes) {
        picture_.truncated = true;
        return;
    }
    picture_.data.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void Parser::emitPicture(const GroupState& closed)
{
    if (stopped_ || closed.dest != Destination::Picture) return;
    // Every picture's bytes count towards the total; once it is over, this picture's data is
    // dropped.
    allPictureBytes_ += picture_.data.size();
    if (allPictureBytes_ > limits_.maxAllPictureBytes) {
        picture_.data.clear();
        picture_.truncated = true;
    }
    // A picture counts as one character of the text.
    if (chars_ + 1 > limits_.maxChars) {
        stop(QStringLiteral("the text is too long"));
        return;
    }
    ++chars_;
    beginContent();
    // Whether the picture is decoded is decided here, once for every sink, from its header.
    picture_.size = pictureHeaderSize(picture_);
    const qint64 pixels = picture_.size.isValid() ? qint64(picture_.size.width()) * picture_.size.height() : 0;
    // Subtracting from the budget keeps the sum from overflowing: with 20,000,000 pixels already
    // used, a 4000×1000 picture fits exactly and is shown, and after it no picture with a valid
    // size is.
    picture_.shown = picture_.size.isValid() && pixels <= limits_.maxPicturePixels - picturePixels_;
    if (picture_.shown) picturePixels_ += pixels;
    CharProps props = closed.chr;
    if (const auto it = fonts_.find(closed.font); it != fonts_.end()) props.fontFamily = it->second.family;
    sink_.picture(picture_, props);
    // Cleared so the next \pict starts with no data and default sizes.
    picture_ = Picture{};
}

}  // namespace corvada::rtf
