/*
 * Shows a vault's credentials as a strength bar, a folding button, a stack of list or message, and
 * a search footer, all driven by one view model. User input goes to the view model, whose changed
 * signal leads back to _render, while its two row signals go straight to the list. Row menus and
 * the add menu instead run coroutines on the shared actions objects. Callbacks handed to other
 * widgets hold weak or guarded pointers, so one that fires late does nothing. The constructor's
 * order matters, because the builders read the view model and _render touches what they built.
 */
#include "gui/pages/credentials/credentials_view.h"

#include "foundation/async.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/popup_menu.h"
#include "gui/controls/search_footer.h"
#include "gui/frame/dialog_host.h"
#include "gui/pages/credentials/credential_filters.h"
#include "gui/pages/sharing/shared_element_actions.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kelvaro {

// ---- statistics ----

QString shieldSegmentText(AggStrength level, int count) {
    // Zero has its own sentence for each level; other counts go to qtTrId as the number that
    // selects the plural form. The unknown level has no segment in the bar and falls through to
    // the empty string.
    switch (level) {
        case AggStrength::red:
            return count == 0 ? qtTrId("shield_stats_weak_none") : qtTrId("shield_stats_weak", count);
        case AggStrength::orange:
            return count == 0 ? qtTrId("shield_stats_medium_none") : qtTrId("shield_stats_medium", count);
        case AggStrength::green:
            return count == 0 ? qtTrId("shield_stats_strong_none") : qtTrId("shield_stats_strong", count);
        case AggStrength::unknown:
            break;
    }
    return {};
}

ShieldStatistics::ShieldStatistics(QWidget* parent) : QWidget(parent) {
    // The bar itself is 4 pixels high, so a height of 12 leaves 4 above and 4 below it, where the
    // tooltip still answers.
    setFixedHeight(12);
    setMouseTracking(true);
}

void ShieldStatistics::setCounts(const ShieldCounts& counts) {
    // _render passes the counts on every change of state, even when only the search or the folding
    // moved; equal counts cost no repaint.
    if (counts == _counts) return;
    _counts = counts;
    update();
}

// Gives exactly three rectangles in the order red, orange, green, even when some are empty,
// because painting and tooltips index them together with their colours and counts. They are
// computed from the current width at each call, so a resize needs no extra handling.
std::vector<QRect> ShieldStatistics::segments() const {
    std::vector<QRect> rects;
    const QRect bar(8, (height() - 4) / 2, width() - 16, 4);
    // The shares weigh the segments against each other: the rounded-down shares never leave the
    // end of the bar blank, as they would as percentages of its width (1, 1, 1 give 99).
    const int shares[] = {_counts.share(_counts.red), _counts.share(_counts.orange), _counts.share(_counts.green)};
    const int sum = shares[0] + shares[1] + shares[2];
    // The last segment with a share takes whatever width remains, which absorbs the rounding of
    // the integer divisions. With no shares it stays -1 and the three widths are 0.
    int last = -1;
    for (int i = 0; i < 3; ++i)
        if (shares[i] > 0) last = i;
    int x = bar.left();
    for (int i = 0; i < 3; ++i) {
        // For example, a widget 116 wide has a bar of 100 starting at x = 8. Shares of 33, 33 and
        // 33 sum to 99, so the first two get 100 * 33 / 99 = 33 pixels, and the third starts at 74
        // and gets 107 + 1 - 74 = 34. The + 1 is there because QRect::right() is the last pixel
        // inside the rectangle. The test on sum avoids a division by zero.
        const int w = i == last ? bar.right() + 1 - x : (sum > 0 ? bar.width() * shares[i] / sum : 0);
        rects.emplace_back(x, bar.top(), w, bar.height());
        x += w;
    }
    return rects;
}

// Only x is compared, so the tooltip covers the full height of the widget. The 8 pixel margins at
// both sides, and empty segments, give no text.
QString ShieldStatistics::toolTipAt(QPoint pos) const {
    const auto rects = segments();
    const AggStrength levels[] = {AggStrength::red, AggStrength::orange, AggStrength::green};
    const int counts[] = {_counts.red, _counts.orange, _counts.green};
    for (int i = 0; i < 3; ++i) {
        if (rects[i].width() == 0) continue;
        if (pos.x() >= rects[i].left() && pos.x() <= rects[i].right()) return shieldSegmentText(levels[i], counts[i]);
    }
    return {};
}

