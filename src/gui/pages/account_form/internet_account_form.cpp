#include "gui/pages/account_form/internet_account_form.h"

#include "foundation/async.h"
#include "foundation/qt_observer.h"
#include "gui/controls/buttons.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/form_parts.h"
#include "gui/controls/formatters.h"
#include "gui/controls/icons.h"
#include "gui/controls/panels.h"
#include "gui/controls/strength_display.h"
#include "gui/controls/suggestion_row.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/account_form/form_frame.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

constexpr int kSuggestionRowHeight = SuggestionRow::kHeight;

void showError(QLineEdit* field, QLabel* label, const std::optional<AccountFormError>& error) {
    showFieldError(field, label, error ? std::optional(accountFormErrorText(*error)) : std::nullopt);
}

void keepRoomWhenHidden(QWidget* widget, bool keep) {
    QSizePolicy policy = widget->sizePolicy();
    if (policy.retainSizeWhenHidden() == keep) return;
    policy.setRetainSizeWhenHidden(keep);
    widget->setSizePolicy(policy);
}

// Every field of the form ends at the same right edge. The icons of a field (the password's eye
// and generator, the key's eye and bin, an address's remove cross) sit after that edge, in a
// column as wide as the password's two; a lone icon takes the column's right end, under the
// generator.
constexpr int kIconSpacing = 4;

int iconColumnWidth() {
    static const int width = [] {
        QToolButton probe;
        probe.setIconSize({24, 24});
        probe.ensurePolished();
        return probe.sizeHint().width() * 2 + kIconSpacing;
    }();
    return width;
}

QHBoxLayout* fieldLine(QWidget* field, std::initializer_list<QWidget*> icons, QWidget* parent) {
    const int width = iconColumnWidth();
    auto* line = new QHBoxLayout();
    line->setSpacing(kIconSpacing);
    line->addWidget(field, 1);
    auto* column = new QWidget(parent);
    column->setFixedWidth(width);
    auto* row = new QHBoxLayout(column);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kIconSpacing);
    if (icons.size() < 2) row->addStretch();
    for (QWidget* icon : icons) row->addWidget(icon);
    line->addWidget(column);
    return line;
}

QToolButton* iconButton(IconName icon, const QColor& colour, TextFn tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(kelvaroIcon(icon, colour));
    button->setIconSize({24, 24});
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    if (tooltip) bindToolTip(button, std::move(tooltip));
    return button;
}

}  // namespace

InternetAccountForm::InternetAccountForm(InternetAccountFormViewModel* viewModel, FolderPickerFactory folderPicker,
                                         QWidget* parent)
    : QWidget(parent), _viewModel(viewModel) {
    QVBoxLayout* column = formColumn(this);
    QWidget* body = column->parentWidget();
    // Top to bottom, in the order the fields are shown and tabbed through.
    _buildWebsites(column, body);
    _buildTitle(column, body);
    _buildLogin(column, body);
    _buildPassword(column, body);
    _buildWarning(column, body);
    _buildSuggestions(body);
    _buildTotp(column, body);
    // The addresses, one row each, built as the view-model lists them.
    _urlColumn = new QVBoxLayout();
    _urlColumn->setSpacing(6);
    column->addSpacing(6);
    column->addLayout(_urlColumn);
    _buildFolder(column, body, std::move(folderPicker));
    _buildNote(column, body);
    _buildAddField(column, body);
    column->addStretch();

    // The button stays below the scrolling fields, clear of toasts.
    _save = addFormSaveBar(this);
    _markFieldsUnderSaveBar(body);
    _wire();
}

QLabel* InternetAccountForm::warningLabel() const {
    return _warning;
}

QWidget* InternetAccountForm::suggestionBlock() const {
    return _suggestionBlock;
}

QWidget* InternetAccountForm::websiteSuggestionRow() const {
    return _websiteRow;
}

std::vector<QPushButton*> InternetAccountForm::websiteButtons() const {
    return _websiteRow->buttons();
}

std::vector<QPushButton*> InternetAccountForm::loginButtons() const {
    return _loginRow->buttons();
}

