/*
 * Builds a dialog that lets the user pick one of four access levels or exclusion, and answers with
 * that choice. The constructor stacks a sentence and five buttons in the frame's content; each
 * button calls finish() with its own result, and the cancel button finishes with an empty one.
 * requestAccessLevelInput() opens the dialog on a host and waits for the answer. The button class
 * takes its size from its inner layout, so that wrapped text can make it taller.
 */
#include "gui/pages/sharing/access_level_dialog.h"

#include "gui/frame/dialog_host.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro {

namespace {

// A full-width raised button holding the title in capitals and, when given, the rights in
// italics; it grows with its wrapped text.
class AccessLevelEditChoice final : public QPushButton {
public:
    AccessLevelEditChoice(bool warning, std::function<void()> onPress, TextFn title, std::optional<TextFn> rights,
                          QWidget* parent)
        : QPushButton(parent) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QPushButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
        // A push button has a fixed height policy by default; Preferred lets the column give it
        // more height when its labels wrap.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The QPushButton selector keeps the background and the rounding on the button itself and
        // off its child labels.
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; }")
                          .arg((warning ? KelvaroColors::amber : KelvaroColors::secondary).name()));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 8);
        column->setSpacing(2);
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; background: transparent;")
                                 .arg(warning ? KelvaroColors::darkText.name() : QStringLiteral("white")));
        // Mouse events pass through the label to the button under it, so a press on the text is a
        // press on the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
        QLabel* detail = nullptr;
        if (rights) {
            detail = new QLabel(this);
            detail->setAlignment(Qt::AlignCenter);
            detail->setWordWrap(true);
            detail->setStyleSheet(
                QStringLiteral("color: white; font-style: italic; font-size: 14px; background: transparent;"));
            detail->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(detail);
        }
        // The button has no text of its own, so its accessible name is taken from the title label.
        // New text can wrap differently, hence updateGeometry(), which makes the parent layout ask
        // for the size again.
        retranslate(this, [this, label, detail, title, rights] {
            label->setText(title().toUpper());
            if (detail && rights) detail->setText(QStringLiteral("(") + (*rights)() + QStringLiteral(")"));
            setAccessibleName(label->text());
            updateGeometry();
        });
    }
    // QPushButton would measure its own empty text, so this and the three overrides below ask the
    // layout instead. At a width of 300 the labels wrap within 276, after the 12 pixel margin on
    // each side.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

}  // namespace

AccessLevelDialog::AccessLevelDialog(int count, QWidget* parent) : AlertDialog<EditAccessLevelResult>(parent) {
    setDismissible(true);
    frame().setTitle([] { return qtTrId("access_level_dialog_title"); });
    frame().titleLabel()->setAlignment(Qt::AlignCenter);
    auto* sentence = new QLabel(this);
    sentence->setWordWrap(true);
    sentence->setAlignment(Qt::AlignCenter);
    retranslate(sentence, [sentence, count] {
        // The inner text is looked up with count, which picks its plural form, and then fills the
        // placeholder of the sentence.
        sentence->setText(qtTrId("access_level_dialog_sentence").arg(qtTrId("access_level_dialog_whom", count)));
    });
    frame().content()->addWidget(sentence);
    frame().content()->addSpacing(8);
    // The order here is the order of the buttons on screen.
    const std::pair<EditAccessLevelResult, AccessLevel> levels[] = {
        {EditAccessLevelResult::owner, AccessLevel::OwnerAccess},
        {EditAccessLevelResult::editor, AccessLevel::EditorAccess},
        {EditAccessLevelResult::reader, AccessLevel::ReaderAccess},
        {EditAccessLevelResult::blind, AccessLevel::BlindAccess}};
    for (const auto& [result, level] : levels) {
        // The handler keeps its own copy of result, since the levels array is gone once the
        // constructor returns.
        auto* button = new AccessLevelEditChoice(
            false, [this, result = result] { finish(result); }, accessLevelTitleText(level),
            accessLevelRightsText(level), this);
        frame().content()->addWidget(button);
        frame().content()->addSpacing(8);
        _choices[result] = button;
    }
    auto* exclude = new AccessLevelEditChoice(
        true, [this] { finish(EditAccessLevelResult::exclude); }, [] { return qtTrId("sharing_exclude_entry"); },
        std::nullopt, this);
    frame().content()->addWidget(exclude);
    _choices[EditAccessLevelResult::exclude] = exclude;
    // Written as it is, unlike the buttons of the other dialogs.
    _cancel = frame().addButton([] { return qtTrId("sharing_cancel"); }, "text", [this] { finish(std::nullopt); },
                                CaptionCase::asWritten);
}

// The height is worked out for the final width, not for the base hint: a base width of 400 becomes
// 560, and one of 640 stays 640, each with the height its wrapped text needs.
QSize AccessLevelDialog::sizeHint() const {
    constexpr int kWidest = 560;
    const int width = std::max(AlertDialog<EditAccessLevelResult>::sizeHint().width(), kWidest);
    return {width, heightForWidth(width)};
}

// Suspends until the dialog finishes. The count only shapes the sentence; it does not change which
// choices are offered.
QCoro::Task<std::optional<EditAccessLevelResult>> requestAccessLevelInput(DialogHost& host, int count) {
    co_return co_await host.open(new AccessLevelDialog(count));
}

}  // namespace kelvaro