void ShieldStatistics::paintEvent(QPaintEvent*) {
    if (_counts.total() == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto rects = segments();
    const QColor colours[] = {KelvaroColors::error, KelvaroColors::amber, KelvaroColors::secondary};
    // The union of the segments is the whole bar. Clipping to it rounds the two outer ends and
    // leaves the joins between colours straight.
    QRect whole;
    for (const auto& r : rects) whole = whole.united(r);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(whole), 2, 2);
    painter.setClipPath(clip);
    for (int i = 0; i < 3; ++i)
        if (rects[i].width() > 0) painter.fillRect(rects[i], colours[i]);
}

bool ShieldStatistics::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // An empty text hides a tooltip still showing from a neighbouring segment. Returning true
        // then marks the event as handled, so QWidget does not process it as well.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// ---- view ----

namespace {

// Makes the label without text; the caller binds a text function to it.
QLabel* centredText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(32);
    label->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 16px;"));
    return label;
}

IconName addEntryIcon(AddMenuEntry entry) {
    switch (entry) {
        case AddMenuEntry::account:
            return IconName::website;
        case AddMenuEntry::secureCode:
            return IconName::digicode;
        case AddMenuEntry::folder:
            return IconName::folder;
        case AddMenuEntry::sharedFolder:
            return IconName::folderShared;
        case AddMenuEntry::importCredentials:
            return IconName::importFile;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return IconName::add;
}

}  // namespace

