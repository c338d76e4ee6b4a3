// The table of data commands and what is built from it: every key action and
// every bar button of a command shows the command's row.

#include "controls/Commands.h"
#include "controls/DataActions.h"
#include "controls/DataBars.h"

#include <QAction>
#include <QToolButton>
#include <QtTest>

using controls::DataSource;
using Command = controls::DataSource::Command;

// Registers Command with the meta-type system so that QTest::addColumn and QFETCH can carry it in
// the data rows.
Q_DECLARE_METATYPE(controls::DataSource::Command)

namespace {

// Renders the icon at 16 by 16 in the given mode, so two icons can be compared pixel by pixel;
// QIcon itself has no equality.
QImage picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(16, 16, mode).toImage();
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    // One row per command gives the caption, hint and key the command table must hold; an empty
    // caption or key means the command has none, as the four moves and Count have.
    void actionsAndButtonsShowTheTable_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("key");
        QTest::newRow("first") << Command::First << ""
                               << "Primo record"
                               << "";
        QTest::newRow("prior") << Command::Prior << ""
                               << "Record precedente"
                               << "";
        QTest::newRow("next") << Command::Next << ""
                              << "Record successivo"
                              << "";
        QTest::newRow("last") << Command::Last << ""
                              << "Ultimo record"
                              << "";
        QTest::newRow("edit") << Command::Edit << "Edita"
                              << "Modifica il record"
                              << "F2";
        QTest::newRow("insert") << Command::Insert << "Nuovo"
                                << "Inserisce un record"
                                << "F3";
        QTest::newRow("delete") << Command::Delete << "Elimina"
                                << "Cancella il record"
                                << "F4";
        QTest::newRow("post") << Command::Post << "Aggiorna"
                              << "Salva le modifiche"
                              << "F5";
        QTest::newRow("cancel") << Command::Cancel << "Cancella"
                                << "Annulla le modifiche"
                                << "F6";
        QTest::newRow("refresh") << Command::Refresh << "Aggiorna"
                                 << "Aggiorna tutti i dati"
                                 << "F7";
        QTest::newRow("search") << Command::Search << "Search"
                                << "Ricerca nell'archivio"
                                << "F8";
        QTest::newRow("count") << Command::Count << ""
                               << "Conta i record selezionati"
                               << "";
    }

    void actionsAndButtonsShowTheTable() {
        QFETCH(Command, command);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, key);
        // First the table row itself; an empty key gives an empty QKeySequence string, which
        // matches the navigation rows.
        const controls::CommandInfo& info = controls::commandInfo(command);
        QCOMPARE(info.caption, caption);
        QCOMPARE(info.hint, hint);
        QCOMPARE(QKeySequence(info.key).toString(), key);

        QWidget window;
        // The source is given no dataset, so every action and button built on it is expected
        // disabled below.
        DataSource source;
        controls::DataActions plain(&source, &window);
        controls::DataActions shifted(&source, &window, true, Qt::ShiftModifier);
        controls::DbNavigationBar nav(&source, &window);
        controls::DbUpdateBar update(&source, &window);
        controls::DbSearchBar search(&source, &window);

        // The one bar button of the command.
        QToolButton* button = nullptr;
        // Each bar returns null for commands it lacks; a second hit would mean the command sits on
        // two bars, which the test refuses.
        for (controls::DataBar* bar :
             std::initializer_list<controls::DataBar*>{&nav, &update, &search}) {
            if (QToolButton* b = bar->button(command)) {
                QVERIFY2(!button, "the command has two buttons");
                button = b;
            }
        }
        QVERIFY(button);
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(!picture(button->icon()).isNull());

        // The key actions of the command (the list's refresh is the window's
        // own: the table makes it alone).
        QList<QAction*> actions;
        // Both sets are searched: a shortcut "Shift+F2" also ends with "F2", so a command with a
        // caption is found once in the plain set and once in the shifted set, hence the count of
        // 2.
        for (QAction* a : plain.actions() + shifted.actions())
            if (a->text() == caption && a->shortcut().toString().endsWith(key))
                actions.append(a);
        QAction* own = controls::makeCommandAction(command, &window, Qt::ShiftModifier);
        // Refresh shares the caption "Aggiorna" with Post but has no key action in either set, and
        // the moves and Count have no caption, so none of them must match.
        if (command == Command::Refresh || caption.isEmpty())
            QVERIFY(actions.isEmpty());
        else
            QCOMPARE(actions.size(), 2);
        // The action made on its own goes through the same checks as the table's pair.
        actions.append(own);
        for (QAction* a : actions) {
            QCOMPARE(a->text(), caption);
            QCOMPARE(a->toolTip(), hint);
            QCOMPARE(a->statusTip(), hint);
            QVERIFY(!a->isEnabled());
            // The key reaches the action only while focus is in the window or one of its children.
            QCOMPARE(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
            // The same picture on the key's action as on the button.
            QCOMPARE(picture(a->icon()), picture(button->icon()));
            QCOMPARE(picture(a->icon(), QIcon::Disabled), picture(button->icon(), QIcon::Disabled));
        }
        // makeCommandAction adds the modifier to the key: F7 becomes "Shift+F7"; a command without
        // a key gets no shortcut at all.
        QCOMPARE(own->shortcut().toString(), key.isEmpty() ? QString() : "Shift+" + key);
        // Caption and hint together pick the plain action of this command (Post and Refresh share
        // a caption), which must keep the key with no modifier.
        for (QAction* a : plain.actions())
            if (a->text() == caption && a->toolTip() == hint)
                QCOMPARE(a->shortcut().toString(), key);
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
