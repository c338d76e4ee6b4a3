#pragma once

// The program's help: one page that lists the windows, the menus and the keys.

#include <QDialog>

namespace app {

class HelpPage : public QDialog {
    Q_OBJECT
public:
    explicit HelpPage(QWidget* parent = nullptr);
    static QString html();
};

} // namespace app
