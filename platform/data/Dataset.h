#pragma once

// A live query: a SELECT with a current row and a state (browsing,
// searching, editing, inserting, deleting). It fetches rows only as they are
// asked for (moves, the grid's model, locate), so a list of a million rows
// opens as fast as one of a hundred; it counts its rows with a separate COUNT
// query, and only when asked.
//
// Transactions: none stays open while the user only looks. Rows are read in
// a read-only transaction that ends as soon as the statement has no more rows
// or, failing that, once nobody has asked for rows for a moment (the idle
// release); the fetched rows stay. More rows later continue after the last
// row fetched, in a new short transaction: the list is read in a total order
// (its ordering plus the key columns) and a continuation asks for the rows
// after that row's values (a keyset), never for an offset. The last row is
// reached by reading the order backwards, so the rows held may have a gap
// between the head and the tail (see RowStore). A list whose order cannot be
// made total (no key, a procedure) is read whole at once. Browsing never
// locks: the statement's FOR UPDATE is left out of the reading.
//
// Saving writes INSERT, UPDATE and DELETE statements on the table after FROM,
// with bound parameters on the key columns (those named, else the table's
// primary key, else every column of the row), each save with its re-read of
// the row in its own read-write transaction committed at once, waiting a
// few seconds in all for what other users hold locked, under the wait
// cursor (BoundedSave.h). An update touches the
// row only while it still holds the values read for the columns being
// written: a change made meanwhile by someone else is reported, not
// overwritten, and the edit stays on screen. A dataset follows a master
// dataset through master links ("C_AZIENDA=ANNI.C_AZIENDA": only the rows whose
// C_AZIENDA equals the master's current C_AZIENDA; a new row takes it) and
// parameter links ("CODICE=PARTITE.CODICE": the statement's :CODICE is the
// master's current CODICE), and runs again whenever the master moves.
//
// Errors: every database error passes first through the error handler, which
// may take it over (it shows its own message; the operation is abandoned and
// the state kept: a row being saved stays in editing or inserting, a row
// marked for deletion stays marked). A failed delete that the error handler
// let through goes to the delete-error handler. What neither takes goes to the
// error display, which shows the server's text (the controls' data source
// installs the program's message box there).
//
// Owner and thread: a QObject of the user-interface thread; the connection
// must outlive it.

#include "db/Database.h"

#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace data {

