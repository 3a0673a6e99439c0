#pragma once
// The password generator as a sheet rising from the bottom of the window: a header with
// "Regenerate" and close, the four proposals, and the length row.

#include "gui/frame/dialog_host.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/generator/password_generator_view_model.h"

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class ClickableArea;

class PasswordGenerator final : public Dialog<QString> {
    Q_OBJECT
public:
    // The view-model's close is set by the sheet.
    explicit PasswordGenerator(PasswordGeneratorViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    PasswordGeneratorViewModel& viewModel() { return *_viewModel; }
    QToolButton* regenerateButton() const { return _regenerate; }
    QToolButton* closeButton() const { return _close; }
    QToolButton* minusButton() const { return _minus; }
    QToolButton* plusButton() const { return _plus; }
    QSlider* slider() const { return _slider; }
    QLabel* lengthLabel() const { return _length; }
    // In the order of the proposals.
    ClickableArea* row(GeneratorProposal which) const { return _rows[static_cast<int>(which)]; }
    QLabel* proposalLabel(GeneratorProposal which) const { return _proposals[static_cast<int>(which)]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press inside the sheet is the sheet's, never the barrier's (which would close it).
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _buildHeader(QVBoxLayout* column);
    void _buildProposals(QVBoxLayout* column);
    ClickableArea* _buildProposalRow(GeneratorProposal which, const TextFn& title,
                                     const std::optional<TextFn>& recommendation);
    void _buildLength(QVBoxLayout* column);
    void _wire();
    void _render();

    PasswordGeneratorViewModel* _viewModel;
    QToolButton* _regenerate;
    QToolButton* _close;
    std::array<ClickableArea*, 4> _rows{};
    std::array<QLabel*, 4> _proposals{};
    QLabel* _length;
    QToolButton* _minus;
    QToolButton* _plus;
    QSlider* _slider;
};

// Opens the sheet over everything open; the chosen text, or nothing when the sheet is closed
// without a choice (close button, a click outside, Escape, back).
QCoro::Task<std::optional<QString>> showPasswordGeneratorBottomSheet(
    DialogHost& host, PasswordGeneratorViewModel::Dependencies dependencies);

}  // namespace kelvaro
