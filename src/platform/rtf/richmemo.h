#pragma once
#include <QByteArray>
#include <QString>
#include <QTextEdit>

namespace corvada {

// Rich-text control used for forumDesc, currentPost and DescriptionMemo: loads and exports RTF
// through our own RTF engine, knows which characters carry the link attribute and reports a
// click on a link with linkAction().
class RichMemo : public QTextEdit {
    Q_OBJECT
public:
    explicit RichMemo(QWidget* parent = nullptr);

    // Replaces the content with the RTF document (non-RTF bytes are shown as plain text).
    void loadRtf(const QByteArray& rtf);
    // The content as an RTF document written by our writer.
    QByteArray rtf() const;

    int selStart() const;                           // start of the current selection (caret)
    bool isLinkAt(int index) const;                 // does the character at index carry a link
    QString textRange(int start, int length) const; // plain text of a range of characters

signals:
    // A left click landed on a character that carries the link attribute (caret placed there).
    void linkAction();

protected:
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int characterAt(const QPoint& viewportPos) const;  // index of the character under a point, or -1
};

}  // namespace corvada
