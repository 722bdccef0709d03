/*
 * Shows a modal window while long work runs: a bold title, a step line, a bar, a detail line and a
 * stop button. The stop button, Escape and the close box all end in reject. While the work can
 * still be stopped, reject turns the button into a disabled "Stopping..." and emits stopRequested,
 * but it never closes the window. closeEvent lets the window go only after finish has set
 * closing_. Each change of step or amount calls describeProgress, so the bar's accessible
 * description always matches the two text lines.
 */
#include "app/progressdisplay.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvada {

namespace {
// The bar counts in thousandths so that byte counts beyond an int still fit.
constexpr int kBarSteps = 1000;
}  // namespace

ProgressDisplay::ProgressDisplay(QWidget* parent, const QString& what, const QString& button)
    : QDialog(parent), step_(new QLabel), bar_(new QProgressBar), detail_(new QLabel),
      stop_(new QPushButton(button)) {
    setObjectName(QStringLiteral("progressDisplay"));
    setWindowTitle(what);
    setWindowModality(Qt::ApplicationModal);
    step_->setObjectName(QStringLiteral("progressStep"));
    bar_->setObjectName(QStringLiteral("progressBar"));
    detail_->setObjectName(QStringLiteral("progressDetail"));
    stop_->setObjectName(QStringLiteral("progressStop"));
    stop_->setAutoDefault(false);

    auto* title = new QLabel(what);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // A 0..0 range gives a busy bar until setAmount gets a positive total.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    bar_->setAccessibleName(what);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(step_);
    layout->addWidget(bar_);
    layout->addWidget(detail_);
    layout->addLayout(buttons);
    connect(stop_, &QPushButton::clicked, this, &ProgressDisplay::reject);
}

void ProgressDisplay::setStep(const QString& text) {
    step_->setText(text);
    describeProgress();
}

void ProgressDisplay::setAmount(long long done, long long total, const QString& detail) {
    if (total > 0) {
        bar_->setRange(0, kBarSteps);
        // done is capped at total and scaled to thousandths in long long before the cast. For
        // example, 1.5 GB of 3 GB gives 500, and an overshoot such as 4 of 3 gives 1000.
        bar_->setValue(int(std::min(done, total) * kBarSteps / total));
    } else {
        bar_->setRange(0, 0);
    }
    detail_->setText(detail);
    describeProgress();
}

// A screen reader follows the bar: the lines around it become its description, so a change of
// step or amount is announced with it.
void ProgressDisplay::describeProgress() {
    QStringList lines;
    for (const QLabel* line : {step_, detail_})
        if (!line->text().isEmpty()) lines << line->text();
    bar_->setAccessibleDescription(lines.join(QStringLiteral(", ")));
}

void ProgressDisplay::showStopping() {
    stopping_ = true;
    stop_->setEnabled(false);
    stop_->setText(tr("Stopping..."));
}

void ProgressDisplay::setStoppable(bool stoppable) {
    // Once stopping has begun, the button stays disabled with its "Stopping..." text whatever is
    // asked. A value equal to the current one changes nothing.
    if (stopping_ || stoppable == stoppable_) return;
    stoppable_ = stoppable;
    stop_->setEnabled(stoppable);
    stop_->setToolTip(stoppable ? QString() : tr("This step can no longer be stopped"));
}

QString ProgressDisplay::bytesText(long long done, long long total) {
    const QLocale locale;
    const auto size = [&](long long n) {
        return locale.formattedDataSize(n, 1, QLocale::DataSizeTraditionalFormat);
    };
    if (total > 0) return tr("%1 of %2").arg(size(done), size(total));
    return done > 0 ? size(done) : QString();
}

void ProgressDisplay::reject() {
    // While the work is not stoppable, or a stop is already asked, Escape and the close box do
    // nothing. stopRequested is emitted at most once.
    if (stopping_ || !stoppable_) return;
    showStopping();
    emit stopRequested();
}

void ProgressDisplay::closeEvent(QCloseEvent* event) {
    // Only finish sets closing_. Before that, a close is refused and handled as a stop request.
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    reject();
}

void ProgressDisplay::finish() {
    closing_ = true;
    close();
}

}  // namespace corvada
