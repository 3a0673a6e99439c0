/*
 * Draws the pro recipient addition page and connects it to its view model. The fixed widgets are
 * built once by the constructor, while _render rebuilds the scrolling body from the view model's
 * state whenever that state changes or the texts are retranslated. Typing and taps go to the view
 * model, whose changed signal leads back to _render, so no row alters itself. The factory at the
 * end ties the candidate list, the stories, the dialogs and the navigator together before the page
 * exists, through a shared pointer that is filled in once the page is built.
 */
#include "gui/pages/sharing/pro_shared_vault_recipient_addition_screen.h"

#include "business_logic/stories/device_environment/device_environment.h"
#include "foundation/async.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/icons.h"
#include "gui/controls/loader.h"
#include "gui/l10n/exception_translations.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/pages/sharing/sharing_dialogs.h"
#include "gui/pages/vault_list/page_chrome.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

// The widgets come before the view model because _render reads both. The view model already
// refreshes inside its own constructor, before changed is connected, so the closing _render call
// is what draws that first state.
ProSharedVaultRecipientAdditionScreen::ProSharedVaultRecipientAdditionScreen(
    ProSharedVaultRecipientAdditionViewModel::Dependencies dependencies, QWidget* parent)
    : Page(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const AppBar bar = addAppBar(outer, this, [] { return QString(); });
    // The search field stands where the title would.
    if (auto* title = bar.bar->findChild<QLabel*>()) title->hide();
    _search = new QLineEdit(bar.bar);
    _search->setFrame(false);
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 16px; }"));
    // The stretch of 1 gives the field the room left beside the clear button.
    bar.actions->insertWidget(0, _search, 1);
    addFocusWhenShown(_search);
    _clear = new QToolButton(bar.bar);
    _clear->setIcon(kelvaroIcon(IconName::backspace, KelvaroColors::primary, 24));
    _clear->setIconSize(QSize(24, 24));
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px 8px; }"));
    bindToolTip(_clear, [] { return qtTrId("pro_clear_search"); });
    bar.actions->insertWidget(1, _clear);

    const ScrollingColumn column = addScrollingColumn(this, outer, 128);
    _body = column.body;
    _bodyLayout = column.layout;

    // The button belongs to the page and to no layout, so it floats over the scrolling column. Its
    // size and place are therefore set by hand at the end of _render and on each resize.
    _add = new QPushButton(this);
    _add->setCursor(Qt::PointingHandCursor);
    _add->setLayoutDirection(Qt::RightToLeft);  // the chevron after the text
    _add->setIcon(kelvaroIcon(IconName::chevronRight, Qt::white, 20));
    _add->setStyleSheet(
        QStringLiteral("QPushButton { background: #00ABA9; color: white; border: none; "
                       "border-radius: 24px; padding: 12px 20px; font-weight: 600; }"));

    _viewModel = new ProSharedVaultRecipientAdditionViewModel(std::move(dependencies), this);
    auto* vm = _viewModel;
    // textEdited fires for the user's typing only. The setText in _render does not raise it, so
    // emptying the field after a pick starts no search.
    connect(_search, &QLineEdit::textEdited, vm, [vm](const QString& text) { vm->onTextChanged(text); });
    connect(_clear, &QToolButton::clicked, vm, [vm] { vm->onClearSearch(); });
    connect(_add, &QPushButton::clicked, vm, [vm] { detach(vm->onAdd(), QStringLiteral("proAddRecipients")); });
    connect(vm, &ProSharedVaultRecipientAdditionViewModel::changed, this,
            &ProSharedVaultRecipientAdditionScreen::_render);
    // refresh comes first because the state holds translated texts, such as the add label and the
    // empty text. It emits only when the state differs, so _render is called as well for the texts
    // translated there, such as the note.
    retranslate(this, [this] {
        _search->setPlaceholderText(qtTrId("pro_search_hint"));
        _viewModel->refresh();
        _render();
    });
    _render();
}

