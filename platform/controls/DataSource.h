#pragma once

// The data source between a dataset and the controls bound to it: it carries
// the switches that belong to the binding rather than to the query (automatic
// edit and insert on typing, the state colour scheme), and the commands that
// bars, keys and actions give, with whether each is available in the
// dataset's present state.
//
// Binding a dataset installs on it, unless the window set its own, the
// program's standard error display (an error box with the server's text) and
// the confirmation of the two-step delete (a warning with OK and Cancel), both
// through controls::messageBox.

#include "data/Dataset.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

namespace controls {

// The state colours of data-aware controls. The defaults are the program's
// scheme; an invalid colour means the control's own (clWindow).
struct StateColors {
    QColor editing = QColor(255, 255, 0);   // clYellow
    QColor inserting = QColor(0, 255, 0);   // clLime
    QColor deleting = QColor(255, 0, 0);    // clRed
    QColor searching = QColor(0, 255, 255); // clAqua
    QColor browsing;                        // clWindow

    QColor colorFor(data::Dataset::State state) const;
};

// The standard display of a database error: an error box with the text.
void showDatabaseError(const QString& text);
// What a data source installs on a dataset that has no display of its own:
// the standard one unless the program sets another (one that tells a damaged
// archive apart, say).
void setDatabaseErrorDisplay(std::function<void(const QString&)> display);

class DataSource : public QObject {
    Q_OBJECT
public:
    enum class Command {
        First,
        Prior,
        Next,
        Last,
        Edit,
        Insert,
        Delete,
        Post,
        Cancel,
        Refresh,
        Search,
        Count
    };

    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(data::Dataset* dataset, QObject* parent = nullptr);

    void setDataset(data::Dataset* dataset);
    data::Dataset* dataset() const { return m_dataset; }
    data::Dataset::State state() const;

    // Typing into a bound control starts an edit of the current row (and, with
    // automatic insert, a new row when there is none). Both off by default.
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }
    void setAutoInsert(bool on) { m_autoInsert = on; }
    bool autoInsert() const { return m_autoInsert; }

    void setColorScheme(bool on);
    bool colorScheme() const { return m_colorScheme; }
    void setStateColors(const StateColors& colors);
    const StateColors& stateColors() const { return m_colors; }

    // The caption a form shows for a column, so that messages name the
    // field as the user sees it. Accelerator marks and a trailing "?" or ":"
    // are dropped; the first caption given to a column holds (a column shown
    // twice is named by its first caption).
    void setFieldCaption(const QString& column, const QString& caption);
    // Empty when no form gave the column a caption.
    QString fieldCaption(const QString& column) const;
    // Makes the captions the dataset's display labels where it has none of
    // its own, so that its own messages (a value it cannot read) name the
    // field as shown.
    void applyCaptionsAsLabels() const;

    bool isEnabled(Command command) const;
    // Carries the command out; false when it was not available or failed.
    bool execute(Command command);

signals:
    void datasetChanged();
    void stateChanged(data::Dataset::State state);
    void colorsChanged();
    // Whenever what isEnabled() answers may have changed.
    void commandsChanged();

private:
    QPointer<data::Dataset> m_dataset;
    QList<QMetaObject::Connection> m_connections;
    bool m_autoEdit = false;
    bool m_autoInsert = false;
    bool m_colorScheme = true;
    StateColors m_colors;
    QHash<QString, QString> m_captions; // column -> caption
};

} // namespace controls