CredentialsView::CredentialsView(CredentialsViewModel::Dependencies dependencies,
                                 std::shared_ptr<CredentialActions> actions, QWidget* parent, TimerFactory* timers)
    : QWidget(parent), _actions(std::move(actions)) {
    // Must come before the next line, which moves the dependencies into the view model; predicates
    // set afterwards would not reach it.
    _offerMenusWithEntriesOnly(dependencies);
    _viewModel = new CredentialsViewModel(std::move(dependencies), this);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("credentialsView"));
    setStyleSheet(QStringLiteral("#credentialsView { background: white; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _statistics = new ShieldStatistics(this);
    column->addWidget(_statistics);
    column->addLayout(_buildBulkFoldingRow());
    column->addWidget(_buildStack(), 1);
    column->addWidget(_buildFooter(timers));
    _wire();
    // The signals are connected by now, but nothing here relies on one having been emitted: the
    // first rows and the first state are shown by calling both slots directly.
    _list->reload();
    _render();
}

// Fills in only the predicates the caller left empty. They ask the same entry lists that
// openRowMenu builds an ordinary menu from, so the two agree on whether there is anything to show.
// The weak pointer keeps the view model from prolonging the life of the actions; once those are
// gone the answer is false.
void CredentialsView::_offerMenusWithEntriesOnly(CredentialsViewModel::Dependencies& dependencies) const {
    // A menu is shown only when it would offer something.
    std::weak_ptr<CredentialActions> weakActions = _actions;
    if (!dependencies.credentialMenuHasEntries)
        dependencies.credentialMenuHasEntries = [weakActions](const CredentialElementState& e, AccessLevel level) {
            auto a = weakActions.lock();
            return a && !a->credentialEntries(e, level).empty();
        };
    if (!dependencies.folderMenuHasEntries)
        dependencies.folderMenuHasEntries = [weakActions](const FolderForDisplay& f, AccessLevel level) {
            auto a = weakActions.lock();
            return a && !a->folderEntries(f, level).empty();
        };
}

QLayout* CredentialsView::_buildBulkFoldingRow() {
    auto* top = new QHBoxLayout();
    top->setContentsMargins(8, 0, 8, 0);
    _bulk = new QToolButton(this);
    _bulk->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _bulk->setCursor(Qt::PointingHandCursor);
    _bulk->setIconSize({18, 18});
    _bulk->setStyleSheet(
        QStringLiteral("QToolButton { color: #2C5384; border: none; background: transparent;"
                       " font-size: 13px; padding: 4px; }"));
    // The text function reads the view model's state, which is why the view model is created
    // before this row is built.
    bindText(_bulk, [this] { return _bulkText(); });
    top->addWidget(_bulk);
    top->addStretch();
    return top;
}

// Builds the three areas that _render switches between. The list keeps a pointer to the view
// model's own rows rather than a copy, so it has to be told through reload or rowsUpdated when
// they change.
QWidget* CredentialsView::_buildStack() {
    _stack = new QStackedWidget(this);
    _empty = centredText(_stack);
    bindText(_empty, [] { return qtTrId("credentials_empty"); });
    _noMatch = centredText(_stack);
    bindText(_noMatch, [] { return qtTrId("credentials_no_match"); });
    _list = new CredentialListView(&_viewModel->rows(), _listCallbacks(), false, _stack);
    _stack->addWidget(_empty);
    _stack->addWidget(_list);
    _stack->addWidget(_noMatch);
    return _stack;
}

CredentialListCallbacks CredentialsView::_listCallbacks() {
    CredentialListCallbacks callbacks;
    // The callbacks are stored in the list, so each checks the guarded pointer first; it turns
    // null when the view is destroyed.
    QPointer<CredentialsView> self(this);
    callbacks.onTap = [self](const CredentialRow& row) {
        if (self) self->_viewModel->onRowTapped(row.key);
    };
    callbacks.onMenu = [self](const CredentialRow& row, QPoint at) {
        if (self) self->openRowMenu(row, at);
    };
    callbacks.onCheck = [self](const CredentialRow& row, bool on) {
        if (self) self->_viewModel->onSelectionToggled(row.key, on);
    };
    callbacks.onAccesses = [self](const CredentialRow& row) {
        if (self) self->_openAccesses(row);
    };
    callbacks.expandedTile = [self](const CredentialRow& row, QWidget* parent) -> QWidget* {
        return self ? self->_expandedTile(row, parent) : nullptr;
    };
    return callbacks;
}

QWidget* CredentialsView::_buildFooter(TimerFactory* timers) {
    _filters = new QToolButton(this);
    _filters->setFixedSize(44, 44);
    _filters->setIconSize({40, 40});
    _filters->setCursor(Qt::PointingHandCursor);
    _filters->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    bindToolTip(_filters, [] { return qtTrId("credentials_filters_title"); });

    QPointer<CredentialsView> self(this);
    SearchFooter::Options footer;
    // The field and its clear button start from the view model's state, so a search already
    // present there is shown from the beginning.
    footer.initialText = _viewModel->state().search;
    footer.searchActive = _viewModel->state().clearVisible;
    footer.onSearch = [self](const QString& text) {
        if (self) self->_viewModel->onSearch(text);
    };
    footer.onClear = [self] {
        if (self) self->_viewModel->onClear();
    };
    footer.actions = {_filters};
    // Without timers the option keeps the footer's own default.
    if (timers) footer.timers = timers;
    std::weak_ptr<CredentialActions> weakActions = _actions;
    // The add entries are asked for once, here. A change in what the actions offer does not alter
    // this menu until a new view is built.
    for (AddMenuEntry entry : _actions->addEntries()) {
        footer.addEntries.push_back(
            {addMenuEntryText(entry), kelvaroIcon(addEntryIcon(entry), Qt::white, 20), [weakActions, entry] {
                 // The coroutine is started and not waited for; the string passed along names
                 // where it was started.
                 if (auto a = weakActions.lock()) detach(a->runAddEntry(entry), QStringLiteral("credentialsAddMenu"));
             }});
    }
    if (!footer.addEntries.empty()) footer.addMenuOpen = &_addMenuOpen;
    _footer = new SearchFooter(std::move(footer), this);
    return _footer;
}

void CredentialsView::_wire() {
    connect(_bulk, &QToolButton::clicked, this, [this] { _viewModel->onBulkFoldingPressed(); });
    connect(_filters, &QToolButton::clicked, this, [this] { showCredentialFilterBottomSheet(); });
    connect(_viewModel, &CredentialsViewModel::changed, this, &CredentialsView::_render);
    connect(_viewModel, &CredentialsViewModel::rowsChanged, _list, &CredentialListView::reload);
    connect(_viewModel, &CredentialsViewModel::rowsUpdated, _list, &CredentialListView::rowsUpdated);
}

CredentialsView::~CredentialsView() {
    if (_menu) _menu->deleteLater();
}

QString CredentialsView::_bulkText() const {
    return _viewModel->state().bulkFolding == BulkFolding::expandAll ? qtTrId("credentials_expand_all")
                                                                     : qtTrId("credentials_collapse_all");
}

QWidget* CredentialsView::shownArea() const {
    return _stack->currentWidget();
}

// Brings every widget in line with the whole state rather than with a difference, so it can run at
// any time and any number of times once the widgets exist.
void CredentialsView::_render() {
    const auto& s = _viewModel->state();
    switch (s.body) {
        case CredentialsBody::empty:
            _stack->setCurrentWidget(_empty);
            break;
        case CredentialsBody::list:
            _stack->setCurrentWidget(_list);
            break;
        case CredentialsBody::noMatch:
            _stack->setCurrentWidget(_noMatch);
            break;
    }
    _statistics->setCounts(s.shield);
    _statistics->setVisible(s.showStatistics);
    _bulk->setVisible(s.bulkFolding != BulkFolding::hidden);
    const bool expandAll = s.bulkFolding == BulkFolding::expandAll;
    _bulk->setIcon(QIcon(credentialGlyph(expandAll ? CredentialGlyph::doubleRight : CredentialGlyph::doubleDown,
                                         KelvaroColors::primary, 18)));
    // The label depends on the folding state as well as on the language, so it is set again here.
    // In the hidden state it reads as "collapse", which does not show because the button is
    // invisible.
    _bulk->setText(_bulkText());
    _footer->setSearchActive(s.clearVisible);
    _footer->followSearch(s.search);
    // The filters icon carries a small amber dot while filters are on.
    QPixmap icon = credentialGlyph(CredentialGlyph::searchList, KelvaroColors::primary, 40);
    // The glyph is drawn afresh on each call, so the dot vanishes once the filters are off. It
    // fills x 30 to 37 and y 2 to 9, the upper right corner of the 40 pixel icon. The painter
    // lives in this block so that it has finished with the pixmap before the icon is made from it.
    if (s.hasFilters) {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KelvaroColors::amber);
        painter.drawEllipse(QRect(30, 2, 8, 8));
    }
    _filters->setIcon(QIcon(icon));
}