// Known websites matching the title.
void InternetAccountForm::_buildWebsites(QVBoxLayout* column, QWidget* body) {
    _websiteRow = new SuggestionRow(
        [this](int i) {
            // A copy: choosing a site rebuilds the row that holds it.
            const WebsiteConfig site = _websites.at(static_cast<std::size_t>(i));
            _viewModel->selectWebsite(site);
        },
        body);
    _websiteRow->setFixedHeight(kSuggestionRowHeight);
    _websiteRow->setVisible(false);
    column->addWidget(_websiteRow);
}

// Title.
void InternetAccountForm::_buildTitle(QVBoxLayout* column, QWidget* body) {
    column->addWidget(formFieldLabel([] { return qtTrId("account_form_title_label"); }, body));
    _title = new QLineEdit(body);
    bindPlaceholder(_title, [] { return qtTrId("account_form_title_hint"); });
    column->addLayout(fieldLine(_title, {}, body));
    _titleError = formErrorLabel(body);
    column->addWidget(_titleError);
}

// Login and the vault's known logins.
void InternetAccountForm::_buildLogin(QVBoxLayout* column, QWidget* body) {
    column->addSpacing(6);
    column->addWidget(formFieldLabel([] { return qtTrId("account_form_login_label"); }, body));
    _login = new QLineEdit(body);
    _login->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    bindPlaceholder(_login, [] { return qtTrId("account_form_login_hint"); });
    column->addLayout(fieldLine(_login, {}, body));
    _loginRow = new SuggestionRow(
        [this](int i) {
            const QString login = _logins.at(i);
            _viewModel->selectLogin(login);
        },
        body);
    _loginRow->setVisible(false);
    column->addWidget(_loginRow);
}

// Password, with show/hide and the generator.
void InternetAccountForm::_buildPassword(QVBoxLayout* column, QWidget* body) {
    column->addSpacing(6);
    column->addWidget(formFieldLabel([] { return qtTrId("account_form_password_label"); }, body));
    _password = new QLineEdit(body);
    _password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    _password->setEchoMode(QLineEdit::Password);
    // A generated password shows in clear: in the font in which its l, I and 1 read apart.
    showAsCode(_password);
    _password->installEventFilter(this);
    _reveal = new ObscureTextButton(_obscured, 24, std::nullopt, body);
    _reveal->setFocusPolicy(Qt::NoFocus);
    _generator = iconButton(
        IconName::generate, KelvaroColors::primary, [] { return qtTrId("account_form_generate_password"); }, body);
    column->addLayout(fieldLine(_password, {_reveal, _generator}, body));
}

// The estimator's warning: one line whose room is kept while there is none, so that the fields
// under it stay where they are whatever the estimate says.
void InternetAccountForm::_buildWarning(QVBoxLayout* column, QWidget* body) {
    _warningRow = new QWidget(body);
    auto* warningLine = new QHBoxLayout(_warningRow);
    warningLine->setContentsMargins(0, 4, 0, 0);
    auto* warningIcon = new QLabel(_warningRow);
    // The estimator's warning has one look wherever it shows: the icon of the new master
    // password's strength, at its size.
    warningIcon->setPixmap(
        iconPixmap(IconName::warning, KelvaroColors::amber, kPasswordWarningIconSize, devicePixelRatioF()));
    warningLine->setSpacing(8);
    warningLine->addWidget(warningIcon, 0, Qt::AlignVCenter);
    _warning = new ElidedLabel(_warningRow);
    _warning->setStyleSheet(QStringLiteral("color: %1;").arg(KelvaroColors::amberText.name()));
    warningLine->addWidget(_warning, 1);
    _warningRow->setFixedHeight(std::max(kPasswordWarningIconSize, _warning->fontMetrics().height()) + 4);
    keepRoomWhenHidden(_warningRow, true);
    _warningRow->setVisible(false);
    column->addWidget(_warningRow);
}