// Gives null for an address without a row, and also for a row whose button has since been deleted,
// as the map holds guarded pointers.
QPushButton* ProSharedVaultRecipientAdditionScreen::candidateRow(const QString& email) const {
    const auto found = _candidates.find(email);
    return found == _candidates.end() ? nullptr : found->second.data();
}

// Rebuilds the whole body: the note, then one of loader, error box, empty text or candidates, then
// the picked addresses.
void ProSharedVaultRecipientAdditionScreen::_render() {
    const auto& s = _viewModel->state();
    // Written only when it differs, since setText moves the cursor to the end and would disturb
    // typing in the middle of the text.
    if (_search->text() != s.fieldText) _search->setText(s.fieldText);
    // Follows the query, not the field: after a pick the field is empty but the old search still
    // filters the list, and this button is the way to reset it.
    _clear->setVisible(!s.query.isEmpty());
    // takeAt hands over the layout item only, so the widget is removed separately. It goes through
    // deleteLater because a tap on a row leads straight back here while that row is still emitting
    // clicked; hiding it keeps it out of sight until then. The closing stretch has no widget,
    // hence the inner check.
    while (auto* item = _bodyLayout->takeAt(0)) {
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old rows stay alive until the event loop runs, so their guarded pointers are not null
    // yet and must be dropped here.
    _candidates.clear();
    _picked.clear();
    auto* vm = _viewModel;
    // Puts a divider before each row but the first: the note and two candidates make five layout
    // items, two of them dividers.
    const auto addRow = [this](QWidget* row) {
        if (_bodyLayout->count() > 0) _bodyLayout->addWidget(horizontalDivider(_body));
        _bodyLayout->addWidget(row);
    };
    auto* note = new QLabel(qtTrId("pro_addition_note"), _body);
    note->setWordWrap(true);
    note->setContentsMargins(0, 12, 0, 12);
    addRow(note);
    using Status = ProSharedVaultRecipientAdditionState::Status;
    if (s.status == Status::loading) {
        addRow(new Loader(QColor(0x2C, 0x53, 0x84), _body));
    } else if (s.status == Status::error) {
        auto* box = new QWidget(_body);
        auto* v = new QVBoxLayout(box);
        auto* text = new QLabel(s.errorText, box);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        v->addWidget(text);
        auto* retry = new QPushButton(qtTrId("pro_recipients_retry"), box);
        KelvaroThemeData::setRole(retry, "outlined");
        connect(retry, &QPushButton::clicked, vm,
                [vm] { detach(vm->onRetry(), QStringLiteral("proCandidatesRetry")); });
        v->addWidget(retry, 0, Qt::AlignHCenter);
        addRow(box);
    } else if (!s.emptyText.isEmpty()) {
        auto* empty = new QLabel(s.emptyText, _body);
        empty->setStyleSheet(QStringLiteral("font-style: italic;"));
        empty->setContentsMargins(0, 12, 0, 12);
        addRow(empty);
    } else {
        // Also reached with no candidates at all, when every fetched address is already picked;
        // then nothing is drawn here and the picked rows follow.
        for (const auto& candidate : s.candidates) {
            auto* row = new QPushButton(candidate.email, _body);
            row->setFlat(true);
            row->setMinimumHeight(44);
            row->setStyleSheet(
                QStringLiteral(
                    "QPushButton { text-align: left; border: none; padding: 8px; color: %1; background: transparent; }")
                    .arg(candidate.isRecipient ? QStringLiteral("#9E9E9E") : QStringLiteral("#2C5384")));
            if (candidate.isRecipient) {
                // Greyed and inert, and saying why.
                row->setText(qtTrId("pro_addition_has_access").arg(candidate.email));
                row->setCursor(Qt::ArrowCursor);
            } else {
                row->setCursor(Qt::PointingHandCursor);
                // Copied for the handler, because candidate refers into the state, which the next
                // refresh replaces.
                const QString email = candidate.email;
                connect(row, &QPushButton::clicked, vm, [vm, email] { vm->onTapCandidate(email); });
            }
            _candidates[candidate.email] = row;
            addRow(row);
        }
    }
    // Drawn in every status, so a pick can be undone while a search is loading or has failed.
    for (const auto& email : s.picked) {
        auto* row = new QPushButton(email, _body);
        row->setFlat(true);
        row->setMinimumHeight(44);
        row->setCursor(Qt::PointingHandCursor);
        row->setIcon(kelvaroIcon(IconName::check, QColor(0x2C, 0x53, 0x84), 20));
        // An alpha of 51 out of 255 is a tint of 20 percent.
        row->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; padding: 8px; color: #2C5384; "
                           "background: rgba(44, 83, 132, 51); }"));
        connect(row, &QPushButton::clicked, vm, [vm, email] { vm->onTapPicked(email); });
        _picked[email] = row;
        addRow(row);
    }
    _bodyLayout->addStretch(1);
    _add->setText(s.addLabel);
    _add->setVisible(!s.addLabel.isEmpty());
    // Outside a layout the button does not follow its label, so it is resized when the count
    // changes, lifted above the new rows, and only then placed, as the position depends on its
    // width.
    _add->adjustSize();
    _add->raise();
    _placeAddButton();
}