// Builds the widget for an opened row: the content comes from the page port of the element's kind,
// wrapped in a tile whose callbacks lead to the same handlers as those of the list. The content
// stays null for a folder or when the port is empty. The row must have an element, as it is
// dereferenced without a test.
QWidget* CredentialsView::_expandedTile(const CredentialRow& row, QWidget* parent) {
    const auto& pages = _actions->dependencies().pages;
    QWidget* content = nullptr;
    switch (row.element->kind()) {
        case CredentialKind::internetAccount:
            // The content is created without a parent and handed to the tile below.
            if (pages.internetAccountContent) content = pages.internetAccountContent(*row.element, nullptr);
            break;
        case CredentialKind::secureCode:
            if (pages.secureCodeContent) content = pages.secureCodeContent(*row.element, nullptr);
            break;
        case CredentialKind::connectorAccount:
            if (pages.connectorAccountContent) content = pages.connectorAccountContent(*row.element, nullptr);
            break;
        case CredentialKind::folder:
            break;
    }
    CredentialListCallbacks callbacks;
    QPointer<CredentialsView> self(this);
    callbacks.onTap = [self](const CredentialRow& r) {
        if (self) self->_viewModel->onRowTapped(r.key);
    };
    callbacks.onMenu = [self](const CredentialRow& r, QPoint at) {
        if (self) self->openRowMenu(r, at);
    };
    callbacks.onCheck = [self](const CredentialRow& r, bool on) {
        if (self) self->_viewModel->onSelectionToggled(r.key, on);
    };
    callbacks.onAccesses = [self](const CredentialRow& r) {
        if (self) self->_openAccesses(r);
    };
    return new CredentialTile(row, content, std::move(callbacks), parent);
}

void CredentialsView::_openAccesses(const CredentialRow& row) {
    const auto& open = _actions->dependencies().pages.openAccesses;
    if (!open || !row.element) return;
    // An account named "Mail" passes its id and "Mail"; a folder passes its id and no name, which
    // is how the receiver tells the two apart.
    open(row.element->id, row.isFolder ? std::nullopt : std::optional<QString>(row.element->name));
}

