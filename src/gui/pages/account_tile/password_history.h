#pragma once
// The password history of an account: one tile per password it has had, oldest first (the
// last is the current one, which cannot be restored), each with its date, the password
// (obscured at first), and show, copy and restore buttons.

#include "business_logic/external_models/elements/password_history_entry.h"
#include "foundation/observable.h"
#include "gui/frame/navigator.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace kelvaro {

// The date and time of an entry in the language: the "yMd" date, then the "jm" time.
QString formatHistoryDate(const DateTime& date);

class PasswordHistoryTile final : public QFrame {
    Q_OBJECT
public:
    PasswordHistoryTile(PasswordHistoryEntry entry, bool isLast, std::function<void(QString)> onRestore,
                        std::function<void(QString)> onCopy, QWidget* parent = nullptr);

    bool isObscured() const { return _obscured.value(); }
    QLabel* subtitle() const { return _subtitle; }
    QToolButton* restoreButton() const { return _restore; }
    QToolButton* copyButton() const { return _copy; }
    void toggleObscured() { _obscured.setValue(!_obscured.value()); }

private:
    void _render();

    PasswordHistoryEntry _entry;
    Observable<bool> _obscured{true};
    QLabel* _subtitle;
    QToolButton* _copy;
    QToolButton* _restore;
};

class PasswordHistory final : public Page {
    Q_OBJECT
public:
    // onCopy copies a password (sensitive); onRestore restores one.
    PasswordHistory(std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestore,
                    std::function<void(QString)> onCopy, QWidget* parent = nullptr);

    std::vector<PasswordHistoryTile*> tiles() const { return _tiles; }
    QToolButton* backButton() const { return _back; }

private:
    std::vector<PasswordHistoryTile*> _tiles;
    QToolButton* _back;
};

}  // namespace kelvaro