// Its suggestions, while the password field has the focus: a panel laid over the fields under
// the warning, which moves none of them and lets the pointer through to them.
void InternetAccountForm::_buildSuggestions(QWidget* body) {
    _suggestionBlock = new QFrame(body);
    _suggestionBlock->setObjectName(QStringLiteral("passwordAdvice"));
    _suggestionBlock->setAttribute(Qt::WA_TransparentForMouseEvents);
    _suggestionBlock->setStyleSheet(
        QStringLiteral("#passwordAdvice { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(_suggestionBlock);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    _suggestionBlock->setGraphicsEffect(shadow);
    auto* suggestionColumn = new QVBoxLayout(_suggestionBlock);
    suggestionColumn->setContentsMargins(12, 8, 12, 8);
    suggestionColumn->setSpacing(2);
    auto* heading = new QLabel(_suggestionBlock);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    bindText(heading, [] { return qtTrId("account_form_suggestions_heading"); });
    suggestionColumn->addWidget(heading);
    _suggestionLines = new QLabel(_suggestionBlock);
    _suggestionLines->setWordWrap(true);
    _suggestionLines->setTextFormat(Qt::PlainText);
    suggestionColumn->addWidget(_suggestionLines);
    _suggestionBlock->setVisible(false);
}

namespace {

// Where the controls of the form lie, in the body's coordinates: the panel's lower edge must
// cross none of them.
void collectControls(const QWidget* widget, const QWidget* body, const QWidget* skip, std::vector<QRect>& out) {
    for (auto* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == skip || child->isHidden()) continue;
        if (child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() || qobject_cast<QLineEdit*>(child) ||
            qobject_cast<QPlainTextEdit*>(child) || qobject_cast<QAbstractButton*>(child))
            out.emplace_back(child->mapTo(body, QPoint(0, 0)), child->size());
        else
            collectControls(child, body, skip, out);
    }
}

}  // namespace

void InternetAccountForm::_placeSuggestions() {
    if (_suggestionBlock->isHidden()) return;
    QWidget* body = _suggestionBlock->parentWidget();
    const QPoint field = _password->mapTo(body, QPoint(0, 0));
    const int top = _warningRow->mapTo(body, QPoint(0, _warningRow->height())).y() + 2;
    const int width = _password->width();
    // The panel covers a field whole or not at all: one that its lower edge would cut in two
    // is covered to its foot, so that no half field shows under the advice.
    std::vector<QRect> controls;
    collectControls(body, body, _suggestionBlock, controls);
    int bottom = top + _suggestionBlock->layout()->totalHeightForWidth(width);
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& control : controls) {
            if (control.right() < field.x() || control.left() > field.x() + width) continue;
            if (control.top() < bottom && control.bottom() + 1 > bottom) {
                bottom = control.bottom() + 1 + 4;
                moved = true;
            }
        }
    }
    _suggestionBlock->setGeometry(field.x(), top, width, bottom - top);
    _suggestionBlock->raise();
}

// The one-time-password key.
void InternetAccountForm::_buildTotp(QVBoxLayout* column, QWidget* body) {
    _totpRow = new QWidget(body);
    auto* totpLine = new QHBoxLayout(_totpRow);
    totpLine->setContentsMargins(0, 6, 0, 0);
    _totpLabel = new QLabel(_totpRow);
    _totpLabel->setTextFormat(Qt::PlainText);
    // Drawn as the other fields (it is not disabled), but it takes no focus and no typing.
    _totpLabel->setStyleSheet(QStringLiteral(
        "background: white; border: 1px solid #000000; border-radius: 4px; padding: 9px 10px; color: #212121;"));
    showAsCode(_totpLabel);
    // Masked like the password, with its eye: the user may check the key before saving.
    _totpReveal =
        new ObscureTextButton(_totpObscured, 24, TextFn([] { return qtTrId("account_form_totp_label"); }), _totpRow);
    _totpReveal->setFocusPolicy(Qt::NoFocus);
    _totpDelete = iconButton(
        IconName::trash, KelvaroColors::error, [] { return qtTrId("account_form_totp_delete"); }, _totpRow);
    totpLine->addLayout(fieldLine(_totpLabel, {_totpReveal, _totpDelete}, _totpRow));
    _totpRow->setVisible(false);
    column->addWidget(_totpRow);
}

