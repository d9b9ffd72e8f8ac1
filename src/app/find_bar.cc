/*
 * Reports the find text once it has settled. Each edit restarts a single-shot timer; its timeout,
 * Enter and Close all end in TellNow, which emits FindChanged only if the text differs from told_,
 * the text last reported. Closing reports the emptied text before Closed goes out.
 */
#include "app/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kestrix::app {
namespace {

constexpr int kPauseMs = 200;

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* caption = new QLabel(QStringLiteral("Find:"), this);
  Field = new QLineEdit(this);
  Field->setObjectName(QStringLiteral("FindField"));
  Field->setPlaceholderText(QStringLiteral("Name, title or DAT name"));
  Field->setClearButtonEnabled(true);
  caption->setBuddy(Field);
  Count = new QLabel(this);
  Count->setObjectName(QStringLiteral("FindCount"));
  Count->setTextFormat(Qt::PlainText);
  CloseButton = new QToolButton(this);
  CloseButton->setObjectName(QStringLiteral("FindClose"));
  CloseButton->setText(QStringLiteral("Close"));
  CloseButton->setToolTip(QStringLiteral("Close the find bar and show every row (Esc)"));
  CloseButton->setAutoRaise(true);
  layout->addWidget(caption);
  layout->addWidget(Field, 1);
  layout->addWidget(Count);
  layout->addWidget(CloseButton);

  pause_.setSingleShot(true);
  pause_.setInterval(kPauseMs);
  connect(&pause_, &QTimer::timeout, this, &FindBar::TellNow);
  // Starting a running timer begins its wait anew: keys at 0, 100 and 250 ms lead to one report at
  // 450 ms.
  connect(Field, &QLineEdit::textChanged, this, [this] { pause_.start(); });
  connect(Field, &QLineEdit::returnPressed, this, &FindBar::TellNow);
  connect(CloseButton, &QToolButton::clicked, this, &FindBar::Close);
  hide();
}

void FindBar::Open() {
  show();
  Field->setFocus(Qt::ShortcutFocusReason);
  Field->selectAll();
}

void FindBar::Close() {
  Field->clear();
  // Clearing a filled field has just started the pause; telling now stops it and reports the empty
  // text without the wait.
  TellNow();
  hide();
  emit Closed();
}

QString FindBar::Text() const { return Field->text(); }

void FindBar::ShowCount(const QString& text) { Count->setText(text); }

// Escape typed in the field arrives here, as QLineEdit leaves that key unhandled.
void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FindBar::TellNow() {
  pause_.stop();
  if (Field->text() == told_) return;
  told_ = Field->text();
  emit FindChanged(told_);
}

}  // namespace kestrix::app
