#include "platform/rtf/rtfdocumentsink.h"

#include <QColor>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace corvada::rtf {
namespace {

// The screen shows 96 pixels per inch, and an inch has 1440 twips.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kMaxPixels = 16384.0;
constexpr std::size_t kRememberedLooks = 16;

double pixels(int twips) { return std::clamp(twips / kTwipsPerPixel, -kMaxPixels, kMaxPixels); }

QTextBlockFormat blockFormat(const ParaProps& p)
{
    QTextBlockFormat f;
    switch (p.alignment) {
    case Alignment::Center: f.setAlignment(Qt::AlignHCenter); break;
    // Right means the right edge in either direction; Qt would mirror a plain AlignRight.
    case Alignment::Right: f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case Alignment::Justify: f.setAlignment(Qt::AlignJustify); break;
    case Alignment::Left: break;
    }
    if (p.direction == Direction::RightToLeft) f.setLayoutDirection(Qt::RightToLeft);
    else if (p.direction == Direction::LeftToRight) f.setLayoutDirection(Qt::LeftToRight);
    // A list item is set in by its list; the indents editors write for its label are not added.
    const bool item = p.list != ListKind::None;
    if (p.leftIndent != 0 && !item) f.setLeftMargin(pixels(p.leftIndent));
    if (p.rightIndent != 0) f.setRightMargin(pixels(p.rightIndent));
    if (p.firstIndent != 0 && !item) f.setTextIndent(pixels(p.firstIndent));
    if (p.spaceBefore != 0) f.setTopMargin(pixels(p.spaceBefore));
    if (p.spaceAfter != 0) f.setBottomMargin(pixels(p.spaceAfter));
    if (p.lineSpacing > 0 && p.lineMultiple)
        f.setLineHeight(std::min(p.lineSpacing * 100.0 / 240.0, 10000.0), QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        f.setLineHeight(pixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        f.setLineHeight(pixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    return f;
}

QSizeF displaySize(const Picture& p, QSize natural)
{
    double w = p.goalWidth > 0 ? p.goalWidth / kTwipsPerPixel : natural.width();
    double h = p.goalHeight > 0 ? p.goalHeight / kTwipsPerPixel : natural.height();
    // Only one goal given: keep the picture's proportions.
    if (p.goalWidth > 0 && p.goalHeight <= 0 && natural.width() > 0) h = w * natural.height() / natural.width();
    if (p.goalHeight > 0 && p.goalWidth <= 0 && natural.height() > 0) w = h * natural.width() / natural.height();
    w = std::clamp(w * p.scaleX / 100.0, 1.0, kMaxPixels);
    h = std::clamp(h * p.scaleY / 100.0, 1.0, kMaxPixels);
    return {w, h};
}

}  // namespace

DocumentSink::DocumentSink(QTextDocument* doc, unsigned linkColour) : doc_(doc), linkColour_(linkColour), cursor_(doc)
{
    // One edit block: the layout is done once at the end instead of after every run.
    cursor_.beginEditBlock();
}

DocumentSink::~DocumentSink()
{
    insertPending();
    cursor_.endEditBlock();
}

const QTextCharFormat& DocumentSink::format(const CharProps& props)
{
    if (props.href.isEmpty()) return look(props);
    // Links are in the link colour and underlined whatever the run says. Their look is kept like
    // any other; only the address is each link's own.
    CharProps p = props;
    p.href.clear();
    p.underline = true;
    p.foreground = linkColour_;
    linkFormat_ = look(p);
    linkFormat_.setAnchor(true);
    linkFormat_.setAnchorHref(props.href);
    return linkFormat_;
}

const QTextCharFormat& DocumentSink::look(const CharProps& p)
{
    const auto known = std::find_if(looks_.begin(), looks_.end(), [&](const auto& e) { return e.first == p; });
    if (known != looks_.end()) {
        std::rotate(looks_.begin(), known, known + 1);
        return looks_.front().second;
    }
    // The properties are set in one fixed order (a link's address last), so that equal runs get
    // formats Qt sees as equal and joins.
    QTextCharFormat f;
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    f.setFontPointSize(p.halfPoints / 2.0);
    if (p.vertical != 0)
        f.setVerticalAlignment(p.vertical > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (p.foreground) f.setForeground(QColor::fromRgb(*p.foreground));
    if (p.background) f.setBackground(QColor::fromRgb(*p.background));
    if (!p.fontFamily.isEmpty()) f.setFontFamilies(QStringList{p.fontFamily});
    // A document of ever new looks keeps only the recent ones: the search stays short.
    if (looks_.size() >= kRememberedLooks) looks_.pop_back();
    looks_.insert(looks_.begin(), {p, f});
    return looks_.front().second;
}

void DocumentSink::text(const QString& text, const CharProps& props)
{
    // Runs of the same look (split by groups, fields or control words that change nothing) go in
    // as one insertion: each insertion costs far more than the characters it adds.
    if (!pending_.isEmpty() && !(props == pendingProps_)) insertPending();
    if (pending_.isEmpty()) pendingProps_ = props;
    pending_ += text;
}

void DocumentSink::insertPending()
{
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_, format(pendingProps_));
    pending_.resize(0);  // keeps its room for the next run
}

void DocumentSink::picture(const Picture& picture, const CharProps& props)
{
    if (!picture.shown) {
        text(picturePlaceholder(picture.size), props);
        return;
    }
    insertPending();
    const QImage image = decodePicture(picture);
    const QString name = QStringLiteral("rtfimage:%1").arg(++images_);
    doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(format(props));  // a picture inside a link is part of the link
    f.setName(name);
    const QSizeF size = displaySize(picture, image.size());
    f.setWidth(size.width());
    f.setHeight(size.height());
    cursor_.insertImage(f);
}

void DocumentSink::endParagraph(const ParaProps& props)
{
    insertPending();
    cursor_.setBlockFormat(blockFormat(props));
    if (props.list == ListKind::None) {
        lists_.clear();
        return;
    }
    const std::size_t level = static_cast<std::size_t>(std::clamp(props.listLevel, 0, 8));
    lists_.resize(std::min(lists_.size(), level + 1));  // deeper lists end here
    if (lists_.size() == level + 1 && lists_.back().second == props.list) {
        lists_.back().first->add(cursor_.block());
        return;
    }
    QTextListFormat f;
    f.setStyle(props.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    f.setIndent(static_cast<int>(level) + 1);
    QTextList* list = cursor_.createList(f);
    lists_.resize(level + 1, {nullptr, ListKind::None});
    lists_.back() = {list, props.list};
}

void DocumentSink::paragraphEnd(const ParaProps& props)
{
    endParagraph(props);
    cursor_.insertBlock();
}

void DocumentSink::documentEnd(const ParaProps& props)
{
    if (ended_) return;
    ended_ = true;
    endParagraph(props);
}

}  // namespace corvada::rtf
