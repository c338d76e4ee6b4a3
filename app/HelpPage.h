#pragma once

// The program's help: one page that lists the windows, the menus and the
// keys, and tells how lots, transformations, recall and blocking work and how
// dates, numbers and search criteria are typed.

#include <QDialog>

namespace app {

class HelpPage : public QDialog {
    Q_OBJECT
public:
    explicit HelpPage(QWidget* parent = nullptr);
    static QString html();
};

} // namespace app
