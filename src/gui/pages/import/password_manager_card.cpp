/*
 * Builds a fixed-height tile with an icon above a title and turns a left click, Enter or Space
 * into the same pressed() signal. The card keeps no state beyond its title label.
 */
#include "gui/pages/import/password_manager_card.h"

#include "gui/theme/kelvaro_theme_data.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kelvaro {

PasswordManagerCard::PasswordManagerCard(QPixmap icon, QString title, QWidget* parent) : QFrame(parent) {
    KelvaroThemeData::setRole(this, "tile");
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // Lets Tab and clicks focus the card; without focus the key handler would get nothing.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addStretch();
    auto* image = new QLabel(this);
    image->setPixmap(icon);
    image->setFixedHeight(kIconHeight);
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    _title = new QLabel(title, this);
    // Shows the title literally, even if it contains something that looks like markup.
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(_title);
    column->addStretch();
}

QString PasswordManagerCard::title() const {
    return _title->text();
}

void PasswordManagerCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release reaches the card even after the pointer was dragged off it, so the position
    // check lets the user back out of a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit pressed();
    QFrame::mouseReleaseEvent(event);
}

void PasswordManagerCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit pressed();
        // Returning here keeps the key from going on to the parent, as the base handler would let
        // it.
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace kelvaro