// Replaces any menu opened before, fills a new one from the actions that the row's kind and access
// level allow, and pops it up. popup returns at once, so the entries run after this method has
// ended. Their lambdas therefore own copies of the entry and of the element's shared pointer, and
// do not refer to the row, which may have been reloaded by then.
void CredentialsView::openRowMenu(const CredentialRow& row, QPoint globalPos) {
    if (_menu) _menu->deleteLater();
    _menu = new QMenu(this);
    _menu->setAttribute(Qt::WA_DeleteOnClose);
    std::weak_ptr<CredentialActions> weak = _actions;
    // Used only within this call, so capturing this is enough. A destructive entry gets a
    // separator above it.
    auto addEntry = [this](TextFn text, IconName icon, bool danger, std::function<void()> run) -> QAction* {
        if (danger) _menu->addSeparator();
        MenuEntryLook look;
        look.icon = icon;
        look.danger = danger;
        return addMenuEntry(_menu, text(), std::move(run), look);
    };
    const auto shared = _actions->dependencies().shared;
    std::weak_ptr<SharedElementActions> weakShared = shared;
    // The shared cases are tested first. When the dependencies have no shared actions, a row
    // marked as shared falls through to the ordinary folder or credential entries below.
    if (row.isFolder && row.folderMenu == FolderMenuKind::sharedFolderMenuButton && shared) {
        auto folder = std::dynamic_pointer_cast<const FolderForDisplay>(row.element);
        if (!folder) return;
        for (SharedFolderAction entry : shared->folderEntries(row.level)) {
            addEntry(sharedFolderActionText(entry), sharedFolderActionIcon(entry), isDestructive(entry),
                     [weakShared, entry, folder] {
                         if (auto a = weakShared.lock())
                             detach(a->runFolderAction(entry, folder), QStringLiteral("sharedFolderMenu"));
                     });
        }
    } else if (!row.isFolder && row.credentialMenu == CredentialMenuKind::sharedCredentialActionMenu && shared) {
        const CredentialPtr element = row.element;
        for (SharedCredentialAction entry : shared->credentialEntries(*element, row.level)) {
            addEntry(sharedCredentialActionText(entry), sharedCredentialActionIcon(entry), isDestructive(entry),
                     [weakShared, entry, element] {
                         if (auto a = weakShared.lock())
                             detach(a->runCredentialAction(entry, element), QStringLiteral("sharedCredentialMenu"));
                     });
        }
    } else if (row.isFolder) {
        auto folder = std::dynamic_pointer_cast<const FolderForDisplay>(row.element);
        if (!folder) return;
        for (FolderAction entry : _actions->folderEntries(*folder, row.level)) {
            addEntry(folderActionText(entry), folderActionIcon(entry), entry == FolderAction::delete_,
                     [weak, entry, folder] {
                         if (auto a = weak.lock())
                             detach(a->runFolderAction(entry, folder), QStringLiteral("folderMenu"));
                     });
        }
    } else {
        const CredentialPtr element = row.element;
        for (CredentialAction entry : _actions->credentialEntries(*element, row.level)) {
            addEntry(credentialActionText(entry), credentialActionIcon(entry), entry == CredentialAction::delete_,
                     [weak, entry, element] {
                         if (auto a = weak.lock())
                             detach(a->runCredentialAction(entry, element), QStringLiteral("credentialMenu"));
                     });
        }
    }
    // The entries are computed at this moment and may turn out to be none, in which case no empty
    // popup is shown.
    if (_menu->actions().isEmpty()) {
        _menu->deleteLater();
        return;
    }
    // The menu opens inside the window and above the search bar, so that the round add button
    // never shares its place: near the bar it opens upwards.
    const QWidget* host = window();
    QRect area(host->mapToGlobal(QPoint(0, 0)), host->size());
    // The allowed area ends one pixel above the footer: with the window's top at 100 and the
    // footer's at 700 on the screen, the bottom is 699. The max keeps the bottom from rising above
    // the top of the area.
    area.setBottom(std::max(area.top(), _footer->mapToGlobal(QPoint(0, 0)).y() - 1));
    // Polishing applies the style first, so that sizeHint measures the menu as it will be drawn.
    _menu->ensurePolished();
    _menu->popup(menuPositionInside(area, _menu->sizeHint(), globalPos));
}

// Returns null, with no dialog created, when the view has no dialog host. The dialog works on this
// view's own view model by reference, so it must not be used after the view is gone.
CredentialFilters* CredentialsView::showCredentialFilterBottomSheet() {
    auto* host = DialogHost::of(this);
    if (!host) return nullptr;
    auto* dialog = new CredentialFilters(*_viewModel);
    host->show(dialog);
    return dialog;
}

}  // namespace kelvaro