// Folder.
void InternetAccountForm::_buildFolder(QVBoxLayout* column, QWidget* body, const FolderPickerFactory& folderPicker) {
    _folderBox = new QWidget(body);
    auto* folderColumn = new QVBoxLayout(_folderBox);
    // It ends where the fields do (it may be hidden: no line of its own around it).
    folderColumn->setContentsMargins(0, 6, iconColumnWidth() + kIconSpacing, 0);
    folderColumn->setSpacing(6);
    if (folderPicker) {
        FolderPickerField* picker = folderPicker(_folderBox);
        connect(picker, &FolderPickerField::folderChosen, this,
                [this](const QString& folderId) { _viewModel->setParentID(folderId); });
        folderColumn->addWidget(picker);
    } else {
        folderColumn->addWidget(formFieldLabel([] { return qtTrId("account_form_folder_label"); }, _folderBox));
        auto* folderLine = new QHBoxLayout();
        auto* icon = new FolderIcon(_viewModel->state().parentID, false, false, 24, _folderBox);
        folderLine->addWidget(icon);
        _folderName = new QLabel(_folderBox);
        _folderName->setTextFormat(Qt::PlainText);
        folderLine->addWidget(_folderName, 1);
        folderColumn->addLayout(folderLine);
    }
    _folderBox->setVisible(_viewModel->withFolderPicker());
    column->addWidget(_folderBox);
}

// Note.
void InternetAccountForm::_buildNote(QVBoxLayout* column, QWidget* body) {
    _noteBox = new QWidget(body);
    auto* noteColumn = new QVBoxLayout(_noteBox);
    noteColumn->setContentsMargins(0, 6, 0, 0);
    noteColumn->setSpacing(6);
    noteColumn->addWidget(formFieldLabel([] { return qtTrId("account_form_note"); }, _noteBox));
    _note = new QPlainTextEdit(_noteBox);
    _note->setTabChangesFocus(true);
    _note->setFixedHeight(96);
    noteColumn->addLayout(fieldLine(_note, {}, _noteBox));
    _noteError = formErrorLabel(_noteBox);
    noteColumn->addWidget(_noteError);
    _noteBox->setVisible(false);
    column->addWidget(_noteBox);
}

// "Add a field".
void InternetAccountForm::_buildAddField(QVBoxLayout* column, QWidget* body) {
    column->addSpacing(10);
    _addField = new AddFieldButton(
        {MenuEntry{[] { return qtTrId("account_form_add_url"); }, [this] { _viewModel->addUrl(); }},
         MenuEntry{[] { return qtTrId("account_form_note"); }, [this] { _viewModel->showNote(); }},
         MenuEntry{[] { return qtTrId("account_form_add_totp"); },
                   [this] { detach(_viewModel->addTotp(), QStringLiteral("InternetAccountForm")); }}},
        body);
    const auto actions = _addField->menu()->actions();
    actions.at(0)->setIcon(kelvaroIcon(IconName::link, KelvaroColors::primary));
    actions.at(2)->setIcon(kelvaroIcon(IconName::qrScanner, KelvaroColors::primary));
    column->addWidget(_addField, 0, Qt::AlignLeft);
}

// While fields lie below the bar (the form is scrolled to any place but its end), a line along
// the bar's top edge shows that the form goes on under it.
void InternetAccountForm::_markFieldsUnderSaveBar(QWidget* body) {
    QScrollArea* scroll = nullptr;
    for (QWidget* w = body; w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    MainActionBar* bar = nullptr;
    for (QWidget* w = _save->parentWidget(); w && !bar; w = w->parentWidget()) bar = qobject_cast<MainActionBar*>(w);
    if (!scroll || !bar) return;
    QScrollBar* position = scroll->verticalScrollBar();
    const auto mark = [bar, position] { bar->setRuleShown(position->value() < position->maximum()); };
    connect(position, &QScrollBar::valueChanged, bar, mark);
    connect(position, &QScrollBar::rangeChanged, bar, mark);
    mark();
}

void InternetAccountForm::_wire() {
    connect(_title, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setName(text); });
    connect(_login, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setLogin(text); });
    connect(_password, &QLineEdit::textEdited, this, [this](const QString& text) { _viewModel->setPassword(text); });
    connect(_note, &QPlainTextEdit::textChanged, this, [this] { _viewModel->setNote(_note->toPlainText()); });
    for (QLineEdit* field : {_title, _login, _password})
        connect(field, &QLineEdit::returnPressed, this, [this, field] { _onReturn(field); });
    connect(_generator, &QToolButton::clicked, this,
            [this] { detach(_viewModel->openGenerator(), QStringLiteral("InternetAccountForm")); });
    connect(_totpDelete, &QToolButton::clicked, this,
            [this] { detach(_viewModel->deleteTotp(), QStringLiteral("InternetAccountForm")); });
    connect(_save, &QPushButton::clicked, this, [this] { _viewModel->submit(); });
    observe(this, _obscured, [this](bool hidden) { _viewModel->setObscured(hidden); });
    observe(this, _totpObscured, [this] { _renderTotp(); });
    connect(_viewModel, &InternetAccountFormViewModel::changed, this, &InternetAccountForm::_render);
    retranslate(this, [this] { _render(); });
}

