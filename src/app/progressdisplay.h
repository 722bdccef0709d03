#pragma once
// The small window shown while long work runs: what is under way, how far it is, and a button
// that asks the work to stop.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvada {

class ProgressDisplay : public QDialog {
    Q_OBJECT
public:
    // what names the work ("Downloading the post"); button is the stop button's text.
    ProgressDisplay(QWidget* parent, const QString& what, const QString& button);

    // The line under the title: the step under way or a count of items.
    void setStep(const QString& text);
    // done of total with a determinate bar when total > 0, a busy bar otherwise; detail is the
    // line under the bar ("1.2 MB of 3.4 MB").
    void setAmount(long long done, long long total, const QString& detail);
    // After the stop button was used: the work finishes what cannot be interrupted.
    void showStopping();
    // While work cannot be stopped, Cancel (and Escape, and closing) does nothing and says so.
    void setStoppable(bool stoppable);
    bool stopping() const { return stopping_; }
    // Closes it for good once the work has ended.
    void finish();

    // The usual detail line for a byte count: "1.2 MB of 3.4 MB", "800 KB", or "".
    static QString bytesText(long long done, long long total);

signals:
    void stopRequested();

protected:
    // Escape and the window's close button ask to stop like the button: the window goes away
    // only when the work has ended.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void describeProgress();

    QLabel* step_;
    QProgressBar* bar_;
    QLabel* detail_;
    QPushButton* stop_;
    bool stopping_ = false;
    bool closing_ = false;
    bool stoppable_ = true;
};

}  // namespace corvada
