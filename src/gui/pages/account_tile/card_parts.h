#pragma once
// The pieces the account's cards are made of: the small dark-blue icon buttons, the title and
// subtitle lines, and the "Forbidden access." card that stands for a secret the user may not
// read.

#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <functional>

namespace kelvaro {

QToolButton* cardIconButton(IconName icon, TextFn tooltip, std::function<void()> onPressed, QWidget* parent,
                            int size = 20);
// A copy button: tooltip "Copy " + label.
QToolButton* cardCopyButton(TextFn label, std::function<void()> onPressed, QWidget* parent);
QLabel* cardTitle(TextFn text, QWidget* parent);
// One line of plain text in bold, cut with an ellipsis when too long.
class CardSubtitle final : public QLabel {
    Q_OBJECT
public:
    explicit CardSubtitle(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();
    QString _full;
};

class NoAccessContentCard final : public QFrame {
    Q_OBJECT
public:
    explicit NoAccessContentCard(TextFn title, QWidget* parent = nullptr);
};

// The card of an element's note: "See the note" opens it; a user who may not read it gets the
// "Forbidden access." card titled "Note" instead.
class NoteCard final : public QWidget {
    Q_OBJECT
public:
    NoteCard(bool maySeeSecrets, std::function<void()> onShowNote, QWidget* parent = nullptr);
};

}  // namespace kelvaro