void ProSharedVaultRecipientAdditionScreen::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    _placeAddButton();
}

// Keeps the button 24 pixels from the right and bottom edges: on a 400 by 700 page, a 120 by 48
// button goes to x 256, y 628.
void ProSharedVaultRecipientAdditionScreen::_placeAddButton() {
    _add->move(width() - _add->width() - 24, height() - _add->height() - 24);
}

ProSharedVaultRecipientAdditionScreen* makeProSharedVaultRecipientAdditionScreen(
    std::shared_ptr<DeviceEnvironment> environment, WindowServices window, ProSharedVaultRecipientAdditionInput input,
    TimerFactory* timers) {
    auto stories = std::make_shared<SharedVaultStories>(SharedVaultStories::fromEnvironment(environment));
    // Copied out before input is moved into the dependencies below.
    const std::int64_t sharedVaultId = input.sharedVaultId;
    // One list, opened with an empty search, is shared by the three functions that read it, set
    // its query and watch it.
    auto candidates = useProSharedVaultRecipientCandidateList(*environment->roots, environment->vaultServices,
                                                              environment->reporter, sharedVaultId, QString());
    ProSharedVaultRecipientAdditionViewModel::Dependencies d;
    d.input = std::move(input);
    d.candidates = [candidates] { return candidates->result(); };
    d.setQuery = [candidates](QString query) { candidates->setSearchText(query); };
    d.watchCandidates = [candidates](std::function<void()> onChange) {
        return candidates->subscribe(std::move(onChange));
    };
    d.timers = timers;
    d.addRecipients = [stories, sharedVaultId](std::vector<QString> addresses,
                                               SharedVaultStories::ProAddRecipientsCallbacks cb) {
        return stories->storyProSharedVaultAddRecipients(std::move(addresses), std::move(cb), sharedVaultId);
    };
    // The dialogs, the shown check and the closing need the page, which needs them first. They
    // share this holder instead, set after construction and null again once the page is destroyed.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    d.ask = sharingQuestionsFor([anchor]() -> QWidget* { return *anchor; });
    d.toasts = windowToasts(window);
    d.isShown = sharingPageShown(anchor);
    // The page is looked up again when the timer fires, so nothing is popped if it went away
    // meanwhile. The true is the page's answer to whoever opened it.
    d.closeAdded = [anchor] {
        // After the current frame, so the last toast and the reload are drawn first.
        QTimer::singleShot(0, [page = QPointer<Page>(static_cast<Page*>(anchor->data()))] {
            if (page && page->navigator()) page->navigator()->popPage(page, true);
        });
    };
    auto* page = new ProSharedVaultRecipientAdditionScreen(std::move(d));
    *anchor = page;
    // The handler does nothing; its capture keeps the candidate list alive as long as the page.
    QObject::connect(page, &QObject::destroyed, [candidates] {});
    return page;
}

}  // namespace kelvaro