struct SqlText; // Statements.h

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Search, Edit, Insert, Delete };
    Q_ENUM(State)

    // Returns true when it took the error over (and showed its own message).
    using ErrorHandler = std::function<bool(const db::Error&)>;
    using ErrorDisplay = std::function<void(const QString& text)>;
    using DeleteConfirmer = std::function<bool(const QString& prompt)>;

    // The position of a row that survives running the statement again: the
    // values of its key columns (or its index when the dataset has no key).
    struct Bookmark {
        QStringList columns; // the columns whose values identify the row
        QVariantList key;
        int row = -1;
        int fromEnd = -1; // rows after it, when it was read from the end
        // Where it stood in the order: a refresh seeks it there.
        QStringList order;
        QVariantList orderValues;
        bool isValid() const { return row >= 0 || !key.isEmpty(); }
    };

    explicit Dataset(db::Connection& connection, QObject* parent = nullptr);
    // On the transaction's connection; the transaction itself is not used.
    explicit Dataset(db::Transaction& transaction, QObject* parent = nullptr);
    ~Dataset() override;

    db::Connection& connection() const;

    // How long a reading transaction may wait for the next request for rows
    // before it ends (milliseconds): for every dataset made from now on, and
    // for this one.
    static void setDefaultIdleRelease(int ms);
    void setIdleRelease(int ms);
    // Seconds a save waits in all for the rows and locks that other users
    // hold (5 unless set), for every dataset.
    static void setLockTimeout(int seconds);
    // Rows read at a time as the user moves (50 unless set), for every
    // dataset and the grids over them.
    static void setDefaultPageSize(int rows);
    static int defaultPageSize();
    static int lockTimeout();
    // Whether a reading transaction is open now.
    bool isReading() const;
    // Ends the reading transaction now; the fetched rows stay.
    void releaseReader();

    // ---- settings; changing the statement or the links of an open dataset
    // takes effect at the next run.
    void setSql(const QString& sql);
    const QString& sql() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // "TABLE.COLUMN" or "COLUMN".
    void setKeyColumns(const QStringList& columns);
    // "CODICE=GEN_PARTITE": a new row takes the generator's next value first.
    void setGeneratorLinks(const QStringList& links);
    void setMaster(Dataset* master);
    Dataset* master() const;
    // "DETAILCOLUMN=MASTERTABLE.MASTERCOLUMN" (the table part is optional).
    void setMasterLinks(const QStringList& links);
    // "PARAM=MASTERTABLE.MASTERCOLUMN".
    void setMasterParamLinks(const QStringList& links);
    // A statement parameter set by the window (bound at the next run).
    void setParamValue(const QString& name, const QVariant& value);
    QVariant paramValue(const QString& name) const;
    // "ATTIVA=BLANKISNULL;BOOLEAN=S,N".
    void setColumnAttributes(const QStringList& attributes);
    void setUpperCaseColumns(const QStringList& columns);
    // "DATA=TODAY", "QUANTITA=0", "OPERAZIONE=01"; also NOW for timestamps.
    void setDefaultValues(const QStringList& defaults);
    void setDisplayLabels(const QStringList& labels);  // "QUANTITA=Qtà"
    void setGridHeadings(const QStringList& headings); // "QUANTITA=Qtà"
    // Ordering items, numbered from 1 in this order.
    void setOrderingItems(const QStringList& columns);
    const QStringList& orderingItems() const;
    // n orders by item n ascending, -n descending, 0 by the statement's own
    // ORDER BY. An open dataset runs again and stays on its row.
    void setOrderingItemNo(int itemNo);
    // Columns that take search criteria; empty means every column.
    void setSearchColumns(const QStringList& columns);
    // Whether opening makes the first row current (else no row is current
    // until the first move or locate).
    void setPositionOnOpen(bool position);
    void setConfirmDelete(bool confirm);
    void setConfirmDeletePrompt(const QString& prompt);
    const QString& confirmDeletePrompt() const;

    void setErrorHandler(ErrorHandler handler);
    void setDeleteErrorHandler(ErrorHandler handler);
    void setErrorDisplay(ErrorDisplay display);
    bool hasErrorDisplay() const;
    void setDeleteConfirmer(DeleteConfirmer confirmer);
    // Runs inside a save's own transaction, after the row was written (and
    // read again) and before the commit, with the kind of save (Insert, Edit
    // or Delete): what must be stored together with the row (a counter
    // advanced for it) is stored in the same transaction or not at all. A
    // db::Error it throws undoes the whole save, which is reported as any
    // failed save.
    using SaveHook = std::function<void(db::Transaction&, State)>;
    void setSaveHook(SaveHook hook);
    // The message of a save that gave up waiting for what another user
    // holds, when the window can say what that is; an empty text gives the
    // common one ("La registrazione è in uso da un altro utente...").
    using BusyText = std::function<QString(const db::Error&)>;
    void setBusyText(BusyText text);
    bool hasDeleteConfirmer() const;
    // The text of the last error reported (taken over or not); empty after a
    // successful open.
    const QString& lastErrorText() const;

    // ---- life
    bool open(); // false when it could not (the error has been reported)
    void close();
    bool isOpen() const;
    // Runs the statement again (reading what others committed) and goes back
    // to the row it was on; to the first row when that row is gone.
    bool refresh();
    State state() const;
    bool isEditing() const;
    // Stops the operation in progress silently: for handlers of beforePost.
    void abort();

    // ---- columns (known from the first open on)
    int columnCount() const;
    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent
    const db::Column& column(int index) const;
    QString columnName(int index) const;
    QString displayLabel(const QString& column) const;
    QString gridHeading(const QString& column) const;
    bool isBoolean(const QString& column) const;
    QPair<QString, QString> booleanValues(const QString& column) const; // ("S", "N")
    bool isBlankNull(const QString& column) const;
    bool isUpperCase(const QString& column) const;
    bool isSearchable(const QString& column) const;
    // The table or procedure after FROM (upper case unless quoted): the table
    // its saves write to.
    QString mainTable() const;
    // A column the dataset writes back (it belongs to the table after FROM).
    bool isWritable(int index) const;

    // ---- rows
    int fetchedCount() const;
    // Every row of the statement is held (no gap, the end reached).
    bool allFetched() const;
    // Reads rows after the head (into the gap when there is one); gives the
    // rows added.
    int fetchMore(int count);
    // Reads rows backwards into the gap from the tail's side (from the last
    // row when there is no tail yet); gives the rows added.
    int fetchBackward(int count);
    // Reads rows into the gap from the head's side.
    int fetchIntoGap(int count);
    bool hasGap() const;
    // Whether the last row held is the list's last.
    bool endReached() const;
    int gapAt() const; // -1 without a gap
    void fetchAll();
    // Whether the last read of rows failed: the rows held are not the list.
    bool readFailed() const;
    // The number of rows the statement selects: counted by the server the
    // first time it is asked after a run, kept up to date by saves after.
    int recordCount();
    int currentRow() const;
    bool hasCurrentRow() const;
    // No row before the current one (none held, and none in a gap before it).
    bool isFirst() const;
    bool isLast() const; // no row after the current one
    bool isEmpty() const;

    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveTo(int row);

    // The value of a column in a fetched row (the edit buffer for the current
    // row while editing or inserting). NULL as an invalid QVariant.
    QVariant value(int row, int column) const;
    QVariant value(const QString& column) const; // of the current row
    bool isNull(const QString& column) const { return !value(column).isValid(); }
    QString text(const QString& column) const; // display text, "," for decimals
    bool asBoolean(const QString& column) const;

    // While editing or inserting: converts and stores a value (upper case and
    // blank-is-null applied to texts). While searching: sets the criterion.
    // A value the column cannot take is reported and gives false.
    bool setValue(const QString& column, const QVariant& value);
    bool setText(const QString& column, const QString& text) { return setValue(column, text); }
    bool setBoolean(const QString& column, bool on);
    // Several columns at once, as typing them would: a browsing dataset
    // starts editing its current row (inserting a new one when it has none
    // and `insertWhenEmpty`); a searching one takes them as criteria. All or
    // nothing: when one value is refused the others are taken back.
    bool setValues(const QList<QPair<QString, QVariant>>& values, bool insertWhenEmpty = true);
    bool isModified() const;

    // ---- state changes; each gives false when refused or failed
    bool edit();
    bool insert();    // a new row at the current position
    bool deleteRow(); // marks the current row (deleting); post() deletes it
    bool search();    // drops an edit, insert or deletion mark without asking
    bool post();
    bool cancel();
    bool canEdit() const;
    bool canInsert() const;
    bool canDelete() const { return canEdit(); }

    // ---- searching
    // The criterion typed for a column: the one being typed while searching,
    // else the one in force.
    QString criterion(const QString& column) const;
    bool setCriterion(const QString& column, const QString& text);
    // Whether the rows are restricted by criteria now in force.
    bool hasCriteria() const;
    void clearCriteria(); // forgets the criteria in force (runs again when open)

    // ---- ordering
    int orderingItemNo() const;
    QString orderingColumn() const; // empty when none
    bool orderingDescending() const;
    int orderingItemOf(const QString& column) const; // 1-based; 0 when none
    // A click on a heading: orders by the column, or reverses the direction
    // when it already orders. False when the column has no ordering item.
    bool toggleOrdering(const QString& column);

    // ---- finding
    // Exact match of the key fields ("C_AZIENDA;ANNO;CODICE") against the
    // values, in order. Leaves the current row alone when nothing matches.
    bool locate(const QString& keyFields, const QVariantList& values);
    // The first row whose column's text begins with the text, ignoring case
    // (the incremental search box).
    bool seekPrefix(const QString& column, const QString& text);
    Bookmark bookmark();
    bool gotoBookmark(const Bookmark& bookmark);

    // ---- for the print procedure
    // The statement as it runs, with its WHERE holding the statement's own
    // condition, the master-link conditions with the parameters
    // :MLNK_<column>_<n> (n counting the master links from 0) and the search
    // criteria in force as quoted literals, and its closing FOR UPDATE; no
    // ORDER BY. Lines joined with "\n".
    QString printSql() const;
    // The same with the search criteria as bound values (parameters
    // :SRCH_<n>, given with their values); the master-link parameters are
    // left for the caller to bind.
    SqlText printStatement() const;
    // The statement as the dataset runs it from the first row (criteria as
    // parameters, its total order, no FOR UPDATE).
    QString runningSql() const;

signals:
    void stateChanged(data::Dataset::State state);
    void afterOpen();
    void afterClose();
    void afterScroll(); // the current row changed (also on open, insert, cancel)
    void beforePost();  // handlers may set values or abort()
    void afterPost(data::Dataset::State posted); // Search, Edit, Insert or Delete
    void afterInsert();
    void afterEdit();
    void afterCancel();
    void afterDelete();
    void fieldChanged(int column); // a value of the current row was set
    void criteriaChanged();        // the criteria in force changed
    void orderingChanged();
    // Asked of the bound controls before a post: write what they hold.
    void flushRequested();
    // For item models: what is about to happen to the rows, and that it has.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace data
