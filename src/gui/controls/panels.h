#pragma once
// Recurring pieces of the screens: tiles, advice and warning panels, small labels, the
// offline warning and folder and credential icons.

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/current_vault.h"
#include "foundation/observable.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace kelvaro {

class CredentialElementState;

// The content with the hand pointer; a press anywhere in it (even between its parts) taps.
class ClickableArea final : public QWidget {
    Q_OBJECT
public:
    ClickableArea(std::function<void()> onTap, std::optional<TextFn> tooltip = {}, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return _content; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
    QVBoxLayout* _content;
};

// One bold line whose size shrinks from the largest by steps of 1 until it fits, down to the
// smallest. It never asks for more width than it is given: past the smallest size it is cut.
class TileCardTextSubtitle final : public QLabel {
    Q_OBJECT
public:
    explicit TileCardTextSubtitle(TextFn text, QWidget* parent = nullptr, int largest = 12, int smallest = 6);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();
    int _largest;
    int _smallest;
};

// A flat light-grey card: a clickable title and subtitle column, then trailing controls.
class TileCard final : public QFrame {
    Q_OBJECT
public:
    TileCard(QWidget* title, QWidget* subtitle, std::function<void()> onTap, std::vector<QWidget*> trailing,
             QWidget* parent = nullptr);
};

// A flat card of a colour: the icon, 8 px, the text (never cut).
class AdviceTile final : public QFrame {
    Q_OBJECT
public:
    AdviceTile(QColor background, IconName iconName, QColor iconColour, TextFn text, QColor textColour, int padding,
               QWidget* parent = nullptr);
};

// A warning on a page: amber, with the warning icon and the text in the dark text colour.
AdviceTile* warningTile(TextFn text, QWidget* parent = nullptr);
// The warning a confirmation shows under its message: amber, a white warning icon and white
// text, as the confirmations have always drawn it.
AdviceTile* dialogWarningTile(TextFn text, QWidget* parent = nullptr);

// Amber diagonal stripes around a white box holding an information icon and the content.
class WarningContainer final : public QWidget {
    Q_OBJECT
public:
    explicit WarningContainer(QWidget* content, QWidget* parent = nullptr);
    // Stripe pairs for a width: width × 0.5 / 5, rounded half away from zero.
    static int stripePairs(double width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "PRO" on amber.
class ProVaultLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ProVaultLabel(QWidget* parent = nullptr);
};

// "Version " and the app version, the same in both languages.
class VersionLabel final : public QLabel {
    Q_OBJECT
public:
    explicit VersionLabel(QString appVersion, QWidget* parent = nullptr);
};

// In a pro vault, while offline or running from the offline cache, the red two-line warning;
// nothing otherwise.
class OfflineWarning final : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        std::function<std::optional<CurrentVault>()> currentVault;
        Observable<bool>* connectivity = nullptr;
        std::function<bool()> cacheMode;
        // Observables whose change may change the answer.
        std::vector<std::function<Subscription(std::function<void()>)>> watch;
    };
    explicit OfflineWarning(Sources sources, QWidget* parent = nullptr);
    bool isShown() const { return _shown; }
    void refresh();
    // The centred box holding the two lines, 95 % of the window's width.
    QWidget* textBox() const { return _box; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _followWindowWidth();
    Sources _sources;
    bool _shown = false;
    QWidget* _box;
    QLabel* _title;
    QLabel* _body;
    QPointer<QWidget> _window;
};

// The icon of a folder: shared-folder picture for a shared vault's root; grey when
// disabled, teal inside shared vaults, dark blue otherwise.
struct FolderIconLook {
    IconName icon;
    QColor colour;
    bool operator==(const FolderIconLook&) const = default;
};
FolderIconLook folderIconLook(const QString& folderId, bool isSharedVault, bool disabled);

class FolderIcon final : public QLabel {
    Q_OBJECT
public:
    FolderIcon(const QString& folderId, bool isSharedVault, bool disabled, int size = 24, QWidget* parent = nullptr);
};

// The picture of a credential's kind. Throws std::logic_error for an element of no known
// credential kind.
IconName credentialIcon(const CredentialElementState& element);

}  // namespace kelvaro
