// How a dataset writes its rows: an edit, an insert, a delete and a
// search each posted in a transaction of its own (runSave), the row
// read back as the archive keeps it.

#include "BoundedSave.h"
#include "DatasetNames.h"
#include "DatasetPrivate.h"

#include "Format.h"
#include "Values.h"

#include <algorithm>

namespace data {

using namespace names;

namespace {

// A save or a delete whose key finds no row has done nothing.
const QString kRowGoneOnSave = QStringLiteral(
    "La registrazione non è più presente nell'archivio (è stata cancellata o modificata "
    "altrove): le modifiche non sono state salvate.");
const QString kRowGoneOnDelete = QStringLiteral(
    "La registrazione non è più presente nell'archivio (è stata cancellata o modificata "
    "altrove): non è stata cancellata.");

const QString kChangedElsewhere = QStringLiteral(
    "La registrazione è stata modificata da un altro utente dopo che è stata letta: le "
    "modifiche non sono state salvate.\n\nI dati dell'altro utente sono stati riletti. "
    "Salvare di nuovo per scrivere comunque le proprie modifiche, oppure annullarle per "
    "vedere quelle dell'altro utente.");

const QString kLocked = QStringLiteral(
    "La registrazione è in uso da un altro utente: le modifiche non sono state salvate. "
    "Riprovare fra qualche istante.");

} // namespace

bool Dataset::Private::postEdit() {
    emit q.beforePost();
    if (saving.aborted || state != State::Edit)
        return false;
    const std::vector<QVariant> old = currentValues();
    ColumnValues sets, unchanged;
    for (int i = 0; i < q.columnCount(); ++i) {
        const bool typed = size_t(i) < saving.typed.size() && saving.typed[size_t(i)];
        if (!q.isWritable(i) || !typed || sameValue(saving.buffer[size_t(i)], old[size_t(i)]))
            continue;
        const QString& field = columns[size_t(i)].field;
        sets.append({field, saving.buffer[size_t(i)]});
        unchanged.append({field, old[size_t(i)]});
    }
    enum class Outcome { Saved, Gone, Changed } outcome = Outcome::Saved;
    if (!sets.isEmpty()) {
        const RowMatch match = rowMatch(old);
        const SqlText update = composeUpdate(parts.mainTable, sets, match, unchanged);
        const Record before = reading.rows.at(current);
        try {
            runSave([&](db::Transaction& tr) {
                if (db::exec(tr, update.sql, update.bindings) > 0) {
                    reading.rows.at(current) = Record{db::Row(), saving.buffer};
                    refetchRow(current, tr);
                    if (saving.saveHook)
                        saving.saveHook(tr, State::Edit);
                    return;
                }
                const SqlText exists = composeExists(parts.mainTable, match);
                if (db::queryAll(tr, exists.sql, exists.bindings).isEmpty()) {
                    outcome = Outcome::Gone;
                    return;
                }
                // The row is there with other values: they become the ones
                // the edit started from, and the user decides.
                outcome = Outcome::Changed;
                refetchRow(current, tr);
            });
        } catch (const db::Error& e) {
            reading.rows.at(current) = before; // nothing was saved
            if (e.isLockConflict())
                showError(busyText(e));
            else
                report(e, Operation::Post);
            return false;
        }
    } else {
        reading.rows.at(current) = Record{db::Row(), saving.buffer};
    }
    if (outcome == Outcome::Gone) {
        showError(kRowGoneOnSave);
        return false;
    }
    if (outcome == Outcome::Changed) {
        // The other user's values show at once in the fields not typed here.
        for (int i = 0; i < q.columnCount(); ++i) {
            if (size_t(i) < saving.typed.size() && saving.typed[size_t(i)])
                continue;
            const QVariant now = recordValue(current, i);
            if (!sameValue(now, saving.buffer[size_t(i)])) {
                saving.buffer[size_t(i)] = now;
                emit q.fieldChanged(i);
            }
        }
        emit q.rowChanged(current);
        showError(kChangedElsewhere);
        return false;
    }
    saving.buffer.clear();
    saving.modified = false;
    emit q.rowChanged(current);
    setState(State::Browse);
    emit q.afterPost(State::Edit);
    return true;
}

bool Dataset::Private::postInsert() {
    emit q.beforePost();
    if (saving.aborted || state != State::Insert)
        return false;
    ColumnValues values;
    for (int i = 0; i < q.columnCount(); ++i) {
        // A column left empty takes the table's default; one emptied on
        // purpose is stored empty.
        const bool typed = size_t(i) < saving.typed.size() && saving.typed[size_t(i)];
        if (!q.isWritable(i) || (!saving.buffer[size_t(i)].isValid() && !typed))
            continue;
        values.append({columns[size_t(i)].field, saving.buffer[size_t(i)]});
    }
    // The key as the server stored it: a trigger may have given it (a row
    // sent without its code), and without it the row could not be read
    // again, changed or deleted.
    QList<int> keyCols;
    QStringList returning;
    for (const QString& k : keyColumnNames()) {
        const int idx = q.columnIndex(k);
        if (q.isWritable(idx)) {
            keyCols.append(idx);
            returning.append(columns[size_t(idx)].field);
        }
    }
    const SqlText insert = composeInsert(parts.mainTable, values, returning);
    std::vector<QVariant> stored = saving.buffer;
    try {
        runSave([&](db::Transaction& tr) {
            db::Statement st(tr, insert.sql);
            for (const auto& b : insert.bindings)
                st.bind(b.first, b.second);
            st.execute();
            if (!keyCols.isEmpty() && st.fetch())
                for (int k = 0; k < keyCols.size(); ++k)
                    stored[size_t(keyCols[k])] = st.value(k);
            reading.rows.at(current) = Record{db::Row(), stored};
            refetchRow(current, tr);
            if (saving.saveHook)
                saving.saveHook(tr, State::Insert);
        });
    } catch (const db::Error& e) {
        reading.rows.at(current) = Record{db::Row(), saving.buffer};
        if (e.isLockConflict())
            showError(busyText(e));
        else
            report(e, Operation::Post);
        return false;
    }
    saving.buffer = stored;
    if (!reading.rows.complete()) {
        QVariantList key;
        for (const QString& k : keyColumnNames()) {
            const int idx = q.columnIndex(k);
            if (idx < 0) {
                key.clear();
                break;
            }
            key.append(saving.buffer[size_t(idx)]);
        }
        if (!key.isEmpty())
            reading.postedKeys.push_back(key);
    }
    if (reading.recordCount)
        ++*reading.recordCount;
    saving.buffer.clear();
    saving.modified = false;
    emit q.rowChanged(current);
    setState(State::Browse);
    emit q.afterPost(State::Insert);
    return true;
}

bool Dataset::Private::postDelete() {
    if (saving.confirmDelete && saving.deleteConfirmer &&
        !saving.deleteConfirmer(saving.deletePrompt))
        return false;
    const SqlText del = composeDelete(parts.mainTable, rowMatch(currentValues()));
    bool gone = false;
    try {
        runSave([&](db::Transaction& tr) {
            gone = db::exec(tr, del.sql, del.bindings) == 0;
            if (!gone && saving.saveHook)
                saving.saveHook(tr, State::Delete);
        });
    } catch (const db::Error& e) {
        if (e.isLockConflict())
            showError(busyText(e));
        else
            report(e, Operation::Delete);
        return false;
    }
    if (gone) {
        showError(kRowGoneOnDelete);
        return false;
    }
    const int at = current;
    emit q.rowsAboutToBeRemoved(at, at);
    reading.rows.erase(at);
    if (reading.recordCount)
        --*reading.recordCount;
    emit q.rowsRemoved(at, at);
    if (reading.rows.hasGap() && at == reading.rows.gapAt())
        q.fetchIntoGap(1);
    else if (at >= q.fetchedCount())
        q.fetchMore(1);
    current = at < q.fetchedCount() ? at : q.fetchedCount() - 1;
    setState(State::Browse);
    emit q.afterPost(State::Delete);
    emit q.afterDelete();
    emit q.afterScroll();
    return true;
}

bool Dataset::Private::postSearch() {
    QMap<QString, QString> applied;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QString text = it.value().trimmed();
        const int idx = q.columnIndex(it.key());
        if (text.isEmpty() || idx < 0)
            continue;
        const CriterionKind kind = criterionKind(columns[size_t(idx)].type, q.isBoolean(it.key()));
        const CriterionResult r =
            parseCriterion(text, kind, q.displayLabel(it.key()), q.booleanValues(it.key()));
        if (!r.ok()) {
            showError(r.error);
            return false;
        }
        applied.insert(it.key(), text);
    }
    if (!settleDetails(-1))
        return false;
    const QMap<QString, QString> previous = criteria;
    const Bookmark before = q.bookmark();
    criteria = applied;
    if (!run(nullptr)) {
        // A search that failed, or that the user stopped, leaves the list as
        // it was, on the same row, with the criteria typed still there to
        // correct.
        criteria = previous;
        rerun(&before);
        return false;
    }
    pending.clear();
    emit q.rowsReset();
    setState(State::Browse);
    if (previous != criteria)
        emit q.criteriaChanged();
    emit q.afterPost(State::Search);
    emit q.afterScroll();
    return true;
}