bool InternetAccountForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _password && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _viewModel->setPasswordFocused(event->type() == QEvent::FocusIn);
    // The panel of suggestions follows the field when the form is laid out again.
    if ((watched == _password || watched == _warningRow) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _placeSuggestions();
    return QWidget::eventFilter(watched, event);
}

std::vector<QLineEdit*> InternetAccountForm::_lineFields() const {
    std::vector<QLineEdit*> fields{_title, _login, _password};
    for (const auto& row : _urlRows) fields.push_back(row.field);
    return fields;
}

void InternetAccountForm::_onReturn(QLineEdit* field) {
    if (!_viewModel->isCreation()) {
        _viewModel->submit();
        return;
    }
    // Creation: each field hands on to the next one; the last one submits.
    const auto fields = _lineFields();
    for (std::size_t i = 0; i + 1 < fields.size(); ++i)
        if (fields[i] == field) {
            fields[i + 1]->setFocus();
            return;
        }
    _viewModel->submit();
}

void InternetAccountForm::_render() {
    const auto& state = _viewModel->state();

    if (_viewModel->showWebsiteSuggestions()) {
        auto websites = _viewModel->websiteSuggestions();
        QStringList names;
        for (const auto& site : websites) names.append(site.name + QLatin1Char('\n') + site.url);
        if (names != _websiteNames) {
            _websiteNames = names;
            _websites = std::move(websites);
            QStringList labels;
            for (const auto& site : _websites) labels.append(site.name);
            _websiteRow->setLabels(labels);
        }
    }
    // Once shown, the row keeps its band while empty, so the fields under it never move as the
    // title is typed; a title that matches no site from the start (a link's) leaves no band.
    const bool websitesShown = _viewModel->showWebsiteSuggestions() && !_websites.empty();
    _websitesSeen = _websitesSeen || websitesShown;
    _websiteRow->setVisible(_viewModel->showWebsiteSuggestions() && _websitesSeen);

    setTextIfChanged(_title, state.name);
    showError(_title, _titleError, state.nameError);
    setTextIfChanged(_login, state.login);
    const QStringList logins = _viewModel->loginSuggestions();
    if (logins != _logins) {
        _logins = logins;
        _loginRow->setLabels(_logins);
    }
    // Once shown, the row keeps its room: a login picked there (which is then offered no more)
    // or one the vault does not know leaves the fields under it where the pointer found them.
    _loginRowSeen = _loginRowSeen || !_logins.isEmpty();
    _loginRow->setVisible(_loginRowSeen);
    if (_loginRowSeen) _loginRow->setFixedHeight(kSuggestionRowHeight);

    if (_password->text() != state.password) {
        _password->setText(state.password);
        _password->setCursorPosition(state.password.size());
    }
    _obscured.setValue(state.obscured);
    _password->setEchoMode(state.obscured ? QLineEdit::Password : QLineEdit::Normal);
    _warning->setFullText(state.warning);
    _warningRow->setVisible(!state.warning.isEmpty());
    QStringList lines;
    for (const auto& suggestion : state.suggestions) lines.append(QStringLiteral("- ") + suggestion);
    _suggestionLines->setText(lines.join(QLatin1Char('\n')));
    _suggestionBlock->setVisible(state.passwordFocused && !state.suggestions.isEmpty());
    _placeSuggestions();

    _renderTotp();

    _renderUrls();

    if (_folderName) _folderName->setText(_viewModel->folderName());

    _noteBox->setVisible(state.noteShown);
    if (_note->toPlainText() != state.note) _note->setPlainText(state.note);
    showFieldError(_note, _noteError,
                   state.noteError ? std::optional(accountFormErrorText(*state.noteError)) : std::nullopt);

    const auto entries = _viewModel->addEntries();
    const auto actions = _addField->menu()->actions();
    for (const auto entry : {AccountFormAddEntry::url, AccountFormAddEntry::note, AccountFormAddEntry::totp})
        actions.at(static_cast<int>(entry))
            ->setVisible(std::find(entries.begin(), entries.end(), entry) != entries.end());

    _save->setEnabled(state.submitEnabled);
}

