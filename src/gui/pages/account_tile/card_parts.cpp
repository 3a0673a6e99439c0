/*
 * Builds the small widgets that the account's cards share, with colours and spacing set on each of
 * them. Translated texts come as functions bound to the widget rather than as fixed strings.
 * Titles and subtitles let the mouse through, so a press on them reaches the card beneath.
 * NoteCard puts these pieces together, or falls back on the forbidden card when the note may not
 * be read.
 */
#include "gui/pages/account_tile/card_parts.h"

#include "gui/controls/panels.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QVBoxLayout>

namespace kelvaro {

QToolButton* cardIconButton(IconName icon, TextFn tooltip, std::function<void()> onPressed, QWidget* parent, int size) {
    auto* button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIconSize({size, size});
    button->setIcon(kelvaroIcon(icon, KelvaroColors::primary, size));
    // At the default size of 20, the icon and 8 pixels of padding on both sides make 36, so a
    // radius of 18 gives a round hover mark. The radius does not follow another size.
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 8px; background: transparent; }"
                       "QToolButton:hover { background: #DDE6F0; border-radius: 18px; }"
                       "QToolButton:disabled { background: transparent; }"));
    bindToolTip(button, std::move(tooltip));
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
        // An empty function gives a button that does nothing; calling it unchecked would throw.
        if (onPressed) onPressed();
    });
    return button;
}

QToolButton* cardCopyButton(TextFn label, std::function<void()> onPressed, QWidget* parent) {
    // label is called inside the function, so its translation is fetched together with the
    // sentence around it.
    return cardIconButton(
        IconName::copy, [label = std::move(label)] { return qtTrId("clipboard_button_tooltip").arg(label()); },
        std::move(onPressed), parent);
}

QLabel* cardTitle(TextFn text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 12px; background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    bindText(label, std::move(text));
    return label;
}

CardSubtitle::CardSubtitle(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: #2C5384; font-weight: 700; font-size: 14px; background: transparent;"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumWidth(20);
    // The layout ignores the text's own width: otherwise a long text would widen the card, and the
    // setText made during a resize could change the width again.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CardSubtitle::setFullText(const QString& text) {
    // The uncut text is kept because a cut one could not grow back when the card widens.
    _full = text;
    _elide();
}

void CardSubtitle::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _elide();
}

void CardSubtitle::_elide() {
    // The floor of 20 matches the minimum width set in the constructor: a width of 0 is elided as
    // 20.
    setText(fontMetrics().elidedText(_full, Qt::ElideRight, std::max(20, width())));
}

NoAccessContentCard::NoAccessContentCard(TextFn title, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("noAccessCard"));
    // The selector names this frame alone, so its background and corners do not spread to the
    // labels inside.
    setStyleSheet(QStringLiteral("#noAccessCard { background: #F0F0F0; border-radius: 4px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addWidget(cardTitle(std::move(title), this));
    auto* forbidden = new QLabel(this);
    forbidden->setStyleSheet(QStringLiteral("color: #2C5384; font-style: italic; background: transparent;"));
    bindText(forbidden, [] { return qtTrId("account_tile_forbidden"); });
    column->addWidget(forbidden);
}

NoteCard::NoteCard(bool maySeeSecrets, std::function<void()> onShowNote, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const TextFn title = [] { return qtTrId("account_tile_note_title"); };
    if (!maySeeSecrets) {
        column->addWidget(new NoAccessContentCard(title, this));
        // onShowNote is dropped here, so the forbidden card offers no way to open the note.
        return;
    }
    column->addWidget(
        new TileCard(cardTitle(title, nullptr), nullptr, onShowNote,
                     {cardIconButton(
                         IconName::note, [] { return qtTrId("account_tile_see_note"); }, onShowNote, nullptr)},
                     this));
}

}  // namespace kelvaro