// Reads the row again as the list shows it, in the transaction that saved it.
void Dataset::Private::refetchRow(int row, db::Transaction& tr) {
    if (!parts.ok || parts.mainIsProcedure || row < 0 || row >= q.fetchedCount())
        return;
    const QStringList keys = keyColumnNames();
    if (keys.isEmpty())
        return;
    ColumnValues key;
    for (const QString& k : keys) {
        const int idx = q.columnIndex(k);
        if (idx < 0)
            return;
        const QVariant v = recordValue(row, idx);
        if (!v.isValid())
            return; // a key the server fills in: the row cannot be found again
        key.append({columns[size_t(idx)].field, v});
    }
    const SqlText read = composeRowRead(parts, key);
    try {
        db::Statement st(tr, read.sql);
        bindRun(st, read.bindings);
        st.execute();
        if (st.fetch() && st.columnCount() == q.columnCount())
            reading.rows.at(row) = Record{st.row(), {}};
        st.closeCursor();
    } catch (const db::Error& e) {
        // The save itself succeeded; the row keeps the values as written.
        qWarning("Rilettura della riga non riuscita: %s", qPrintable(e.text()));
    }
}

// How a save finds its row: by the key columns; without a key, by every
// plain column of the row (and then one row only).
RowMatch Dataset::Private::rowMatch(const std::vector<QVariant>& values) {
    RowMatch match;
    QList<int> cols;
    for (const QString& k : keyColumnNames())
        cols.append(q.columnIndex(k));
    if (cols.isEmpty() || cols.contains(-1)) {
        cols.clear();
        for (int i = 0; i < q.columnCount(); ++i) {
            const auto t = columns[size_t(i)].type;
            if (q.isWritable(i) && t != db::ColumnType::Memo && t != db::ColumnType::Binary)
                cols.append(i);
        }
        match.wholeRow = true;
    }
    for (int i : cols)
        match.columns.append({columns[size_t(i)].field, values[size_t(i)]});
    return match;
}

// Runs one save in its own read-write transaction, committed at once; the
// transaction is rolled back when the work throws. What other users hold is
// waited for lockTimeout() seconds in all (BoundedSave.h).
void Dataset::Private::runSave(const std::function<void(db::Transaction&)>& work) {
    runBoundedSave(conn, Dataset::lockTimeout(), work);
}

QString Dataset::Private::busyText(const db::Error& error) const {
    const QString own = saving.busyText ? saving.busyText(error) : QString();
    return own.isEmpty() ? kLocked : own;
}

} // namespace data