void InternetAccountForm::_renderTotp() {
    const auto& totp = _viewModel->state().totp;
    _totpRow->setVisible(totp.has_value());
    // The key is written out only while its eye says so; masked, one dot a character.
    if (totp) {
        const QString& secret = totp->secret;
        _totpLabel->setText(qtTrId("account_form_totp_label") + QStringLiteral(" - ") +
                            (_totpObscured.value() ? QString(secret.size(), QChar(0x2022)) : secret));
    }
}

void InternetAccountForm::_renderUrls() {
    const auto& urls = _viewModel->state().urls;
    bool sameKeys = urls.size() == _urlRows.size();
    for (std::size_t i = 0; sameKeys && i < urls.size(); ++i) sameKeys = urls[i].key == _urlRows[i].key;
    if (!sameKeys) {
        QWidget* focused = nullptr;
        for (const auto& row : _urlRows)
            if (row.field->hasFocus()) focused = row.field;
        std::map<int, UrlRow> kept;
        for (auto& row : _urlRows) kept[row.key] = row;
        _urlRows.clear();
        for (const auto& url : urls) {
            auto found = kept.find(url.key);
            if (found != kept.end()) {
                _urlRows.push_back(found->second);
                kept.erase(found);
                continue;
            }
            UrlRow row;
            row.key = url.key;
            row.row = new QWidget(_noteBox->parentWidget());
            auto* rowColumn = new QVBoxLayout(row.row);
            rowColumn->setContentsMargins(0, 0, 0, 0);
            rowColumn->setSpacing(6);
            row.label = new QLabel(row.row);
            row.label->setStyleSheet(QStringLiteral("font-size: 12px;"));
            rowColumn->addWidget(row.label);
            row.field = new QLineEdit(row.row);
            row.field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
            bindPlaceholder(row.field, [] { return qtTrId("account_form_url_hint"); });
            const int key = url.key;
            if (!_urlRows.empty()) {
                row.remove = iconButton(IconName::close, KelvaroColors::primary, {}, row.row);
                connect(row.remove, &QToolButton::clicked, this, [this, key] { _viewModel->removeUrl(key); });
            }
            rowColumn->addLayout(row.remove ? fieldLine(row.field, {row.remove}, row.row)
                                            : fieldLine(row.field, {}, row.row));
            row.error = formErrorLabel(row.row);
            rowColumn->addWidget(row.error);
            connect(row.field, &QLineEdit::textEdited, this,
                    [this, key](const QString& text) { _viewModel->setUrl(key, text); });
            QLineEdit* field = row.field;
            connect(field, &QLineEdit::returnPressed, this, [this, field] { _onReturn(field); });
            _urlRows.push_back(row);
        }
        // A removed row goes later: its remove icon is still inside its own click.
        for (auto& [key, row] : kept) {
            if (row.field == focused) focused = nullptr;
            row.row->hide();
            row.row->deleteLater();
        }
        while (_urlColumn->count() > 0) delete _urlColumn->takeAt(0);  // the items, not the rows
        for (const auto& row : _urlRows) _urlColumn->addWidget(row.row);
        setTabOrder(_password, _urlRows.empty() ? static_cast<QWidget*>(_note) : _urlRows.front().field);
        if (focused) focused->setFocus();
    }
    for (std::size_t i = 0; i < urls.size(); ++i) {
        auto& row = _urlRows[i];
        row.label->setText(urlFieldLabel(static_cast<int>(i), static_cast<int>(urls.size())));
        setTextIfChanged(row.field, urls[i].text);
        showError(row.field, row.error, urls[i].error);
    }
}

}  // namespace kelvaro
