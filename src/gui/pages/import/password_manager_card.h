#pragma once
// One password manager in the import page's grid: its icon and title on a light grey card; a
// click asks for its export steps.

#include <QFrame>
#include <QPixmap>
#include <QString>

class QLabel;

namespace kelvaro {

class PasswordManagerCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 160;
    static constexpr int kIconHeight = 64;

    PasswordManagerCard(QPixmap icon, QString title, QWidget* parent = nullptr);
    QString title() const;

signals:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* _title;
};

}  // namespace kelvaro
